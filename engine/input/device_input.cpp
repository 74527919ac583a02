#include "engine/input/device_input.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>

#include "engine/input/key_names.h"

namespace vel::devices {

namespace {

float deadZone(float v, float zone) {
  if (std::abs(v) < zone) return 0;
  return (v - std::copysign(zone, v)) / (1 - zone);
}

constexpr double kDragRadius = 80;  // pixels of drag for a full stick

}  // namespace

DeviceInput::DeviceInput(GLFWwindow* window, Bindings bindings)
    : window_(window), bindings_(std::move(bindings)) {}

void DeviceInput::noteDown(int code) {
  downSincePoll_[code] = true;
}

bool DeviceInput::codeDown(int code) const {
  if (code <= -2) return glfwGetMouseButton(window_, -2 - code) == GLFW_PRESS;
  if (code < 0) return false;
  return glfwGetKey(window_, code) == GLFW_PRESS;
}

void DeviceInput::poll() {
  GLFWgamepadstate pad{};
  bool havePad = false;
  for (int j = GLFW_JOYSTICK_1; j <= GLFW_JOYSTICK_LAST && !havePad; ++j)
    if (glfwJoystickIsGamepad(j) && glfwGetGamepadState(j, &pad)) havePad = true;

  was_ = held_;
  for (auto& [action, names] : bindings_.keys) {
    bool down = false, tapped = false;
    for (const std::string& n : names) {
      const int code = keyCode(n);
      down = down || codeDown(code);
      tapped = tapped || downSincePoll_.count(code) > 0;
    }
    held_[action] = down;
    if ((down && !was_[action]) || tapped) pending_[action] = true;
  }
  if (havePad)
    for (auto& [action, names] : bindings_.pad)
      for (const std::string& n : names) {
        const int b = padButton(n);
        if (b >= 0 && pad.buttons[b] == GLFW_PRESS) {
          if (!held_[action] && !was_[action]) pending_[action] = true;
          held_[action] = true;
        }
      }
  downSincePoll_.clear();

  auto key = [&](const char* a) { return held(a) ? 1.0f : 0.0f; };
  horizontal_ = key("Right") - key("Left");
  vertical_ = key("Forward") - key("Back");

  double x = 0, y = 0;
  glfwGetCursorPos(window_, &x, &y);
  int w = 0, h = 0;
  glfwGetWindowSize(window_, &w, &h);
  const bool left = glfwGetMouseButton(window_, GLFW_MOUSE_BUTTON_LEFT) == GLFW_PRESS;
  if (left && !dragging_ && !was_["DragProbe"] && x < w * 0.35 && y > h * 0.55) {
    dragging_ = true;
    dragX_ = x;
    dragY_ = y;
  }
  if (!left) dragging_ = false;
  was_["DragProbe"] = left;
  if (dragging_) {
    horizontal_ += static_cast<float>(std::clamp((x - dragX_) / kDragRadius, -1.0, 1.0));
    vertical_ += static_cast<float>(std::clamp((dragY_ - y) / kDragRadius, -1.0, 1.0));
    held_["Attack"] = held_["Attack"] && !left;  // the thumb drag is not a bite
  }
  held_["Attack"] = bite_.step(held_["Attack"]);

  const float s = bindings_.mouseSensitivity;
  mouseX_ = haveCursor_ && !dragging_ ? static_cast<float>(x - lastX_) * s : 0.0f;
  mouseY_ = haveCursor_ && !dragging_ ? static_cast<float>(y - lastY_) * s : 0.0f;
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
    vertical_ -= deadZone(pad.axes[GLFW_GAMEPAD_AXIS_LEFT_Y], z);
    const float rx = deadZone(pad.axes[GLFW_GAMEPAD_AXIS_RIGHT_X], z);
    const float ry = deadZone(pad.axes[GLFW_GAMEPAD_AXIS_RIGHT_Y], z);
    mouseX_ += rx;
    mouseY_ += ry;
    lookX_ += rx * 1.5f;
    lookY_ += ry * 1.0f;
  }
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
