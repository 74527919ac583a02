// The scene files and their build order, from scenes/index.json.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vel {

struct SceneCatalog {
  std::filesystem::path directory;  // the scenes folder
  std::vector<std::string> names;   // build order: build index = position
  std::vector<std::string> files;   // file of each scene, relative to `directory`

  int indexOf(const std::string& name) const;  // -1 when absent
  // Reads `directory`/index.json; on failure returns false and sets `error`.
  bool read(const std::filesystem::path& dir, std::string& error);
};

}  // namespace vel
