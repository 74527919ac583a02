// The one way a button is pressed: by the mouse, the keyboard or gamepad focus, the scenario
// runner's `press` and the bot alike, so they can never disagree about what a press does.
#pragma once

#include <cstdint>

namespace vel {

class Button;
class Engine;

enum class PressOutcome : std::uint8_t {
  Clicked,          // the button ran its bindings
  Hidden,           // not active in the hierarchy
  Disabled,         // the Button component is disabled
  NotInteractable,  // interactable is off (a lock sign's ClickBlocker, for one)
  NoEffect,         // the click ran nothing (a binding threw, for one)
};

// Presses `button` as a player would, its bindings guarded like every hook.
PressOutcome pressButton(Engine& engine, Button& button);

// Words for an outcome other than Clicked ("not interactable", ...).
const char* describe(PressOutcome outcome);

}  // namespace vel
