#include "engine/scene_catalog.h"

#include "engine/scene_files/scene_nodes.h"

namespace vel {

int SceneCatalog::indexOf(const std::string& name) const {
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  return -1;
}

bool SceneCatalog::read(const std::filesystem::path& dir, std::string& error) {
  using scene_files::describe;
  const std::filesystem::path file = dir / "index.json";
  const std::string shown = file.lexically_normal().string();
  scene_files::Json doc;
  std::string why;
  if (!scene_files::readJsonFile(file, doc, why)) {
    error = shown + ": " + why;
    return false;
  }
  if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array()) {
    error = shown + ": expected an object with \"scenes\" (an array)";
    return false;
  }
  std::vector<std::string> readNames, readFiles;
  for (const auto& entry : doc["scenes"]) {
    const std::string where = shown + ": scene " + std::to_string(readNames.size());
    if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string() ||
        !entry.contains("file") || !entry["file"].is_string()) {
      error = where + ": expected {\"name\": ..., \"file\": ...}, got " + describe(entry);
      return false;
    }
    const std::string name = entry["name"].get<std::string>();
    const std::string sceneFile = entry["file"].get<std::string>();
    if (name.empty() || sceneFile.empty()) {
      error = where + ": the name and the file must not be empty";
      return false;
    }
    // A second entry of a name would never be loaded by name: a slip in the index.
    for (const auto& earlier : readNames) {
      if (earlier == name) {
        error = where + ": scene \"" + name + "\" is listed twice";
        return false;
      }
    }
    readNames.push_back(name);
    readFiles.push_back(sceneFile);
  }
  directory = dir;
  names = std::move(readNames);
  files = std::move(readFiles);
  return true;
}

}  // namespace vel
