/*
 * Holds the default bindings and carries bindings to and from their TOML file. Loading starts from
 * the defaults and lays each valid entry of the file over them, so a bad entry costs only itself
 * and leaves a message, while a text that does not parse gives the defaults whole. Saving builds
 * the full text anew from the bindings in memory. The writer escapes names and replaces numbers
 * out of range so that the reader accepts its output, which means that limits and formats on the
 * two sides must change together.
 */
#include "engine/input/input_bindings.h"

#include <algorithm>
#include <sstream>

#include "engine/input/config_file.h"
#include "engine/input/key_names.h"
#include "engine/input/toml_include.h"

namespace vel::devices {

Bindings defaultBindings() {
  Bindings b;
  // The order within a list matters: rebindKey replaces the first name and leaves the later ones,
  // so rebinding "Forward" gives up W but keeps Up. An action uses the same name here and in the
  // gamepad table, since the poll merges both into one held state.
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

namespace {

// The file lists the built-in actions in this order, with these notes; others follow by name.
struct ActionNote {
  const char* action;
  const char* note;
};
// Used for the gamepad table too, where the notes are left out. An action listed here but absent
// from the table being written is skipped, so this list may name more than a table holds.
constexpr ActionNote kKeyOrder[] = {
    {"Forward", ""},
    {"Back", ""},
    {"Left", ""},
    {"Right", ""},
    {"Sprint", ""},
    {"Attack", ""},
    {"Pause", ""},
    {"Pick", ""},
    {"Confirm", "the OK, skip and next controls of a dialog"},
    {"Skill1", ""},
    {"Skill2", ""},
    {"Skill3", ""},
    {"Skill4", ""},
    {"Skill5", ""},
    {"Look", "hold to look around with the mouse"},
    {"Overlay", "frame-time overlay"},
};

// Whether a key can stand in TOML without quotes. An empty one cannot, so it goes through
// tomlString and comes out as a pair of quotes.
bool bareKey(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
          c == '-'))
      return false;
  return true;
}

// A TOML string holding `s` exactly: quotes, backslashes and control characters (DEL too)
// escaped, so any name read from the file is written back as it was.
std::string tomlString(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u == 0x7f) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += "\\u00";
      out += kHex[u >> 4];
      out += kHex[u & 0xf];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// A number of [mouse] as the file keeps it: one outside its range (never read so, but a
// program may set it) is written as its default, so the file always reads back.
float inRange(float v, float lo, float hi, float fallback) {
  // A NaN fails both comparisons and so also gives the fallback.
  return v >= lo && v <= hi ? v : fallback;
}

void writeTable(std::ostringstream& out,
                const std::map<std::string, std::vector<std::string>, std::less<>>& table,
                bool notes) {
  auto line = [&](const std::string& action, const std::vector<std::string>& names,
                  const char* note) {
    std::string text = (bareKey(action) ? action : tomlString(action)) + " = [";
    for (std::size_t i = 0; i < names.size(); ++i) text += (i ? ", " : "") + tomlString(names[i]);
    text += "]";
    if (notes && note != nullptr && *note != '\0') {
      // Lines the notes up: the 17 characters of Look = ["Mouse2"] are padded to 37 before the
      // "#". A text already that long still gets one blank, which keeps the note apart from the
      // list.
      text.resize(std::max<std::size_t>(text.size() + 1, 37), ' ');
      text += std::string("# ") + note;
    }
    out << text << "\n";
  };
  for (const ActionNote& a : kKeyOrder)
    if (auto it = table.find(a.action); it != table.end()) line(it->first, it->second, a.note);
  // What the fixed order did not cover, such as actions a user added to the file, must be written
  // too, or the next save would drop them. The map yields them sorted by name.
  for (const auto& [action, names] : table) {
    bool listed = false;
    for (const ActionNote& a : kKeyOrder) listed = listed || action == a.action;
    if (!listed) line(action, names, nullptr);
  }
}

}  // namespace

