/*
 * Breaks notice text into lines of limited width and picks the UI font file from a list of
 * candidates, wording the message when none is found.
 */
#include "app/window/notices.h"

#include <system_error>

namespace vel::app {

std::vector<std::string> wrapNotice(std::string_view text, std::size_t columns) {
  std::vector<std::string> lines;
  // With 0 columns the cutting loop below would remove nothing from a word and never end.
  if (columns == 0) columns = 1;
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    std::string_view word = text.substr(at, end - at);
    at = end + 1;
    while (word.size() > columns) {  // a path longer than the line
      if (!line.empty()) lines.push_back(std::move(line)), line.clear();
      lines.emplace_back(word.substr(0, columns));
      word.remove_prefix(columns);
    }
    // The 1 is the joining space. With 10 columns, "the quick" has 9 characters and adding "brown"
    // would make 15, so "brown" starts a new line.
    if (!line.empty() && line.size() + 1 + word.size() > columns)
      lines.push_back(std::move(line)), line.clear();
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

std::filesystem::path findUiFont(const std::vector<std::filesystem::path>& candidates,
                                 std::string& missing) {
  std::string places;
  for (const std::filesystem::path& p : candidates) {
    // With an error code, a path that cannot be examined is passed over instead of throwing.
    std::error_code ec;
    if (std::filesystem::is_regular_file(p, ec)) return p;
    places += (places.empty() ? "" : ", ") + p.string();
  }
  const std::string name =
      candidates.empty() ? std::string("the UI font") : candidates.front().filename().string();
  missing = "the UI font " + name + " is missing (looked for " + places +
            "); install the package fonts-dejavu-core";
  return {};
}

}  // namespace vel::app
