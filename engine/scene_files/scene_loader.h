// Reads scene files (JSON) into a Scene. Everything is checked before any hook runs: unknown
// component types or fields, wrong value types, unresolved paths, ambiguous sibling names.
// Each error names the file and the place (object path, component, field).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vel {

class Engine;
class Scene;

// Builds the scene in `file` (with its includes and prefabs). On success returns the scene,
// built but not started; on failure returns nullptr with one line per error in `errors`.
std::unique_ptr<Scene> loadSceneFile(Engine& engine, const std::filesystem::path& file,
                                     const std::string& sceneName, int buildIndex,
                                     std::vector<std::string>& errors);

}  // namespace vel
