// Reads scene files (JSON) into a Scene. Everything is checked before any hook runs: unknown
// component types or fields, wrong value types, unresolved paths, ambiguous sibling names.
// Each error names the file and the place (object path, component, field).
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace vel {

class ComponentRegistry;
class Scene;

// What a scene may hold, so that no file can make a load crash, hang or exhaust memory
// (documented in docs/scene-format.md). A load that passes one fails with an error naming the
// file and the limit.
struct SceneLimits {
  std::size_t fileBytes = 8 * 1024 * 1024;       // size of each file read
  std::size_t jsonDepth = 100;                   // arrays and objects nested in one file
  std::size_t objectDepth = 50;                  // levels of the expanded object tree
  std::size_t objects = 50000;                   // objects of the expanded scene
  std::size_t expansions = 4096;                 // include and prefab entries expanded in all
  std::size_t expandedBytes = 64 * 1024 * 1024;  // their files' bytes, counted at each use
  std::size_t includeDepth = 32;                 // includes and prefabs opened inside one another
  std::size_t errors = 100;                      // error lines reported; the rest are counted
};

// Builds the scene in `file` (with its includes and prefabs) into `scene`, a new scene that is
// still being built. Every file read must lie inside `folder` (the scenes folder), `file`
// included; relative paths are taken from the working directory. On success returns true with
// the scene built but not started; on failure returns false with one line per error in
// `errors`, and the caller discards the scene.
bool loadSceneFile(const ComponentRegistry& registry, Scene& scene,
                   const std::filesystem::path& folder, const std::filesystem::path& file,
                   std::vector<std::string>& errors, const SceneLimits& limits = {});

}  // namespace vel
