// Names of keys, mouse buttons and gamepad buttons as the bindings file writes them, and their
// GLFW codes.
#pragma once

#include <string>
#include <string_view>

namespace vel::devices {

// The GLFW key code of a key name ("W", "Space", "F3", ...), or -1. Mouse buttons are
// "Mouse1".."Mouse3" and map to -2 - button.
int keyCode(std::string_view name);
bool isKeyName(std::string_view name);
// The name of a GLFW key code (or -2 - mouse button), empty when it has none.
std::string keyName(int code);

// The GLFW gamepad button of a name ("South", "Start", "DpadUp", ...), or -1.
int padButton(std::string_view name);
bool isPadButtonName(std::string_view name);

}  // namespace vel::devices