// Only what Bindings holds gets into the text. Comments or extra tables that someone wrote into
// the file by hand are therefore gone after a save.
std::string bindingsFileText(const Bindings& b) {
  std::ostringstream out;
  out << R"(# White Vellicor: input bindings. Delete this file to get the defaults back. The settings
# panel of the menu rewrites it when a key is rebound.
#
# [keys]: each action lists the keys that drive it. Key names: letters A..Z, digits 0..9,
# F1..F12, Up, Down, Left, Right, Space, Enter, KeypadEnter, Escape, Tab, Backspace,
# LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt, Home, End, Delete, and
# Mouse1..Mouse3 for the left, right and middle mouse buttons.
[keys]
)";
  writeTable(out, b.keys, true);
  out << R"(
# [gamepad]: buttons by position: South, East, West, North, LeftBumper, RightBumper, Back,
# Start, Guide, LeftThumb, RightThumb, DpadUp, DpadRight, DpadDown, DpadLeft.
# The left stick moves, the right stick looks.
[gamepad]
)";
  writeTable(out, b.pad, false);
  out << "\n[mouse]\n"
      << "sensitivity = "
      << tomlNumber(inRange(b.mouseSensitivity, kSensitivityLimits.min, kSensitivityLimits.max,
                            Bindings{}.mouseSensitivity))
      << "    # \"Mouse X\" / \"Mouse Y\" per pixel\n"
      << "invert_y = " << (b.invertMouseY ? "true" : "false") << "\n"
      << "stick_dead_zone = "
      << tomlNumber(inRange(b.stickDeadZone, kDeadZoneLimits.min, kDeadZoneLimits.max,
                            Bindings{}.stickDeadZone))
      << "\n";
  return out.str();
}

std::string defaultBindingsFile() {
  return bindingsFileText(defaultBindings());
}

bool saveBindings(const std::filesystem::path& file, const Bindings& b, std::string& error) {
  return replaceConfigFile(file, bindingsFileText(b), error);
}

// Makes `key` the first key of `action`. Returns false, with nothing changed, for an action not in
// the table or a name that is no key. With the defaults, giving "Forward" the key S turns its list
// into S, Up and that of "Back" into W, Down. Only the keyboard and mouse table is touched, and
// nothing is saved here.
bool rebindKey(Bindings& b, std::string_view action, const std::string& key) {
  auto it = b.keys.find(action);
  if (it == b.keys.end() || !isKeyName(key)) return false;
  std::vector<std::string>& keys = it->second;
  // One of its own later keys: the two swap places.
  if (auto own = std::find(keys.begin(), keys.end(), key); own != keys.end()) {
    // If the key is already first, this swaps it with itself and the call still succeeds.
    std::iter_swap(own, keys.begin());
    return true;
  }
  // Else the key takes the first place; an action that had it gets the old first key instead,
  // so no key is lost and none drives two actions.
  const std::string old = keys.empty() ? std::string() : keys.front();
  // `old` was copied before this point because the loop below hands it to the other actions after
  // the front has been overwritten.
  if (keys.empty())
    keys.push_back(key);
  else
    keys.front() = key;
  for (auto& [other, names] : b.keys) {
    if (&names == &keys) continue;
    for (std::string& n : names)
      if (n == key) n = old;
    // With no old key to hand over, the exchange above left an empty name in the other action's
    // list. It is removed here, and that action may end up with no keys.
    std::erase(names, std::string());
    // A swapped-in key it already had would now be listed twice.
    for (std::size_t i = 0; i < names.size(); ++i)
      for (std::size_t j = names.size(); j-- > i + 1;)
        if (names[j] == names[i]) names.erase(names.begin() + static_cast<std::ptrdiff_t>(j));
  }
  return true;
}

std::filesystem::path bindingsPath() {
  return configPath("input.toml");
}

