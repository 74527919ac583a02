// Reading scene files: whole-file reads and JSON syntax errors with their line and column.
#include <fstream>
#include <sstream>

#include "engine/scene_files/scene_nodes.h"

namespace vel::scene_files {

void lineColumn(std::string_view text, std::size_t offset, std::size_t& line, std::size_t& column) {
  if (offset > text.size()) offset = text.size();
  line = 1;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  column = offset - lineStart + 1;
}

bool readJsonFile(const std::filesystem::path& file, Json& out, std::string& why) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    why = "file not found";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  if (!in || !(text << in.rdbuf())) {
    why = "cannot read the file";
    return false;
  }
  const std::string s = text.str();
  try {
    out = Json::parse(s);
  } catch (const Json::parse_error& e) {
    // The exception's byte is the count of characters read, so the culprit is one before it.
    std::size_t line = 0, column = 0;
    lineColumn(s, e.byte > 0 ? e.byte - 1 : 0, line, column);
    std::string reason = e.what();
    // Keep the library's reason, without its own prefix and position.
    if (auto colon = reason.find(": "); colon != std::string::npos)
      reason = reason.substr(colon + 2);
    why = "JSON syntax error at line " + std::to_string(line) + ", column " +
          std::to_string(column) + ": " + reason;
    return false;
  }
  return true;
}

std::string describe(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::array:
      return "an array";
    case Json::value_t::object:
      return "an object";
    default: {
      std::string s = value.dump();
      if (s.size() > 40) s = s.substr(0, 37) + "...";
      return s;
    }
  }
}

}  // namespace vel::scene_files
