/*
 * Translates binding names to integer codes and, for keys and mouse buttons, back again. Letters,
 * digits and F1 to F12 are computed from their GLFW ranges; the other names come from two small
 * tables searched row by row. Names match exactly, including case, and -1 stands for an unknown
 * name.
 */
#include "engine/input/key_names.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <array>
#include <string>
#include <utility>

namespace vel::devices {

namespace {

// Mouse buttons share the number space of the keys as -2 - button: left, right and middle become
// -2, -3 and -4, clear of the -1 for not found. The array size must match the rows, since a larger
// one would add an empty name with code 0 that keyCode accepts.
constexpr std::array<std::pair<std::string_view, int>, 22> kNamedKeys{{
    {"Up", GLFW_KEY_UP},
    {"Down", GLFW_KEY_DOWN},
    {"Left", GLFW_KEY_LEFT},
    {"Right", GLFW_KEY_RIGHT},
    {"Space", GLFW_KEY_SPACE},
    {"Enter", GLFW_KEY_ENTER},
    {"KeypadEnter", GLFW_KEY_KP_ENTER},
    {"Escape", GLFW_KEY_ESCAPE},
    {"Tab", GLFW_KEY_TAB},
    {"Backspace", GLFW_KEY_BACKSPACE},
    {"LeftShift", GLFW_KEY_LEFT_SHIFT},
    {"RightShift", GLFW_KEY_RIGHT_SHIFT},
    {"LeftControl", GLFW_KEY_LEFT_CONTROL},
    {"RightControl", GLFW_KEY_RIGHT_CONTROL},
    {"LeftAlt", GLFW_KEY_LEFT_ALT},
    {"RightAlt", GLFW_KEY_RIGHT_ALT},
    {"Mouse1", -2 - GLFW_MOUSE_BUTTON_LEFT},
    {"Mouse2", -2 - GLFW_MOUSE_BUTTON_RIGHT},
    {"Mouse3", -2 - GLFW_MOUSE_BUTTON_MIDDLE},
    {"Home", GLFW_KEY_HOME},
    {"End", GLFW_KEY_END},
    {"Delete", GLFW_KEY_DELETE},
}};

constexpr std::array<std::pair<std::string_view, int>, 15> kPadButtons{{
    {"South", GLFW_GAMEPAD_BUTTON_A},
    {"East", GLFW_GAMEPAD_BUTTON_B},
    {"West", GLFW_GAMEPAD_BUTTON_X},
    {"North", GLFW_GAMEPAD_BUTTON_Y},
    {"LeftBumper", GLFW_GAMEPAD_BUTTON_LEFT_BUMPER},
    {"RightBumper", GLFW_GAMEPAD_BUTTON_RIGHT_BUMPER},
    {"Back", GLFW_GAMEPAD_BUTTON_BACK},
    {"Start", GLFW_GAMEPAD_BUTTON_START},
    {"Guide", GLFW_GAMEPAD_BUTTON_GUIDE},
    {"LeftThumb", GLFW_GAMEPAD_BUTTON_LEFT_THUMB},
    {"RightThumb", GLFW_GAMEPAD_BUTTON_RIGHT_THUMB},
    {"DpadUp", GLFW_GAMEPAD_BUTTON_DPAD_UP},
    {"DpadRight", GLFW_GAMEPAD_BUTTON_DPAD_RIGHT},
    {"DpadDown", GLFW_GAMEPAD_BUTTON_DPAD_DOWN},
    {"DpadLeft", GLFW_GAMEPAD_BUTTON_DPAD_LEFT},
}};

}  // namespace

int keyCode(std::string_view name) {
  if (name.size() == 1) {
    const char c = name[0];
    if (c >= 'A' && c <= 'Z') return GLFW_KEY_A + (c - 'A');
    if (c >= '0' && c <= '9') return GLFW_KEY_0 + (c - '0');
  }
  // A lone "F" has already returned as a letter. "F12" accumulates 1, then 12, and gives
  // GLFW_KEY_F1 + 11; "F0" and "F13" give -1. Other names of this length starting with F also end
  // here, so one added to the table would not be found.
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
    int n = 0;
    for (char c : name.substr(1)) {
      if (c < '0' || c > '9') return -1;
      n = n * 10 + (c - '0');
    }
    if (n >= 1 && n <= 12) return GLFW_KEY_F1 + n - 1;
    return -1;
  }
  for (const auto& [n, code] : kNamedKeys)
    if (n == name) return code;
  return -1;
}

std::string keyName(int code) {
  if (code >= GLFW_KEY_A && code <= GLFW_KEY_Z)
    return std::string(1, static_cast<char>('A' + code - GLFW_KEY_A));
  if (code >= GLFW_KEY_0 && code <= GLFW_KEY_9)
    return std::string(1, static_cast<char>('0' + code - GLFW_KEY_0));
  if (code >= GLFW_KEY_F1 && code <= GLFW_KEY_F12)
    return "F" + std::to_string(code - GLFW_KEY_F1 + 1);
  // Mouse codes are resolved here too; -1 matches no row.
  for (const auto& [n, c] : kNamedKeys)
    if (c == code) return std::string(n);
  return {};
}

bool isKeyName(std::string_view name) {
  return keyCode(name) != -1;
}

int padButton(std::string_view name) {
  for (const auto& [n, code] : kPadButtons)
    if (n == name) return code;
  return -1;
}

bool isPadButtonName(std::string_view name) {
  return padButton(name) != -1;
}

}  // namespace vel::devices
