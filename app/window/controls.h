// The window's controls: turns the devices' axes and actions into what the game reads (the
// input service's axes and keys) and into presses of the game's own on-screen controls, so a
// key press goes through the same path as a click (Button::click).
#pragma once

#include "engine/input/device_input.h"

namespace vel {
class Engine;
}

namespace vel::app {

class GameControls {
 public:
  // Presses the controls of the actions that went down (once per displayed frame).
  void apply(devices::DeviceInput& devices, Engine& engine);
  // The window lost focus: a running level pauses (its pause control is pressed).
  void focusLost(Engine& engine);
  // Turns the orbit camera with the look axes and eases it behind a moving player.
  void steerCamera(devices::DeviceInput& devices, Engine& engine, float dt);

 private:
  bool sprinting_ = false;
};

// Presses the first shown, interactable control bound to `operation` (with `argument`, if not
// empty); false when there is none.
bool pressControl(Engine& engine, std::string_view operation, std::string_view argument = {});

}  // namespace vel::app
