/*
 * Folds the state of the GLFW devices into actions and axes, once per poll. Between polls the
 * window's callbacks and the UI only leave notes: keys that went down, presses the UI took, the
 * touch stick. The next poll merges these with what the devices read at that moment. Held flags
 * and axes then stand until the following poll, while presses and look angles pile up until a
 * caller takes them.
 */
#include "engine/input/device_input.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>

#include "engine/input/key_names.h"

namespace vel::devices {

namespace {

// Rescales what lies beyond the zone, so the output starts from 0 at its edge instead of jumping:
// with a zone of 0.2, 0.6 gives (0.6 - 0.2) / 0.8 = 0.5, and 1 still gives 1.
float deadZone(float v, float zone) {
  if (std::abs(v) < zone) return 0;
  return (v - std::copysign(zone, v)) / (1 - zone);
}

}  // namespace

DeviceInput::DeviceInput(GLFWwindow* window, Bindings bindings)
    : window_(window), bindings_(std::move(bindings)) {}

void DeviceInput::noteDown(int code) {
  downSincePoll_[code] = true;
}

void DeviceInput::swallow(int code) {
  if (std::find(swallowedKeys_.begin(), swallowedKeys_.end(), code) == swallowedKeys_.end())
    swallowedKeys_.push_back(code);
  // The press may already be noted; left there, the next poll would count it as a tap although
  // codeDown hides the key.
  downSincePoll_.erase(code);
}

void DeviceInput::swallowPad(int button) {
  if (button >= 0 && button <= GLFW_GAMEPAD_BUTTON_LAST) swallowedPad_ |= 1u << button;
}

void DeviceInput::setTouchStick(float x, float y, bool held) {
  touchX_ = x;
  touchY_ = y;
  touchHeld_ = held;
}

bool readFirstGamepad(GLFWgamepadstate& pad) {
  for (int j = GLFW_JOYSTICK_1; j <= GLFW_JOYSTICK_LAST; ++j)
    if (glfwJoystickIsGamepad(j) && glfwGetGamepadState(j, &pad)) return true;
  return false;
}

bool DeviceInput::codeDown(int code) const {
  if (std::find(swallowedKeys_.begin(), swallowedKeys_.end(), code) != swallowedKeys_.end())
    return false;
  // Mouse buttons share the code space below -1: -2 is button 0, -3 is button 1. A code of -1
  // never reads as down.
  if (code <= -2) return glfwGetMouseButton(window_, -2 - code) == GLFW_PRESS;
  if (code < 0) return false;
  return glfwGetKey(window_, code) == GLFW_PRESS;
}

bool DeviceInput::padDown(const unsigned char* buttons, int b) const {
  return b >= 0 && b <= GLFW_GAMEPAD_BUTTON_LAST && buttons[b] == GLFW_PRESS &&
         (swallowedPad_ & (1u << b)) == 0;
}

void DeviceInput::poll() {
  GLFWgamepadstate pad{};
  const bool havePad = readFirstGamepad(pad);

  // What the UI took counts again once it has been let go.
  std::erase_if(swallowedKeys_, [&](int code) {
    return code <= -2 ? glfwGetMouseButton(window_, -2 - code) != GLFW_PRESS
                      : code < 0 || glfwGetKey(window_, code) != GLFW_PRESS;
  });
  for (int b = 0; b <= GLFW_GAMEPAD_BUTTON_LAST; ++b)
    if (!havePad || pad.buttons[b] != GLFW_PRESS) swallowedPad_ &= ~(1u << b);

  was_ = held_;
  for (auto& [action, names] : bindings_.keys) {
    bool down = false, tapped = false;
    for (const std::string& n : names) {
      const int code = keyCode(n);
      down = down || codeDown(code);
      tapped = tapped || downSincePoll_.count(code) > 0;
    }
    down = down || (!touchHold_.empty() && action == touchHold_);
    held_[action] = down;
    // A tap sets the press without setting held. Polls never clear a waiting press, so it outlasts
    // polls that nobody reads.
    if ((down && !was_[action]) || tapped) pending_[action] = true;
  }
  if (havePad)
    for (auto& [action, names] : bindings_.pad)
      for (const std::string& n : names) {
        if (padDown(pad.buttons, padButton(n))) {
          if (!held_[action] && !was_[action]) pending_[action] = true;
          held_[action] = true;
        }
      }
  downSincePoll_.clear();

  auto key = [&](const char* a) { return held(a) ? 1.0f : 0.0f; };
  horizontal_ = key("Right") - key("Left");
  vertical_ = key("Forward") - key("Back");

  horizontal_ += touchX_;
  vertical_ += touchY_;

  double x = 0, y = 0;
  glfwGetCursorPos(window_, &x, &y);
  // Has to follow the press checks above. Held on, "Attack" reads down for 19 polls and up on the
  // 20th; the next poll copies that gap into was_, so it finds a fresh press.
  held_["Attack"] = bite_.step(held_["Attack"]);

  const float s = bindings_.mouseSensitivity;
  // The first poll has no earlier cursor position to compare with. During a touch drag the
  // position is still recorded below, so letting go causes no jump.
  mouseX_ = haveCursor_ && !touchHeld_ ? static_cast<float>(x - lastX_) * s : 0.0f;
  mouseY_ = haveCursor_ && !touchHeld_ ? static_cast<float>(y - lastY_) * s : 0.0f;
  if (bindings_.invertMouseY) mouseY_ = -mouseY_;
  lastX_ = x;
  lastY_ = y;
  haveCursor_ = true;

  const bool look = held("Look");
  lookX_ += look ? mouseX_ * 10.0f : 0.0f;
  lookY_ += look ? mouseY_ * 10.0f : 0.0f;
  if (havePad) {
    const float z = bindings_.stickDeadZone;
    horizontal_ += deadZone(pad.axes[GLFW_GAMEPAD_AXIS_LEFT_X], z);
    // GLFW reports a stick pushed up as negative, while "Vertical" counts forward as positive.
    vertical_ -= deadZone(pad.axes[GLFW_GAMEPAD_AXIS_LEFT_Y], z);
    const float rx = deadZone(pad.axes[GLFW_GAMEPAD_AXIS_RIGHT_X], z);
    // The inverted look turns the stick's vertical look over as it does the mouse's.
    const float ry =
        deadZone(pad.axes[GLFW_GAMEPAD_AXIS_RIGHT_Y], z) * (bindings_.invertMouseY ? -1.0f : 1.0f);
    mouseX_ += rx;
    mouseY_ += ry;
    lookX_ += rx * 1.5f;
    lookY_ += ry * 1.0f;
  }
  // Keys, touch stick and gamepad add up: a key's 1 and a stick's 0.5 make 1.5, cut to 1 here.
  horizontal_ = std::clamp(horizontal_, -1.0f, 1.0f);
  vertical_ = std::clamp(vertical_, -1.0f, 1.0f);
}

float DeviceInput::axis(std::string_view name) {
  if (name == "Horizontal") return horizontal_;
  if (name == "Vertical") return vertical_;
  if (name == "Mouse X") return mouseX_;
  if (name == "Mouse Y") return mouseY_;
  return 0;
}

bool DeviceInput::held(std::string_view action) const {
  auto it = held_.find(action);
  return it != held_.end() && it->second;
}

bool DeviceInput::takePressed(std::string_view action) {
  auto it = pending_.find(action);
  if (it == pending_.end() || !it->second) return false;
  it->second = false;
  return true;
}

void DeviceInput::takeLook(float& x, float& y) {
  x = lookX_;
  y = lookY_;
  lookX_ = lookY_ = 0;
}

}  // namespace vel::devices
