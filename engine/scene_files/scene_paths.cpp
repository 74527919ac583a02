// Scene paths over the loader's tree: "/A/B" from the scene root, ".", "./A" and "../A" from the
// object that holds the reference. A step through siblings that share a name is an error, since
// the designer cannot know which one the path means.
#include <string>

#include "engine/scene_files/scene_nodes.h"

namespace vel::scene_files {

void ComponentNode::set(std::string_view key, SourcedValue value, std::size_t searched) {
  // An entry found here keeps its place in the list and its shown name; just the value and its
  // file change. The second bound covers a `searched` larger than the list.
  for (std::size_t i = 0; i < searched && i < fields.size(); ++i) {
    if (fields[i].key == key) {
      fields[i].value = value;
      return;
    }
  }
  fields.push_back({key, value, {}, {}, nullptr});
}

// Searches the whole list, appended entries included, and returns the first match. The pointer is
// good until the list next changes.
const FieldEntry* ComponentNode::find(std::string_view key) const {
  for (const auto& f : fields)
    if (f.key == key) return &f;
  return nullptr;
}

std::string pathOf(const ObjectNode& node) {
  if (node.isSceneRoot) return "/";
  std::vector<const ObjectNode*> chain;
  // Collected from the node upwards and then read backwards: Hand under Arm gives the chain Hand,
  // Arm and the path "/Arm/Hand". A null parent also ends the climb.
  for (const ObjectNode* n = &node; n != nullptr && !n->isSceneRoot; n = n->parent)
    chain.push_back(n);
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    path += '/';
    path += (*it)->name;
  }
  return path;
}

ObjectNode* walkPath(ObjectNode* from, std::string_view path, std::string_view shownPath,
                     std::string& why) {
  ObjectNode* cur = from;
  auto notFound = [&] {
    why = "no object at path " + inQuotes(shownPath);
    return nullptr;
  };
  std::size_t pos = 0;
  // The <= lets a trailing slash yield one more, empty step, which is refused: "A/" has size 2 and
  // pos is 2 after "A". For "A/B" pos ends at 4, past size 3, and the loop stops.
  while (pos <= path.size()) {
    std::size_t slash = path.find('/', pos);
    if (slash == std::string_view::npos) slash = path.size();
    std::string_view step = path.substr(pos, slash - pos);
    pos = slash + 1;
    if (step.empty()) {
      why = "empty name in path " + inQuotes(shownPath);
      return nullptr;
    }
    if (step == ".") continue;
    if (step == "..") {
      // The scene root has no parent, so climbing above it fails here.
      if (cur->parent == nullptr) return notFound();
      cur = cur->parent;
      continue;
    }
    ObjectNode* match = nullptr;
    int count = 0;
    // The loop goes on after a match because the count decides between a result and an ambiguity
    // error, and the message gives it.
    for (ObjectNode* child : cur->children) {
      if (child->name == step) {
        if (match == nullptr) match = child;
        ++count;
      }
    }
    if (count == 0) return notFound();
    if (count > 1) {
      why = "path " + inQuotes(shownPath) + " is ambiguous: " + std::to_string(count) +
            " objects named " + inQuotes(step) + " under " +
            (cur->isSceneRoot ? std::string("the scene root") : inQuotes(pathOf(*cur)));
      return nullptr;
    }
    cur = match;
  }
  // A path may pass through the scene root but not end there, as it is not an object: from "/A",
  // "../B" reaches "/B" while ".." fails.
  if (cur->isSceneRoot) return notFound();
  return cur;
}

ObjectNode* resolvePath(ObjectNode& sceneRoot, ObjectNode& base, std::string_view path,
                        std::string& why) {
  if (path.empty()) {
    why = "empty path (write null for no reference)";
    return nullptr;
  }
  // The leading slash is cut off, as it would read as an empty first step; messages still show the
  // path as written.
  if (path.front() == '/') return walkPath(&sceneRoot, path.substr(1), path, why);
  // Spelled out so that a bare name such as "Door", or one that merely begins with a dot, is
  // refused and not taken as relative.
  if (path == "." || path == ".." || path.starts_with("./") || path.starts_with("../"))
    return walkPath(&base, path, path, why);
  why = "path " + inQuotes(path) + " must start with \"/\", \"./\" or \"../\"";
  return nullptr;
}

}  // namespace vel::scene_files
