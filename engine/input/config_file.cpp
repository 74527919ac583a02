#include "engine/input/config_file.h"

#include <cstdlib>

namespace vel::devices {

std::filesystem::path configPath(const std::string& name) {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::filesystem::path base;
  if (xdg != nullptr && *xdg != '\0') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::filesystem::path(home != nullptr ? home : ".") / ".config";
  }
  return base / "vellicor" / name;
}

files::Read readConfigFile(const std::filesystem::path& file, std::string& text, std::string& why) {
  return files::readFile(file, files::FileKind::config, text, why);
}

bool replaceConfigFile(const std::filesystem::path& file, const std::string& text,
                       std::string& error) {
  std::string why;
  if (files::replaceFile(file, text, why)) return true;
  error = "cannot write " + file.string() + ": " + why;
  return false;
}

// A scan of the text as TOML lays it out: strings and comments skipped, and where a key may
// stand (a line's start, a table header, an inline table) its dots counted.
bool checkConfigShape(std::string_view text, std::string& why) {
  if (text.size() > files::sizeLimit(files::FileKind::config)) {
    why = "a text of " + std::to_string(text.size()) + " bytes, over the limit of " +
          std::to_string(files::sizeLimit(files::FileKind::config)) + " bytes";
    return false;
  }
  std::size_t line = 1;
  std::string open;  // the '[' and '{' of the values being read
  bool atKey = true, header = false;
  std::size_t parts = 1;
  const auto fail = [&](const std::string& what) {
    why = "line " + std::to_string(line) + ": " + what;
    return false;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '\n':
        ++line;
        if (open.empty()) {
          atKey = true;
          header = false;
          parts = 1;
        }
        break;
      case '#':
        while (i + 1 < text.size() && text[i + 1] != '\n') ++i;
        break;
      case '"':
      case '\'': {
        const bool triple = text.substr(i, 3) == std::string(3, c);
        const std::string_view end = triple ? text.substr(i, 3) : text.substr(i, 1);
        for (i += end.size(); i < text.size() && text.substr(i, end.size()) != end; ++i) {
          if (text[i] == '\n') ++line;
          if (c == '"' && text[i] == '\\') ++i;  // an escaped character, maybe a quote
        }
        if (i < text.size()) i += end.size() - 1;
        break;
      }
      case '[':
        if (open.empty() && atKey && !header) {
          header = true;  // "[table]" or "[[table]]"
          if (i + 1 < text.size() && text[i + 1] == '[') ++i;
        } else {
          open.push_back('[');
          atKey = false;
        }
        break;
      case '{':
        open.push_back('{');
        atKey = true;
        parts = 1;
        break;
      case ']':
      case '}':
        if (!open.empty())
          open.pop_back();
        else
          header = false;
        atKey = false;
        break;
      case ',':
        if (!open.empty() && open.back() == '{') {
          atKey = true;
          parts = 1;
        }
        break;
      case '=':
        atKey = false;
        break;
      case '.':
        if (atKey && ++parts > kConfigKeyParts)
          return fail("a key of more than " + std::to_string(kConfigKeyParts) +
                      " dotted parts (the limit)");
        break;
      default:
        break;
    }
    if (open.size() > kConfigNesting)
      return fail("lists and tables nested deeper than " + std::to_string(kConfigNesting) +
                  " (the limit)");
  }
  return true;
}

std::string shown(std::string_view name, std::size_t max) {
  std::string out(name.substr(0, max));
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return name.size() > max ? out + "..." : out;
}

void capMessages(std::vector<std::string>& messages, std::size_t first, const std::string& name) {
  if (messages.size() <= first + kConfigMessages) return;
  const std::size_t more = messages.size() - first - kConfigMessages;
  messages.resize(first + kConfigMessages);
  messages.push_back(name + ": " + std::to_string(more) + " more problems not shown");
}

}  // namespace vel::devices
