// The loader's intermediate tree: scene files with their includes, prefabs and shorthands
// expanded into one tree of objects, each value still in JSON and tagged with the file it was
// written in, so that every error can name its file and place. Names and values point into
// the parsed files; nothing here copies a string. The lists take their memory from the
// loader's one growing buffer, freed as a whole when the load ends.
#pragma once

#include <cstddef>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene_files/scene_json.h"

namespace vel {

class ClassBinding;
class GameObject;

namespace scene_files {

// A value as written, and where (an interned file name).
struct SourcedValue {
  const Json* value = nullptr;  // nullptr: not given
  const std::string* file = nullptr;
};

struct FieldEntry {
  std::string_view key;
  SourcedValue value;
  // Set by a shorthand's expansion (the click bindings): the name errors show for this field
  // ("onClick"), the text after an element's index (".target"), and for reference arrays the
  // class each element's target must carry (an array of type names).
  std::string_view shownAs;
  std::string_view elementSuffix;
  const Json* requiredTypes = nullptr;
};

struct ComponentNode {
  using allocator_type = std::pmr::polymorphic_allocator<>;
  explicit ComponentNode(const allocator_type& a) : fields(a) {}
  ComponentNode(ComponentNode&& o, const allocator_type& a)
      : type(o.type), file(o.file), binding(o.binding), fields(std::move(o.fields), a) {}

  std::string_view type;
  const std::string* file = nullptr;
  const ClassBinding* binding = nullptr;  // found before building: null when unknown
  std::pmr::vector<FieldEntry> fields;  // in file order; an override replaces the entry of its key

  // Replaces the value of `key` among the first `searched` entries (those written in the
  // prefab itself), or appends it; bounding the search keeps overrides linear.
  void set(std::string_view key, SourcedValue value, std::size_t searched);
  const FieldEntry* find(std::string_view key) const;
};

struct ObjectNode {
  using allocator_type = std::pmr::polymorphic_allocator<>;
  explicit ObjectNode(const allocator_type& a) : components(a), children(a) {}

  std::string_view name;
  const std::string* file = nullptr;
  SourcedValue tag, layer, active, position, rotation, scale;
  std::pmr::vector<ComponentNode> components;
  std::pmr::vector<ObjectNode*> children;

  ObjectNode* parent = nullptr;  // nullptr for the scene root
  GameObject* object = nullptr;  // the scene object built from this node
  std::size_t depth = 0;         // the scene root is 0, its objects 1
  bool isSceneRoot = false;
};

// The node's scene path ("/Root/Child"; "/" for the scene root), for messages.
std::string pathOf(const ObjectNode& node);

// Resolves a scene path ("/A/B", ".", "./A", "../A") from `base` in the tree under `sceneRoot`.
// Returns nullptr and sets `why` when it names no object or goes through siblings that share a
// name.
ObjectNode* resolvePath(ObjectNode& sceneRoot, ObjectNode& base, std::string_view path,
                        std::string& why);
// Walks the steps of `path` ("A/B", with "." and ".." allowed) from `from`; same failures as
// resolvePath. `shownPath` is the path as the messages show it.
ObjectNode* walkPath(ObjectNode* from, std::string_view path, std::string_view shownPath,
                     std::string& why);

}  // namespace scene_files
}  // namespace vel
