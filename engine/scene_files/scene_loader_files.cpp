// The scene loader's first pass, reading (loader.h): files read once each and kept inside the
// scenes folder, includes expanded in place with cycles and depth refused, and every object
// with its components turned into a node of the tree.
#include <string_view>

#include "engine/scene_files/loader.h"

namespace vel::scene_files {

namespace fs = std::filesystem;

namespace {

// Paths in messages are cut too, since a file can name any path.
constexpr std::size_t kPathShown = 200;

// Whether `p` lies inside the folder `root` (both canonical).
bool inside(const fs::path& p, const fs::path& root) {
  auto r = root.begin();
  auto i = p.begin();
  for (; r != root.end(); ++r, ++i) {
    if (r->empty()) continue;  // a trailing separator
    if (i == p.end() || *i != *r) return false;
  }
  return true;
}

}  // namespace

bool Loader::takeObjectKey(ObjectNode& node, std::string_view key, const SourcedValue& v) {
  if (key == "tag")
    node.tag = v;
  else if (key == "layer")
    node.layer = v;
  else if (key == "active")
    node.active = v;
  else if (key == "position")
    node.position = v;
  else if (key == "rotation")
    node.rotation = v;
  else if (key == "scale")
    node.scale = v;
  else
    return false;
  return true;
}

// Reads a file once per load (nullptr: there is no such file); a file that fails reports its
// error once. Every file must lie inside the scenes folder, also through a link.
const Loader::Document* Loader::openDocument(const fs::path& file, const std::string* fromFile,
                                             const ObjectNode* at, std::string_view what) {
  // Most references name a file already seen the same way: skip the file system for them.
  auto [seen, first] = byPath_.try_emplace(file.native());
  if (!first) return seen->second;
  std::error_code ec;
  if (!fs::exists(file, ec)) {
    byPath_.erase(seen);
    return nullptr;
  }
  fs::path canonical = fs::weakly_canonical(file, ec);
  if (ec) canonical = fs::absolute(file, ec).lexically_normal();
  auto [it, fresh] = parsed_.try_emplace(canonical.string());
  Document& doc = it->second;
  seen->second = &doc;
  if (!fresh) return &doc;
  doc.shown = intern(file.lexically_normal().string());
  if (!inside(canonical, folder_)) {
    const std::string whose = what.empty() ? "the scene file" : std::string(what) + " file";
    error(fromFile != nullptr ? fromFile : doc.shown, at, "",
          whose + " " + inQuotes(*doc.shown, kPathShown) + " is outside the scenes folder " +
              inQuotes(folder_.string(), kPathShown));
    return &doc;
  }
  std::string text, why;
  if (!readFile(file, limits_.fileBytes, text, why) ||
      (doc.root = parseJson(text, limits_.jsonDepth, arena_, why)) == nullptr)
    error(doc.shown, nullptr, "", why);
  return &doc;
}

const Loader::Document* Loader::openReferenced(const Json& ref, const std::string* fromFile,
                                               const ObjectNode& at, const char* what) {
  const std::string where = std::string("\"") + what + "\"";
  if (!ref.isString() || ref.str().empty()) {
    error(fromFile, &at, where, "expected a file path, got " + describe(ref));
    return nullptr;
  }
  const fs::path rel(ref.str());
  if (rel.is_absolute()) {
    error(fromFile, &at, where, "file " + describe(ref) + " must be relative to this file");
    return nullptr;
  }
  if (++expansions_ > limits_.expansions) {
    limit(fromFile, "more than " + std::to_string(limits_.expansions) +
                        " includes and prefabs in the scene (the limit)");
    return nullptr;
  }
  const fs::path file = (fs::path(*fromFile).parent_path() / rel).lexically_normal();
  const Document* doc = openDocument(file, fromFile, &at, what);
  if (doc == nullptr)
    error(fromFile, &at, where,
          std::string(what) + " file " + describe(ref) + " not found (" +
              inQuotes(file.string(), kPathShown) + ")");
  return doc;
}

bool Loader::checkTop(const Document& doc, const char* listKey, bool isArray) {
  if (doc.root == nullptr) return false;
  const Json& top = *doc.root;
  const Json* list = top.find(listKey);
  if (list == nullptr || (isArray ? !list->isArray() : !list->isObject())) {
    error(doc.shown, nullptr, "",
          std::string("expected an object with \"") + listKey + "\"" +
              (isArray ? " (an array of objects)" : " (the root object)"));
    return false;
  }
  for (std::size_t i = 0; i < top.size(); ++i)
    if (top.key(i) != listKey) error(doc.shown, nullptr, "", "unknown key " + inQuotes(top.key(i)));
  return true;
}

// Opens an include or prefab inside the ones being expanded: refuses cycles and chains past
// the limit.
bool Loader::enter(const Document& doc, const std::string* fromFile, const ObjectNode& at,
                   const char* what) {
  for (const Document* open : open_) {
    if (open != &doc) continue;
    std::string chain;
    for (const Document* entry : open_) chain += *entry->shown + " -> ";
    error(fromFile, &at, std::string("\"") + what + "\"",
          std::string(what) + " cycle: " + chain + *doc.shown);
    return false;
  }
  if (open_.size() >= limits_.includeDepth)
    return limit(doc.shown, "includes and prefabs nested deeper than " +
                                std::to_string(limits_.includeDepth) + " files (the limit)");
  open_.push_back(&doc);
  return true;
}

void Loader::expandList(const Json& list, const std::string* file, ObjectNode& parent) {
  for (const Json& entry : list.items()) {
    if (stopped_) return;
    expandEntry(entry, file, parent);
  }
}

void Loader::expandEntry(const Json& entry, const std::string* file, ObjectNode& parent) {
  if (!entry.isObject()) {
    error(file, &parent, "",
          std::string("an entry of \"") + (parent.isSceneRoot ? "objects" : "children") + "\" is " +
              describe(entry) + ", not an object");
    return;
  }
  if (const Json* include = entry.find("include")) {
    for (std::size_t i = 0; i < entry.size(); ++i)
      if (entry.key(i) != "include")
        error(file, &parent, "\"include\"", "unknown key " + inQuotes(entry.key(i)));
    const Document* doc = openReferenced(*include, file, parent, "include");
    if (doc == nullptr || !checkTop(*doc, "objects", true) || !enter(*doc, file, parent, "include"))
      return;
    expandList(*doc->root->find("objects"), doc->shown, parent);
    open_.pop_back();
  } else if (entry.has("prefab")) {
    instantiate(entry, file, parent);
  } else if (ObjectNode* node = parseObject(entry, file, parent, nullptr)) {
    parent.children.push_back(node);
  }
}

ObjectNode* Loader::newNode(const std::string* file, ObjectNode& parent) {
  if (parent.depth + 1 > limits_.objectDepth) {
    limit(file, "objects nested deeper than " + std::to_string(limits_.objectDepth) +
                    " levels (the limit)");
    return nullptr;
  }
  if (nodes_.size() >= limits_.objects) {
    limit(file,
          "more than " + std::to_string(limits_.objects) + " objects in the scene (the limit)");
    return nullptr;
  }
  ObjectNode& node = nodes_.emplace_back();
  node.file = file;
  node.parent = &parent;
  node.depth = parent.depth + 1;
  return &node;
}

// Builds the node of an object (not yet linked into its parent's children).
ObjectNode* Loader::parseObject(const Json& j, const std::string* file, ObjectNode& parent,
                                const SourcedValue* nameOverride) {
  ObjectNode* node = newNode(file, parent);
  if (node == nullptr) return nullptr;
  SourcedValue name{j.find("name"), file};
  if (nameOverride != nullptr && nameOverride->value != nullptr) name = *nameOverride;
  if (name.value == nullptr) {
    error(file, &parent, "", "an object has no \"name\"");
    node->name = "(unnamed)";
  } else if (!name.value->isString()) {
    error(name.file, &parent, "\"name\"", "expected a string, got " + describe(*name.value));
    node->name = "(unnamed)";
  } else {
    node->name = name.value->str();
    if (node->name.find('/') != std::string_view::npos)
      error(name.file, &parent, "\"name\"", inQuotes(node->name) + " must not contain \"/\"");
  }

  const Json* components = nullptr;
  const Json* children = nullptr;
  for (std::size_t i = 0; i < j.size(); ++i) {
    const std::string_view key = j.key(i);
    if (key == "name") continue;
    if (key == "components")
      components = &j[i];
    else if (key == "children")
      children = &j[i];
    else if (!takeObjectKey(*node, key, SourcedValue{&j[i], file}))
      error(file, node, "", "unknown key " + inQuotes(key));
  }
  if (components != nullptr) parseComponents(*components, file, *node);
  if (children != nullptr) {
    if (children->isArray())
      expandList(*children, file, *node);
    else
      error(file, node, "\"children\"", "expected an array, got " + describe(*children));
  }
  return node;
}

void Loader::parseComponents(const Json& list, const std::string* file, ObjectNode& node) {
  if (!list.isArray()) {
    error(file, &node, "\"components\"", "expected an array, got " + describe(list));
    return;
  }
  node.components.reserve(list.size());
  for (const Json& c : list.items()) {
    const Json* type = c.find("type");
    if (type == nullptr || !type->isString()) {
      error(file, &node, "\"components\"",
            "each component must be an object with a \"type\" string, got " + describe(c));
      continue;
    }
    ComponentNode& cn = node.components.emplace_back();
    cn.type = type->str();
    cn.file = file;
    cn.fields.reserve(c.size() - 1);
    for (std::size_t i = 0; i < c.size(); ++i)
      if (c.key(i) != "type") cn.fields.push_back({c.key(i), {&c[i], file}, {}, {}, nullptr});
  }
}

}  // namespace vel::scene_files
