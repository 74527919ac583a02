// The scene loader's class, private to this folder (scene_loader.h is the interface). Four
// passes: expand the file with its includes and prefabs into one tree (scene_nodes.h), expand
// the shorthands (click bindings) into plain fields, build the objects and write every plain
// field, then resolve the references once every object exists. Every pass keeps going after an
// error so that one load reports all of them; any error discards the scene before a single hook
// could run. A limit that is passed stops the expansion at once.
//
// Its member functions are spread by pass: scene_loader.cpp (the run and its error lines),
// scene_loader_files.cpp (reading files, includes and objects), scene_loader_prefabs.cpp,
// scene_loader_shorthands.cpp, scene_loader_fields.cpp (building objects, writing fields) and
// scene_loader_references.cpp.
#pragma once

#include <cstddef>
#include <deque>
#include <filesystem>
#include <memory_resource>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/scene_files/scene_json.h"
#include "engine/scene_files/scene_loader.h"
#include "engine/scene_files/scene_nodes.h"

namespace vel {

class Component;
class GameObject;
struct FieldInfo;

namespace scene_files {

class Loader {
 public:
  Loader(const ComponentRegistry& registry, const std::filesystem::path& folder,
         std::vector<std::string>& errors, const SceneLimits& limits);

  bool load(Scene& scene, const std::filesystem::path& file);

 private:
  // A reference written as a path, resolved once every object exists.
  struct PendingRef {
    Component* component;
    const FieldInfo* field;
    std::size_t index;
    std::string_view path;
    ObjectNode* node;  // holds the component: the base of a relative path
    const ComponentNode* owner;
    const FieldEntry* entry;
    std::string_view requiredType;  // click targets: the class the target must carry
  };
  struct Document {
    const Json* root = nullptr;  // nullptr: the file failed, and said so once
    const std::string* shown = nullptr;
    std::size_t bytes = 0;  // the file's size, counted at each expansion
  };

  // Error lines (scene_loader.cpp).
  void error(const std::string* file, const ObjectNode* node, std::string_view where,
             const std::string& what);
  std::string fieldWhere(const ComponentNode& cn, const FieldEntry& fe, std::size_t index) const;
  bool failed() const { return errors_.size() != firstError_ || dropped_ > 0; }
  bool limit(const std::string* file, const std::string& what);
  const std::string* intern(std::string s);

  // Reading files, includes and objects into the tree (scene_loader_files.cpp).
  // `normal`: `file` is lexically normal already.
  const Document* openDocument(const std::string& file, bool normal, const std::string* fromFile,
                               const ObjectNode* at, std::string_view what);
  bool canonicalFile(const std::string& file, std::string& out);
  const Document* openReferenced(const Json& ref, const std::string* fromFile, const ObjectNode& at,
                                 const char* what);
  bool checkTop(const Document& doc, const char* listKey, bool isArray);
  bool enter(const Document& doc, const std::string* fromFile, const ObjectNode& at,
             const char* what);
  void expandList(const Json& list, const std::string* file, ObjectNode& parent);
  void expandEntry(const Json& entry, const std::string* file, ObjectNode& parent);
  ObjectNode* newNode(const std::string* file, ObjectNode& parent);
  ObjectNode* parseObject(const Json& j, const std::string* file, ObjectNode& parent,
                          const SourcedValue* nameOverride);
  void parseComponents(const Json& list, const std::string* file, ObjectNode& node);
  // Takes one of the keys that set an object's tag, layer, flag or transform; false for others.
  static bool takeObjectKey(ObjectNode& node, std::string_view key, const SourcedValue& v);

  // Prefabs (scene_loader_prefabs.cpp).
  void instantiate(const Json& entry, const std::string* file, ObjectNode& parent);
  void applyOverrides(const Json& overrides, const std::string* file, ObjectNode& root);

  // Shorthands (scene_loader_shorthands.cpp).
  void expandShorthands();
  void expandClicks(ObjectNode& node, ComponentNode& cn, std::size_t at);

  // Objects and their fields (scene_loader_fields.cpp).
  void prepare(Scene& scene);
  void build(ObjectNode& node, Scene& scene, GameObject* parent);
  void buildComponent(ObjectNode& node, GameObject& obj, const ComponentNode& cn);
  void writeValue(Component& c, const FieldInfo& f, ObjectNode& node, const ComponentNode& cn,
                  const FieldEntry& fe);
  void writeElement(Component& c, const FieldInfo& f, std::size_t index, const Json& j,
                    ObjectNode& node, const ComponentNode& cn, const FieldEntry& fe);

  // References (scene_loader_references.cpp).
  void resolveReferences();

  const ComponentRegistry& registry_;
  std::vector<std::string>& errors_;
  const SceneLimits& limits_;
  const std::size_t firstError_;
  std::size_t dropped_ = 0;  // errors past the limit, counted only
  bool stopped_ = false;     // a limit was passed: expand nothing more
  std::filesystem::path folder_;
  std::string folderText_;  // folder_ without a trailing "/", for comparing paths

  JsonArena arena_;  // every parsed value and made-up one
  // The tree's nodes and lists; declared before them, so that it outlives them.
  std::pmr::monotonic_buffer_resource tree_{64 * 1024};
  std::deque<std::string> strings_;                             // file names shown in messages
  std::unordered_map<std::string, Document> parsed_;            // canonical file -> document
  std::unordered_map<std::string, Document*> byPath_;           // file as named -> document
  std::unordered_map<std::string, std::string> canonicalDirs_;  // "" when it has none
  std::vector<const Document*> open_;          // files being expanded, outermost first
  std::pmr::deque<ObjectNode> nodes_{&tree_};  // the tree, in creation order
  ObjectNode root_{&tree_};
  std::size_t expansions_ = 0;
  std::size_t expandedBytes_ = 0;  // bytes of the includes and prefabs expanded so far
  std::vector<PendingRef> pending_;
};

}  // namespace scene_files
}  // namespace vel
