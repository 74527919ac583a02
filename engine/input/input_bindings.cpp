#include "engine/input/input_bindings.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/input/key_names.h"

#define TOML_EXCEPTIONS 0
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wpedantic"
#endif
#include <toml++/toml.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace vel::devices {

Bindings defaultBindings() {
  Bindings b;
  b.keys = {{"Forward", {"W", "Up"}},
            {"Back", {"S", "Down"}},
            {"Left", {"A", "Left"}},
            {"Right", {"D", "Right"}},
            {"Sprint", {"LeftShift", "RightShift"}},
            {"Attack", {"Space", "Mouse1"}},
            {"Pause", {"Escape", "P"}},
            {"Pick", {"E"}},
            {"Confirm", {"Enter", "KeypadEnter"}},
            {"Skill1", {"1"}},
            {"Skill2", {"2"}},
            {"Skill3", {"3"}},
            {"Skill4", {"4"}},
            {"Skill5", {"5"}},
            {"Look", {"Mouse2"}},
            {"Overlay", {"F3"}}};
  b.pad = {{"Attack", {"South"}},     {"Sprint", {"LeftBumper", "RightBumper"}},
           {"Pick", {"West"}},        {"Confirm", {"North"}},
           {"Pause", {"Start"}},      {"Skill1", {"DpadUp"}},
           {"Skill2", {"DpadRight"}}, {"Skill3", {"DpadDown"}},
           {"Skill4", {"DpadLeft"}},  {"Skill5", {"East"}}};
  return b;
}

std::string defaultBindingsFile() {
  return R"(# White Vellicor: input bindings. Delete this file to get the defaults back.
#
# [keys]: each action lists the keys that drive it. Key names: letters A..Z, digits 0..9,
# F1..F12, Up, Down, Left, Right, Space, Enter, KeypadEnter, Escape, Tab, Backspace,
# LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt, and Mouse1..Mouse3
# for the left, right and middle mouse buttons.
[keys]
Forward = ["W", "Up"]
Back = ["S", "Down"]
Left = ["A", "Left"]
Right = ["D", "Right"]
Sprint = ["LeftShift", "RightShift"]
Attack = ["Space", "Mouse1"]
Pause = ["Escape", "P"]
Pick = ["E"]
Confirm = ["Enter", "KeypadEnter"]   # the OK, skip and next controls of a dialog
Skill1 = ["1"]
Skill2 = ["2"]
Skill3 = ["3"]
Skill4 = ["4"]
Skill5 = ["5"]
Look = ["Mouse2"]                    # hold to look around with the mouse
Overlay = ["F3"]                     # frame-time overlay

# [gamepad]: buttons by position: South, East, West, North, LeftBumper, RightBumper, Back,
# Start, Guide, LeftThumb, RightThumb, DpadUp, DpadRight, DpadDown, DpadLeft.
# The left stick moves, the right stick looks.
[gamepad]
Attack = ["South"]
Sprint = ["LeftBumper", "RightBumper"]
Pick = ["West"]
Confirm = ["North"]
Pause = ["Start"]
Skill1 = ["DpadUp"]
Skill2 = ["DpadRight"]
Skill3 = ["DpadDown"]
Skill4 = ["DpadLeft"]
Skill5 = ["East"]

[mouse]
sensitivity = 0.1    # "Mouse X" / "Mouse Y" per pixel
invert_y = false
stick_dead_zone = 0.2
)";
}

std::filesystem::path bindingsPath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::filesystem::path base;
  if (xdg != nullptr && *xdg != '\0') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::filesystem::path(home != nullptr ? home : ".") / ".config";
  }
  return base / "vellicor" / "input.toml";
}

namespace {

std::string where(const std::string& name, const toml::source_region& r) {
  return name + ":" + std::to_string(r.begin.line);
}

// Reads one table of action = [names]; `known` tells a name is valid.
void readTable(const toml::table* table, const char* section, const std::string& name,
               bool (*known)(std::string_view),
               std::map<std::string, std::vector<std::string>, std::less<>>& out,
               std::vector<std::string>& messages) {
  if (table == nullptr) return;
  for (const auto& [key, node] : *table) {
    const std::string action(key.str());
    const auto* list = node.as_array();
    if (list == nullptr) {
      messages.push_back(where(name, node.source()) + ": [" + section + "] " + action +
                         " must be a list of names; keeping its default");
      continue;
    }
    std::vector<std::string> names;
    bool ok = true;
    for (const auto& item : *list) {
      const auto* s = item.as_string();
      if (s == nullptr || !known(s->get())) {
        messages.push_back(where(name, item.source()) + ": [" + section + "] " + action + ": " +
                           (s ? "unknown name \"" + s->get() + "\"" : std::string("not a name")) +
                           "; keeping its default");
        ok = false;
        break;
      }
      names.push_back(s->get());
    }
    if (ok) out[action] = std::move(names);
  }
}

}  // namespace

Bindings parseBindings(std::string_view text, const std::string& name,
                       std::vector<std::string>& messages) {
  Bindings b = defaultBindings();
  toml::parse_result parsed = toml::parse(text, name);
  if (!parsed) {
    const auto& err = parsed.error();
    messages.push_back(where(name, err.source()) + ": " + std::string(err.description()) +
                       "; using the default bindings");
    return b;
  }
  const toml::table& root = parsed.table();
  readTable(root["keys"].as_table(), "keys", name, isKeyName, b.keys, messages);
  readTable(root["gamepad"].as_table(), "gamepad", name, isPadButtonName, b.pad, messages);
  if (const auto* mouse = root["mouse"].as_table()) {
    if (auto v = (*mouse)["sensitivity"].value<double>())
      b.mouseSensitivity = static_cast<float>(*v);
    if (auto v = (*mouse)["invert_y"].value<bool>()) b.invertMouseY = *v;
    if (auto v = (*mouse)["stick_dead_zone"].value<double>())
      b.stickDeadZone = static_cast<float>(*v);
  }
  return b;
}

Bindings loadBindings(const std::filesystem::path& file, std::vector<std::string>& messages) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file);
    if (out) {
      out << defaultBindingsFile();
      messages.push_back("input: wrote the default bindings to " + file.string());
    } else {
      messages.push_back("input: cannot write " + file.string() + "; using the default bindings");
    }
    return defaultBindings();
  }
  std::ifstream in(file);
  if (!in) {
    messages.push_back("input: cannot read " + file.string() + "; using the default bindings");
    return defaultBindings();
  }
  std::stringstream text;
  text << in.rdbuf();
  return parseBindings(text.str(), file.string(), messages);
}

}  // namespace vel::devices
