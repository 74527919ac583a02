// Splitting one line of a scenario file into words.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vel::app {

struct Token {
  std::string text;     // unescaped
  bool quoted = false;  // written as "..." (takes ${SELECTOR} substitution)
};

// Splits `line` into words separated by spaces or tabs. `#` outside quotes starts a comment.
// A double-quoted word keeps its spaces and takes the escapes \" and \\ (any other backslash
// stays as written). Returns false with `error` set on an unterminated quote or a closing
// quote glued to the next word.
bool tokenize(std::string_view line, std::vector<Token>& out, std::string& error);

// `s` as a double-quoted word that tokenize() reads back unchanged.
std::string quote(std::string_view s);

}  // namespace vel::app
