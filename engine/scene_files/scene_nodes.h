// The loader's intermediate tree: scene files with their includes and prefabs expanded into one
// tree of objects, each value still in JSON and tagged with the file it was written in, so that
// every error can name its file and place.
#pragma once

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

class GameObject;

namespace scene_files {

// Ordered, so that errors come in the order the file was written.
using Json = nlohmann::ordered_json;

// A value as written, and where.
struct SourcedValue {
  const Json* value = nullptr;  // nullptr: not given
  std::string file;
};

struct FieldEntry {
  std::string key;
  SourcedValue value;
};

struct ComponentNode {
  std::string type;
  std::string file;
  std::vector<FieldEntry> fields;  // in file order; an override replaces the entry of its key

  void set(std::string key, SourcedValue value);
};

struct ObjectNode {
  std::string name;
  std::string path;  // "/Root/Child" in the scene; empty for the scene root
  std::string file;
  SourcedValue tag, layer, active, position, rotation, scale;
  std::vector<ComponentNode> components;
  std::vector<std::unique_ptr<ObjectNode>> children;

  ObjectNode* parent = nullptr;  // set once the tree is complete
  GameObject* object = nullptr;  // the scene object built from this node
  bool isSceneRoot = false;
};

// Sets parent pointers and paths below `node` (whose own path must be set).
void linkTree(ObjectNode& node);

// Resolves a scene path ("/A/B", ".", "./A", "../A") from `base` in the tree under `sceneRoot`.
// Returns nullptr and sets `why` when it names no object or goes through siblings that share a
// name.
ObjectNode* resolvePath(ObjectNode& sceneRoot, ObjectNode& base, std::string_view path,
                        std::string& why);
// Walks the steps of `path` ("A/B", with "." and ".." allowed) from `from`; same failures as
// resolvePath. `shownPath` is the path as the messages show it.
ObjectNode* walkPath(ObjectNode* from, std::string_view path, std::string_view shownPath,
                     std::string& why);

// Reads and parses a JSON file. On failure returns false and sets `why` (for a syntax error,
// with its line and column).
bool readJsonFile(const std::filesystem::path& file, Json& out, std::string& why);
// Line and column (both from 1) of byte offset `offset` of `text`.
void lineColumn(std::string_view text, std::size_t offset, std::size_t& line, std::size_t& column);
// A short rendering of a value for messages: `"abc"`, `2.5`, `an array`, `an object`.
std::string describe(const Json& value);

}  // namespace scene_files
}  // namespace vel
