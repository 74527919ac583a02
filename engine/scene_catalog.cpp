/*
 * Loads a folder's index.json into parallel lists of scene names and files, and finds a scene's
 * position by name. read() checks each entry into local lists and assigns the members only after
 * the last one has passed, so a failed call leaves the previous catalog as it was. Both lists grow
 * together, so a position from indexOf() also selects the matching file.
 */
#include "engine/scene_catalog.h"

#include "engine/scene_files/scene_json.h"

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
  scene_files::JsonArena arena;
  std::string why;
  const scene_files::Json* doc = scene_files::readJsonFile(file, arena, why);
  if (doc == nullptr) {
    error = shown + ": " + why;
    return false;
  }
  const scene_files::Json* scenes = doc->find("scenes");
  if (scenes == nullptr || !scenes->isArray()) {
    error = shown + ": expected an object with \"scenes\" (an array)";
    return false;
  }
  std::vector<std::string> readNames, readFiles;
  for (const scene_files::Json& entry : scenes->items()) {
    // An earlier bad entry would have returned already, so the number accepted so far is this
    // entry's position counted from 0: the third entry is reported as "scene 2".
    const std::string where = shown + ": scene " + std::to_string(readNames.size());
    const scene_files::Json* nameValue = entry.find("name");
    const scene_files::Json* fileValue = entry.find("file");
    if (nameValue == nullptr || !nameValue->isString() || fileValue == nullptr ||
        !fileValue->isString()) {
      error = where + ": expected {\"name\": ..., \"file\": ...}, got " + describe(entry);
      return false;
    }
    // str() is a view into memory owned by `arena`, which is freed on return, so the text is
    // copied out.
    const std::string name(nameValue->str());
    const std::string sceneFile(fileValue->str());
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
