/*
 * Cuts a scenario line into words in a single pass and, in the other direction, writes text as a
 * quoted word that can be read back.
 */
#include "app/scenario/scenario_tokens.h"

namespace vel::app {

namespace {
bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}
}  // namespace

bool tokenize(std::string_view line, std::vector<Token>& out, std::string& error) {
  out.clear();
  std::size_t i = 0;
  while (i < line.size()) {
    if (isSpace(line[i])) {
      ++i;
      continue;
    }
    if (line[i] == '#') break;
    Token t;
    if (line[i] == '"') {
      t.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i];
        // Takes both characters at once, so an escaped quote does not close the word. In "C:\dir"
        // the backslash is kept, as no quote or backslash follows it.
        if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
          t.text += line[i + 1];
          i += 2;
        } else if (c == '"') {
          closed = true;
          ++i;
          break;
        } else {
          t.text += c;
          ++i;
        }
      }
      if (!closed) {
        error = "a closing quote";
        return false;
      }
      if (i < line.size() && !isSpace(line[i]) && line[i] != '#') {
        error = "a space after the closing quote";
        return false;
      }
    } else {
      while (i < line.size() && !isSpace(line[i]) && line[i] != '#') t.text += line[i++];
    }
    // Reached for an empty pair of quotes too, so "" counts as a word with empty text.
    out.push_back(std::move(t));
  }
  return true;
}

std::string quote(std::string_view s) {
  std::string q = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') q += '\\';
    q += c;
  }
  q += '"';
  return q;
}

}  // namespace vel::app
