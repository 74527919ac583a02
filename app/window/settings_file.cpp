/*
 * Converts the player's settings to commented TOML text and back, with two constant lists of
 * member pointers driving both directions. Loading reads the file and hands its text to the
 * parser, which starts from the defaults and overwrites only the members whose values it accepts.
 * A missing file is created with the defaults on the way. Saving goes the other way: the values
 * are clamped, laid out as text and put in place of the whole file. Problems never stop a load;
 * they are appended to the caller's messages.
 */
#include "app/window/settings_file.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include "engine/input/config_file.h"
#include "engine/input/toml_include.h"

namespace vel::app {

namespace {

// Every setting: its table, key, member and range (numbers): the one list the reader, the
// writer and the messages share.
struct NumberSetting {
  const char* table;
  const char* key;
  // A pointer to member, so one loop can read or set the field in whichever PlayerSettings it
  // holds, as s.*(n.member).
  float PlayerSettings::*member;
  const SettingRange* range;
  // Written after the range on the setting's own line as a TOML comment, so it must not contain a
  // line break.
  const char* note;
};
struct FlagSetting {
  const char* table;
  const char* key;
  bool PlayerSettings::*member;
  const char* note;
};

constexpr NumberSetting kNumbers[] = {
    {"sound", "music_volume", &PlayerSettings::musicVolume, &kVolumeRange, "the menu music"},
    {"sound", "effects_volume", &PlayerSettings::effectsVolume, &kVolumeRange, "every other sound"},
    {"display", "ui_scale", &PlayerSettings::uiScale, &kUiScaleRange,
     "the size of the menus and the heads-up display"},
    {"controls", "mouse_sensitivity", &PlayerSettings::mouseSensitivity, &kSensitivityRange,
     "times the [mouse] sensitivity of input.toml"},
};
constexpr FlagSetting kFlags[] = {
    {"display", "fullscreen", &PlayerSettings::fullscreen, "fill the primary monitor"},
    {"display", "vsync", &PlayerSettings::vsync, "wait for the screen's refresh"},
    {"display", "high_contrast", &PlayerSettings::highContrast, "a dark band behind every text"},
    {"controls", "invert_look", &PlayerSettings::invertLook,
     "moving the mouse up looks down (flips invert_y of input.toml)"},
    {"controls", "turn_in_place", &PlayerSettings::turnSteering,
     "left/right turn the animal on the spot, up/down walk it (else it goes where you push)"},
};
// Sets the order of the sections in the written file and the table names the reader accepts. A
// setting whose table is not listed here would never be written, and its table would be reported
// as unknown.
constexpr const char* kTables[] = {"sound", "display", "controls"};

std::string formatted(const SettingRange& r) {
  return devices::tomlNumber(r.min) + " .. " + devices::tomlNumber(r.max);
}

// Comparing a string_view with a const char* compares the characters, so text from the file
// matches the literals in the lists.
bool known(std::string_view table, std::string_view key) {
  for (const auto& n : kNumbers)
    if (table == n.table && key == n.key) return true;
  for (const auto& f : kFlags)
    if (table == f.table && key == f.key) return true;
  return false;
}

}  // namespace

std::filesystem::path settingsPath() {
  return devices::configPath("settings.toml");
}

std::string settingsFileText(const PlayerSettings& in) {
  // Clamped before formatting, so the file never shows a number that contradicts the range printed
  // beside it.
  const PlayerSettings s = clamped(in);
  std::ostringstream out;
  out << "# White Vellicor: the player's settings for the window. The settings panel of the menu\n"
         "# rewrites this file on every change; delete it to get the defaults back. Graphics\n"
         "# quality and sound on/off are kept in the game's profile, key bindings in input.toml.\n";
  for (const char* table : kTables) {
    out << "\n[" << table << "]\n";
    auto line = [&](const std::string& text, const std::string& note) {
      std::string l = text;
      // Pads to 26 characters so the notes line up, but by at least one space: "vsync = true" has
      // 12 characters and gets 14 spaces, while a text of 30 would get one.
      l.resize(std::max<std::size_t>(l.size() + 1, 26), ' ');
      out << l << "# " << note << "\n";
    };
    for (const auto& n : kNumbers)
      if (std::string_view(n.table) == table)
        line(std::string(n.key) + " = " + devices::tomlNumber(s.*(n.member)),
             formatted(*n.range) + ": " + n.note);
    for (const auto& f : kFlags)
      if (std::string_view(f.table) == table)
        line(std::string(f.key) + " = " + (s.*(f.member) ? "true" : "false"), f.note);
  }
  return out.str();
}

PlayerSettings parseSettings(std::string_view text, const std::string& name,
                             std::vector<std::string>& messages) {
  PlayerSettings s;
  // Marks where this call's messages begin, since the vector may already hold others; capMessages
  // gets it at the end.
  const std::size_t first = messages.size();
  toml::table root;
  std::string error;
  // One syntax error costs every setting in the file, as there is no parsed table to pick values
  // from.
  if (!devices::parseConfig(text, name, root, error)) {
    messages.push_back(error + "; using the default settings");
    return s;
  }
  // This pass only reports names; the values are fetched by the two loops further down. An unknown
  // table gets one message and its keys are not looked at. A known name that is not a table, such
  // as "sound = 3", is reported here too.
  for (const auto& [tableKey, node] : root) {
    const auto* table = node.as_table();
    bool isTable = false;
    for (const char* t : kTables) isTable = isTable || tableKey.str() == t;
    if (table == nullptr || !isTable) {
      messages.push_back(devices::tomlWhere(name, node.source()) + ": unknown setting \"" +
                         devices::shown(tableKey.str()) + "\"; ignored");
      continue;
    }
    for (const auto& [key, value] : *table)
      if (!known(tableKey.str(), key.str()))
        messages.push_back(devices::tomlWhere(name, value.source()) + ": unknown setting [" +
                           std::string(tableKey.str()) + "] " + devices::shown(key.str()) +
                           "; ignored");
  }
  for (const auto& n : kNumbers) {
    // The node is null when the table or the key is absent, which leaves the default without a
    // message.
    const toml::node* node = root[n.table][n.key].node();
    if (node == nullptr) continue;
    const std::string what =
        devices::tomlWhere(name, node->source()) + ": [" + n.table + "] " + n.key;
    // Not a number, not finite or beyond any float: refused, the default kept. A number
    // outside the setting's range is clamped into it.
    std::string why;
    const auto v = devices::tomlNumberIn(*node, -std::numeric_limits<float>::max(),
                                         std::numeric_limits<float>::max(), why);
    if (!v) {
      messages.push_back(what + " " + why + " (" + formatted(*n.range) + "); using the default " +
                         devices::tomlNumber(s.*(n.member)));
      continue;
    }
    // With a range of 0 .. 1, a value of 1.5 is stored as 1 and the message quotes both numbers.
    const float c = n.range->clamp(*v);
    if (c != *v)
      messages.push_back(what + " = " + devices::tomlNumber(*v) + " is outside " +
                         formatted(*n.range) + "; using " + devices::tomlNumber(c));
    s.*(n.member) = c;
  }
  for (const auto& f : kFlags) {
    const toml::node* node = root[f.table][f.key].node();
    if (node == nullptr) continue;
    // An exact match without conversion: 1 or "true" in quotes is refused, not read as true.
    if (const auto v = node->value_exact<bool>()) {
      s.*(f.member) = *v;
    } else {
      // Nothing has assigned this member yet, so it still holds the default that the message
      // prints.
      messages.push_back(devices::tomlWhere(name, node->source()) + ": [" + f.table + "] " + f.key +
                         " must be true or false; using the default " +
                         (s.*(f.member) ? "true" : "false"));
    }
  }
  devices::capMessages(messages, first, name);
  return clamped(s);
}

PlayerSettings loadSettings(const std::filesystem::path& file, std::vector<std::string>& messages) {
  std::string text, why;
  const files::Read read = devices::readConfigFile(file, text, why);
  // The defaults are returned whether or not they could be written. The window's start-up code
  // searches for ": wrote the default " to log this message as information instead of a warning,
  // so the wording matters.
  if (read == files::Read::missing) {
    std::string error;
    if (saveSettings(file, PlayerSettings{}, error))
      messages.push_back("settings: wrote the default settings to " + file.string());
    else
      messages.push_back("settings: " + error + "; using the default settings");
    return {};
  }
  // A file that exists but cannot be read is not overwritten here, unlike a missing one.
  if (read != files::Read::ok) {
    messages.push_back("settings: cannot read " + file.string() + ": " + why +
                       "; using the default settings");
    return {};
  }
  return parseSettings(text, file.string(), messages);
}

// The text is built from the settings alone, so comments and unknown keys added by hand do not
// survive a save.
bool saveSettings(const std::filesystem::path& file, const PlayerSettings& s, std::string& error) {
  return devices::replaceConfigFile(file, settingsFileText(s), error);
}

}  // namespace vel::app
