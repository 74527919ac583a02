// The window's input service: reads the keyboard, mouse and gamepads of a GLFW window in the
// frame's input phase and turns them into the game's axes ("Horizontal", "Vertical", "Mouse X",
// "Mouse Y") and keys (an action held, such as "Attack"). Presses of the other actions wait
// until the window takes them, once per displayed frame however many steps it ran.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/input/input_bindings.h"
#include "engine/services/engine_services.h"

struct GLFWwindow;
struct GLFWgamepadstate;

namespace vel::devices {

// Reads the first connected gamepad into `pad`; false when none is connected (`pad` is then
// left as it was).
bool readFirstGamepad(GLFWgamepadstate& pad);

// A held key read as one press after another: down for `period - 1` steps, then up for one
// step, for as long as it is held. The animal bites once per press of "Attack", so holding the
// key keeps biting and no fight needs a rapid repeated press.
class HoldRepeat {
 public:
  explicit HoldRepeat(int period) : period_(period) {}
  // The key as the game reads it this step, from whether it is held.
  bool step(bool held) {
    steps_ = held ? steps_ + 1 : 0;
    return held && steps_ % period_ != 0;
  }

 private:
  int period_;
  int steps_ = 0;
};

class DeviceInput : public InputService {
 public:
  DeviceInput(GLFWwindow* window, Bindings bindings);

  // Latches the devices (the input phase of each step). A key pressed and released between
  // two polls (noted by noteDown) still counts as pressed.
  void poll() override;
  float axis(std::string_view name) override;
  bool key(std::string_view name) override { return held(name); }

  // Notes a key or mouse button that went down (from the window's callbacks).
  void noteDown(int code);
  // A key, mouse button (-2 - button) or gamepad button the UI took: no action sees it down
  // until it is released, so one press never both clicks a control and acts in the game.
  void swallow(int code);
  void swallowPad(int button);
  // The on-screen joystick's deflection (x right, y up), added to "Horizontal"/"Vertical" at
  // the next poll; `held` while a pointer drags it (the mouse does not look around then).
  void setTouchStick(float x, float y, bool held);
  // The action an on-screen control held down by the pointer holds ("Sprint"; empty: none),
  // held at the next poll as its keys would be.
  void setTouchHold(std::string action) { touchHold_ = std::move(action); }
  bool held(std::string_view action) const;
  // Whether the action went down since it was last taken; taking clears it.
  bool takePressed(std::string_view action);
  // Degrees to turn the view since last taken: the mouse while "Look" is held, and the right
  // stick. Taking clears them.
  void takeLook(float& x, float& y);
  const Bindings& bindings() const { return bindings_; }
  // New bindings (a key rebound, the look sensitivity changed) take effect with the next poll.
  void setBindings(Bindings b) { bindings_ = std::move(b); }

 private:
  bool codeDown(int code) const;
  bool padDown(const unsigned char* buttons, int b) const;
  GLFWwindow* window_;
  Bindings bindings_;
  std::map<std::string, bool, std::less<>> held_, was_;
  std::map<std::string, bool, std::less<>> pending_;
  std::map<int, bool> downSincePoll_;
  float horizontal_ = 0, vertical_ = 0, mouseX_ = 0, mouseY_ = 0, lookX_ = 0, lookY_ = 0;
  double lastX_ = 0, lastY_ = 0;
  bool haveCursor_ = false;
  HoldRepeat bite_{20};  // a bite every third of a second at 60 steps a second
  std::vector<int> swallowedKeys_;
  unsigned swallowedPad_ = 0;  // one bit per gamepad button
  float touchX_ = 0, touchY_ = 0;
  bool touchHeld_ = false;
  std::string touchHold_;
};

}  // namespace vel::devices
