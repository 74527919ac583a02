// Reads the keyboard, mouse and gamepads of a GLFW window once per frame (the input phase) and
// turns them into the game's axes ("Horizontal", "Vertical", "Mouse X", "Mouse Y") and the
// actions of the bindings (held, and pressed this frame).
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "engine/input/input_bindings.h"

struct GLFWwindow;

namespace vel::devices {

class DeviceInput {
 public:
  DeviceInput(GLFWwindow* window, Bindings bindings);

  // Latches the devices for this frame. `events` are key presses typed between frames (so a
  // tap shorter than a frame still counts).
  void poll();
  // Notes a key or mouse button that went down (from the window's callbacks).
  void noteDown(int code);

  float axis(std::string_view name) const;
  bool held(std::string_view action) const;
  bool pressed(std::string_view action) const;  // went down since the last poll
  // Degrees to turn the view this frame: the mouse while "Look" is held, and the right stick.
  float lookX() const { return lookX_; }
  float lookY() const { return lookY_; }
  const Bindings& bindings() const { return bindings_; }

 private:
  bool codeDown(int code) const;
  GLFWwindow* window_;
  Bindings bindings_;
  std::map<std::string, bool, std::less<>> held_, was_;
  std::map<std::string, bool, std::less<>> tapped_;
  std::map<int, bool> downSincePoll_;
  float horizontal_ = 0, vertical_ = 0, mouseX_ = 0, mouseY_ = 0, lookX_ = 0, lookY_ = 0;
  double lastX_ = 0, lastY_ = 0;
  bool haveCursor_ = false;
  // A left-button drag that starts in the lower-left quarter steers like a thumb stick.
  bool dragging_ = false;
  double dragX_ = 0, dragY_ = 0;
};

}  // namespace vel::devices
