// The window's controls: turns the devices' axes and actions into what the game reads (the
// input service's axes and keys) and into presses of the game's own on-screen controls, so a
// key press goes through the same path as a click (Button::click).
#pragma once

#include "engine/input/device_input.h"

namespace vel {
class Engine;
class UiInteraction;
}  // namespace vel

namespace vel::app {

class GameControls {
 public:
  // Presses the controls of the actions that went down (once per displayed frame).
  void apply(devices::DeviceInput& devices, Engine& engine);
  // The window lost focus: a running level pauses (its pause control is pressed).
  void focusLost(Engine& engine);
  // Turns the orbit camera with the look axes (the camera eases back by itself).
  void steerCamera(devices::DeviceInput& devices, Engine& engine);
};

// The gamepad's share of the UI, read once per displayed frame from the first gamepad: the
// D-pad moves the focus, the south button presses, the east button goes back, through
// UiInteraction::command as the keys do. A button the UI takes is not the game's.
class PadUi {
 public:
  void apply(devices::DeviceInput& devices, UiInteraction& ui, bool levelUnderUi);

 private:
  unsigned was_ = 0;  // one bit per gamepad button, down at the last frame
};

// Presses the first shown, interactable control bound to `operation` (with `argument`, if not
// empty); false when there is none.
bool pressControl(Engine& engine, std::string_view operation, std::string_view argument = {});

}  // namespace vel::app
