// Scene paths over the loader's tree: "/A/B" from the scene root, ".", "./A" and "../A" from the
// object that holds the reference. A step through siblings that share a name is an error, since
// the designer cannot know which one the path means.
#include <string>

#include "engine/scene_files/scene_nodes.h"

namespace vel::scene_files {

void ComponentNode::set(std::string key, SourcedValue value) {
  for (auto& f : fields) {
    if (f.key == key) {
      f.value = std::move(value);
      return;
    }
  }
  fields.push_back({std::move(key), std::move(value)});
}

void linkTree(ObjectNode& node) {
  for (auto& child : node.children) {
    child->parent = &node;
    child->path = node.path + "/" + child->name;
    linkTree(*child);
  }
}

ObjectNode* walkPath(ObjectNode* from, std::string_view path, std::string_view shownPath,
                     std::string& why) {
  ObjectNode* cur = from;
  auto notFound = [&] {
    why = "no object at path \"" + std::string(shownPath) + "\"";
    return nullptr;
  };
  std::size_t pos = 0;
  while (pos <= path.size()) {
    std::size_t slash = path.find('/', pos);
    if (slash == std::string_view::npos) slash = path.size();
    std::string_view step = path.substr(pos, slash - pos);
    pos = slash + 1;
    if (step.empty()) {
      why = "empty name in path \"" + std::string(shownPath) + "\"";
      return nullptr;
    }
    if (step == ".") continue;
    if (step == "..") {
      if (cur->parent == nullptr) return notFound();
      cur = cur->parent;
      continue;
    }
    ObjectNode* match = nullptr;
    int count = 0;
    for (auto& child : cur->children) {
      if (child->name == step) {
        if (match == nullptr) match = child.get();
        ++count;
      }
    }
    if (count == 0) return notFound();
    if (count > 1) {
      why = "path \"" + std::string(shownPath) + "\" is ambiguous: " + std::to_string(count) +
            " objects named \"" + std::string(step) + "\" under " +
            (cur->isSceneRoot ? std::string("the scene root") : "\"" + cur->path + "\"");
      return nullptr;
    }
    cur = match;
  }
  if (cur->isSceneRoot) return notFound();
  return cur;
}

ObjectNode* resolvePath(ObjectNode& sceneRoot, ObjectNode& base, std::string_view path,
                        std::string& why) {
  if (path.empty()) {
    why = "empty path (write null for no reference)";
    return nullptr;
  }
  if (path.front() == '/') return walkPath(&sceneRoot, path.substr(1), path, why);
  if (path == "." || path == ".." || path.starts_with("./") || path.starts_with("../"))
    return walkPath(&base, path, path, why);
  why = "path \"" + std::string(path) + "\" must start with \"/\", \"./\" or \"../\"";
  return nullptr;
}

}  // namespace vel::scene_files
