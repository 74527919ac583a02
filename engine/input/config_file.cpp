#include "engine/input/config_file.h"

#include <cstdlib>

namespace vel::devices {

std::filesystem::path configPath(const std::string& name) {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::filesystem::path base;
  // A variable that is set but empty counts as unset. Without HOME too, the path is relative to
  // the working directory.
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

bool bareKeyChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool beyondAscii(char c) {
  return static_cast<unsigned char>(c) >= 0x80;
}

// What ends a value written without quotes, as the parser reads one.
bool endsValue(char c) {
  return isBlank(c) || c == ']' || c == '}' || c == ',' || c == '#';
}

// The text read once the way the TOML parser reads it, through the same states: what may stand
// next is a key, what follows a key, a value or what follows a value. What the parser refuses
// anyway may be refused here as well; what it cannot take safely must be: keys of many dotted
// parts and deep nesting (its stack), and letters beyond ASCII where it tests for blanks (its
// table of blanks fails on some), which is anywhere but inside a string or a comment.
class ShapeCheck {
 public:
  explicit ShapeCheck(std::string_view text) : text_(text) {}
  bool run(std::size_t& line, std::string& why);

 private:
  enum class Next { key, afterKey, value, afterValue };
  bool step(char c);
  bool fail(const std::string& what) {
    why_ = what;
    return false;
  }
  bool string();      // from its opening quote to its last one
  bool bareValue();   // a number, a boolean or a date, to its last character
  bool open(char c);  // '[' or '{' of a value
  bool close(char c);
  bool more(std::size_t at, char c) const { return at < text_.size() && text_[at] == c; }

  std::string_view text_;
  std::size_t i_ = 0, line_ = 1, parts_ = 1;
  std::string open_;  // the '[' and '{' of the values being read
  Next next_ = Next::key;
  bool header_ = false, arrayHeader_ = false;
  std::string why_;
};

bool ShapeCheck::run(std::size_t& line, std::string& why) {
  for (; i_ < text_.size(); ++i_) {
    if (!step(text_[i_])) {
      line = line_;
      why = why_;
      return false;
    }
  }
  return true;
}

bool ShapeCheck::step(char c) {
  if (c == ' ' || c == '\t') return true;
  if (c == '\r') {  // only as the start of a line break
    if (!more(i_ + 1, '\n')) return fail("a carriage return without a line feed");
    return true;
  }
  if (beyondAscii(c)) return fail("a character beyond ASCII outside a string or a comment");
  const bool inTable = !open_.empty() && open_.back() == '{';
  if (c == '\n') {
    if (header_) return fail("a table header not closed on its line");
    ++line_;
    if (inTable) return fail("a line break inside an inline table");
    if (open_.empty()) {  // lists may go on over lines
      next_ = Next::key;
      header_ = false;
      parts_ = 1;
    }
    return true;
  }
  if (c == '#') {
    if (inTable || header_ || next_ == Next::afterKey || (open_.empty() && next_ == Next::value))
      return fail("a comment where a key or a value should stand");
    while (i_ + 1 < text_.size() && text_[i_ + 1] != '\n') ++i_;
    return true;
  }
  switch (next_) {
    case Next::key:
      if (c == '[' && open_.empty() && !header_) {  // "[table]" or "[[table]]"
        header_ = true;
        arrayHeader_ = more(i_ + 1, '[');
        if (arrayHeader_) ++i_;
        return true;
      }
      if (c == '}' && inTable) {
        next_ = Next::afterValue;
        return close(c);
      }
      if (c != '"' && c != '\'' && !bareKeyChar(c)) return fail("a key should stand here");
      if (c == '"' || c == '\'') {
        if (!string()) return false;
      } else {
        while (i_ + 1 < text_.size() && bareKeyChar(text_[i_ + 1])) ++i_;
      }
      next_ = Next::afterKey;
      return true;
    case Next::afterKey:
      if (c == '.') {
        if (++parts_ > kConfigKeyParts)
          return fail("a key of more than " + std::to_string(kConfigKeyParts) +
                      " dotted parts (the limit)");
        next_ = Next::key;
        return true;
      }
      if (c == '=' && !header_) {
        next_ = Next::value;
        return true;
      }
      if (c == ']' && header_) {
        if (arrayHeader_ && !more(i_ + 1, ']')) return fail("a \"[[\" header closed by \"]\"");
        if (arrayHeader_) ++i_;
        header_ = false;
        next_ = Next::afterValue;
        return true;
      }
      return fail(header_ ? "a table header that is not a name" : "a key without \"=\"");
    case Next::value:
      if (c == '"' || c == '\'') {
        next_ = Next::afterValue;
        return string();
      }
      if (c == '[' || c == '{') return open(c);
      if (c == ']' || c == '}') {  // an empty list, or one ending in a comma
        next_ = Next::afterValue;
        return close(c);
      }
      if (endsValue(c)) return fail("a value should stand here");
      next_ = Next::afterValue;
      return bareValue();
    case Next::afterValue:
      if (c == ',' && !open_.empty()) {
        next_ = inTable ? Next::key : Next::value;
        parts_ = 1;
        return true;
      }
      if (c == ']' || c == '}') return close(c);
      return fail("more after a value than a \",\" or the end of its list or table");
  }
  return true;
}

bool ShapeCheck::string() {
  const char q = text_[i_];
  const bool triple = more(i_ + 1, q) && more(i_ + 2, q);
  for (i_ += triple ? 3 : 1; i_ < text_.size(); ++i_) {
    const char c = text_[i_];
    if (c == q && (!triple || (more(i_ + 1, q) && more(i_ + 2, q)))) {
      if (!triple) return true;
      i_ += 2;
      // A multi-line string may end in one or two quotes of its own before its three.
      for (int extra = 0; extra < 2 && more(i_ + 1, q); ++extra) ++i_;
      return true;
    }
    if (c == '\n') {
      if (!triple) return fail("a string not closed on its line");
      ++line_;
    }
    if (q != '"' || c != '\\') continue;
    // An escape, maybe of a quote. In a multi-line string the parser tests what follows the
    // backslash, and what follows the blanks of a line-ending one, for a blank.
    std::size_t next = i_ + 1;
    while (triple && next < text_.size() && isBlank(text_[next])) line_ += text_[next++] == '\n';
    if (triple && next < text_.size() && beyondAscii(text_[next]))
      return fail("a character beyond ASCII after a backslash in a multi-line string");
    if (next == i_ + 1 && next < text_.size()) {
      if (text_[next] == '\n') return fail("a string not closed on its line");
      ++next;
    }
    i_ = next - 1;
  }
  return fail("a string that is never closed");
}

bool ShapeCheck::bareValue() {
  for (; i_ < text_.size() && !endsValue(text_[i_]); ++i_) {
    const char c = text_[i_];
    if (beyondAscii(c)) return fail("a character beyond ASCII outside a string or a comment");
    if (c == '"' || c == '\'' || c == '[' || c == '{' || c == '=')
      return fail(std::string("a \"") + c + "\" inside a value");
  }
  --i_;  // its last character: the scan goes on with what ends it
  return true;
}

bool ShapeCheck::open(char c) {
  open_.push_back(c);
  if (open_.size() > kConfigNesting)
    return fail("lists and tables nested deeper than " + std::to_string(kConfigNesting) +
                " (the limit)");
  next_ = c == '[' ? Next::value : Next::key;
  parts_ = 1;
  return true;
}

bool ShapeCheck::close(char c) {
  const char opener = c == ']' ? '[' : '{';
  if (open_.empty() || open_.back() != opener)
    return fail(std::string("a \"") + c + "\" that closes no " +
                (c == ']' ? "list" : "inline table"));
  open_.pop_back();
  return true;
}

}  // namespace

bool checkConfigShape(std::string_view text, std::size_t& line, std::string& why) {
  line = 0;
  if (text.size() > files::sizeLimit(files::FileKind::config)) {
    why = "a text of " + std::to_string(text.size()) + " bytes, over the limit of " +
          std::to_string(files::sizeLimit(files::FileKind::config)) + " bytes";
    return false;
  }
  // TOML has no place for a control character other than a tab or a line break.
  std::size_t at = 1;
  for (char c : text) {
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') ||
        c == 0x7f) {
      line = at;
      why = "a control character (byte " + std::to_string(static_cast<int>(c)) + ")";
      return false;
    }
    at += c == '\n' ? 1 : 0;
  }
  return ShapeCheck(text).run(line, why);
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