namespace {

// Reads one table of action = [names]; `known` tells a name is valid.
void readTable(const toml::table* table, const char* section, const std::string& name,
               bool (*known)(std::string_view),
               std::map<std::string, std::vector<std::string>, std::less<>>& out,
               std::vector<std::string>& messages) {
  if (table == nullptr) return;
  std::size_t added = 0;  // actions beyond those `out` had
  // `out` comes in holding the defaults and is written only once a whole list has passed, so
  // skipping an entry at any check leaves the action's default as it was.
  for (const auto& [key, node] : *table) {
    const std::string action(key.str());
    const std::string where = tomlWhere(name, node.source()) + ": [" + section + "] ";
    const auto* list = node.as_array();
    if (list == nullptr) {
      messages.push_back(where + shown(action) + " must be a list of names; keeping its default");
      continue;
    }
    // Bounds that keep the file, as it is written back, far within what is read.
    if (action.size() > kMaxActionName) {
      messages.push_back(where + shown(action) + ": a name longer than " +
                         std::to_string(kMaxActionName) + " bytes; ignored");
      continue;
    }
    if (list->size() > kMaxNamesPerAction) {
      messages.push_back(where + shown(action) + ": more than " +
                         std::to_string(kMaxNamesPerAction) + " names; keeping its default");
      continue;
    }
    // Actions that already have a default do not count towards the limit; a file can override all
    // of those and still add kMaxActions of its own. A new action uses up its place even if its
    // names are then refused.
    const bool fresh = out.find(action) == out.end();
    if (fresh && added >= kMaxActions) {
      messages.push_back(where + shown(action) + ": more than " + std::to_string(kMaxActions) +
                         " actions of its own; ignored");
      continue;
    }
    added += fresh ? 1 : 0;
    std::vector<std::string> names;
    bool ok = true;
    for (const auto& item : *list) {
      const auto* s = item.as_string();
      // One bad name rejects the whole list, so an action never ends up with half of what the file
      // says. An empty list passes and leaves the action without any binding.
      if (s == nullptr || !known(s->get())) {
        messages.push_back(
            tomlWhere(name, item.source()) + ": [" + section + "] " + shown(action) + ": " +
            (s ? "unknown name \"" + shown(s->get()) + "\"" : std::string("not a name")) +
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
  // The caller's list may already hold messages; the cap at the end counts only those added from
  // here on.
  const std::size_t first = messages.size();
  toml::table root;
  std::string error;
  if (!parseConfig(text, name, root, error)) {
    messages.push_back(error + "; using the default bindings");
    return b;
  }
  // A section that is missing or is not a table arrives as null, and its defaults stay without a
  // message.
  readTable(root["keys"].as_table(), "keys", name, isKeyName, b.keys, messages);
  readTable(root["gamepad"].as_table(), "gamepad", name, isPadButtonName, b.pad, messages);
  if (const auto* mouse = root["mouse"].as_table()) {
    // `slot` still holds the default when a value is refused, which is why the message can print
    // it from there. A key that is absent is no problem and says nothing.
    const auto number = [&](const char* key, const NumberLimits& limits, float& slot) {
      const toml::node* node = mouse->get(key);
      if (node == nullptr) return;
      std::string why;
      if (const auto v = tomlNumberIn(*node, limits.min, limits.max, why))
        slot = static_cast<float>(*v);
      else
        messages.push_back(tomlWhere(name, node->source()) + ": [mouse] " + key + " " + why +
                           "; keeping its default " + tomlNumber(slot));
    };
    number("sensitivity", kSensitivityLimits, b.mouseSensitivity);
    number("stick_dead_zone", kDeadZoneLimits, b.stickDeadZone);
    if (const toml::node* node = mouse->get("invert_y")) {
      // Takes a TOML boolean only: 1 or "true" in quotes is refused instead of being converted.
      if (const auto v = node->value_exact<bool>())
        b.invertMouseY = *v;
      else
        messages.push_back(tomlWhere(name, node->source()) +
                           ": [mouse] invert_y must be true or false; keeping its default false");
    }
  }
  capMessages(messages, first, name);
  return b;
}

Bindings loadBindings(const std::filesystem::path& file, std::vector<std::string>& messages) {
  std::string text, why;
  const files::Read read = readConfigFile(file, text, why);
  // Only a missing file is created. One that exists but cannot be read is left as it is, so a
  // passing read error does not replace a user's bindings with the defaults. If writing fails, the
  // game still gets the defaults, with a message.
  if (read == files::Read::missing) {
    std::string error;
    if (replaceConfigFile(file, defaultBindingsFile(), error))
      messages.push_back("input: wrote the default bindings to " + file.string());
    else
      messages.push_back("input: " + error + "; using the default bindings");
    return defaultBindings();
  }
  if (read != files::Read::ok) {
    messages.push_back("input: cannot read " + file.string() + ": " + why +
                       "; using the default bindings");
    return defaultBindings();
  }
  return parseBindings(text, file.string(), messages);
}

}  // namespace vel::devices
