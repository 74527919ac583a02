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

namespace {

// Whether `c` may begin a key: a bare key's letter, digit, '_' or '-', or a quote.
bool startsName(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '"' || c == '\'';
}

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool beyondAscii(char c) {
  return static_cast<unsigned char>(c) >= 0x80;
}

}  // namespace

// A scan of the text as TOML lays it out: strings and comments skipped, and where a key may
// stand (a line's start, a table header, an inline table) its dots counted.
bool checkConfigShape(std::string_view text, std::string& why) {
  if (text.size() > files::sizeLimit(files::FileKind::config)) {
    why = "a text of " + std::to_string(text.size()) + " bytes, over the limit of " +
          std::to_string(files::sizeLimit(files::FileKind::config)) + " bytes";
    return false;
  }
  // TOML has no place for a control character other than a tab or a line break.
  std::size_t line = 1;
  for (char c : text) {
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') ||
        c == 0x7f) {
      why = "line " + std::to_string(line) + ": a control character (byte " +
            std::to_string(static_cast<int>(c)) + ")";
      return false;
    }
    line += c == '\n' ? 1 : 0;
  }
  line = 1;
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
          if (c != '"' || text[i] != '\\' || i + 1 >= text.size()) continue;
          // An escape, maybe of a quote. In a multi-line string the parser looks at what follows
          // the backslash, and past the blanks of a line-ending one, with a table that fails on
          // some letters beyond ASCII: none may stand there.
          std::size_t next = i + 1;
          while (triple && next < text.size() && isBlank(text[next])) line += text[next++] == '\n';
          if (triple && next < text.size() && beyondAscii(text[next]))
            return fail("a character beyond ASCII after a backslash in a multi-line string");
          if (next == i + 1) line += text[next++] == '\n';
          i = next - 1;
        }
        if (i < text.size()) i += end.size() - 1;
        // A multi-line string may end in one or two quotes of its own before its three.
        for (int extra = 0; triple && extra < 2 && i + 1 < text.size() && text[i + 1] == c; ++extra)
          ++i;
        break;
      }
      case '[':
        if (open.empty() && atKey && !header) {
          header = true;  // "[table]" or "[[table]]"
          if (i + 1 < text.size() && text[i + 1] == '[') ++i;
          // The parser takes what follows for the start of a name: it must be one.
          std::size_t next = i + 1;
          while (next < text.size() && (text[next] == ' ' || text[next] == '\t')) ++next;
          if (next < text.size() && !startsName(text[next]) && text[next] != ']')
            return fail("a table header that starts with no name");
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
        // A list the parser reads takes "}" for a value; neither closer may close the other.
        if (!open.empty() && open.back() != (c == ']' ? '[' : '{'))
          return fail(std::string("a \"") + c + "\" that closes no " +
                      (c == ']' ? "list" : "inline table"));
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
        // Valid only in strings and comments, and what the parser cannot always test safely.
        if (beyondAscii(c)) return fail("a character beyond ASCII outside a string or a comment");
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
