// Which keys, mouse buttons and gamepad buttons drive each action, read from a TOML file
// (`$XDG_CONFIG_HOME/vellicor/input.toml`). A missing file is written with the commented
// defaults; a file that does not parse, or names an unknown key, is reported with its line and
// the defaults are used for what it got wrong.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace vel::devices {

// The numbers of [mouse] a file may give; one outside is refused and the default kept.
struct NumberLimits {
  float min, max;
};
inline constexpr NumberLimits kSensitivityLimits{0.001f, 10.0f};
inline constexpr NumberLimits kDeadZoneLimits{0.0f, 0.9f};

// What one table ([keys], [gamepad]) of the file may hold; past these an entry is reported and
// left out, so whatever is read is written back well within the file's size limit.
inline constexpr std::size_t kMaxActions = 256;    // besides the built-in ones
inline constexpr std::size_t kMaxActionName = 64;  // bytes
inline constexpr std::size_t kMaxNamesPerAction = 16;

struct Bindings {
  // Action name -> key names ("W", "Up", "Space", "LeftShift", "Escape", "1", "F3", ...,
  // "Mouse1" .. "Mouse3" for mouse buttons).
  std::map<std::string, std::vector<std::string>, std::less<>> keys;
  // Action name -> gamepad button names ("South", "East", "West", "North", "Start", "Back",
  // "LeftBumper", "RightBumper", "DpadUp", ...).
  std::map<std::string, std::vector<std::string>, std::less<>> pad;
  float mouseSensitivity = 0.1f;  // "Mouse X"/"Mouse Y" per pixel moved
  float stickDeadZone = 0.2f;
  bool invertMouseY = false;
};

// The built-in bindings (WASD and arrows move, Shift sprints, Space attacks, 1..5 skills,
// Esc pauses, E picks, Enter confirms, F3 the frame-time overlay).
Bindings defaultBindings();

// The text of a bindings file for `b`, with comments; the default file is that of the defaults.
std::string bindingsFileText(const Bindings& b);
std::string defaultBindingsFile();

// Writes `b` to `file` (through a temporary file renamed over it); false with `error` on failure.
bool saveBindings(const std::filesystem::path& file, const Bindings& b, std::string& error);

// Makes `key` the first key of `action`. An action that had the key gets `action`'s old first
// key in its place, so no key drives two actions and none is lost. False (and no change) when
// the action has no key list or `key` is not a key name.
bool rebindKey(Bindings& b, std::string_view action, const std::string& key);

// The bindings file's place: $XDG_CONFIG_HOME/vellicor/input.toml, or
// ~/.config/vellicor/input.toml.
std::filesystem::path bindingsPath();

// Reads `file`; a missing one is created with the defaults. Problems go to `messages` (one
// line each, naming the file and line) and leave the affected parts at their defaults.
Bindings loadBindings(const std::filesystem::path& file, std::vector<std::string>& messages);

// Parses bindings from text (the file's contents); `name` is used in messages.
Bindings parseBindings(std::string_view text, const std::string& name,
                       std::vector<std::string>& messages);

}  // namespace vel::devices
