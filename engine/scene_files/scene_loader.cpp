// The scene loader. Four passes: expand the file with its includes and prefabs into one tree
// (scene_nodes.h), expand the shorthands (click bindings) into plain fields, build the objects
// and write every plain field, then resolve the references once every object exists. Every
// pass keeps going after an error so that one load reports all of them; any error discards the
// scene before a single hook could run. A limit that is passed stops the expansion at once.
#include "engine/scene_files/scene_loader.h"

#include <deque>
#include <exception>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/engine.h"
#include "engine/registry.h"
#include "engine/scene_files/scene_nodes.h"
#include "engine/scene_files/scene_values.h"

namespace vel {

namespace fs = std::filesystem;
using namespace scene_files;

namespace {

// Takes one of the keys that set an object's tag, layer, flag or transform; false for others.
bool takeObjectKey(ObjectNode& node, std::string_view key, const SourcedValue& v) {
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

class Loader {
 public:
  Loader(const ComponentRegistry& registry, const fs::path& folder,
         std::vector<std::string>& errors, const SceneLimits& limits)
      : registry_(registry), errors_(errors), limits_(limits), firstError_(errors.size()) {
    std::error_code ec;
    folder_ = fs::weakly_canonical(folder.empty() ? fs::path(".") : folder, ec);
    if (ec) folder_ = fs::absolute(folder, ec).lexically_normal();
  }

  bool load(Scene& scene, const fs::path& file);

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
  };

  void error(const std::string* file, const ObjectNode* node, std::string_view where,
             const std::string& what);
  std::string fieldWhere(const ComponentNode& cn, const FieldEntry& fe, std::size_t index) const;
  bool failed() const { return errors_.size() != firstError_ || dropped_ > 0; }
  bool limit(const std::string* file, const std::string& what);
  const std::string* intern(std::string s);

  const Document* openDocument(const fs::path& file, const std::string* fromFile,
                               const ObjectNode* at, std::string_view what);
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
  void instantiate(const Json& entry, const std::string* file, ObjectNode& parent);
  void applyOverrides(const Json& overrides, const std::string* file, ObjectNode& root);

  void expandShorthands();
  void expandClicks(ObjectNode& node, ComponentNode& cn, std::size_t at);

  void build(ObjectNode& node, Scene& scene, GameObject* parent);
  void buildComponent(ObjectNode& node, GameObject& obj, const ComponentNode& cn);
  void writeValue(Component& c, const FieldInfo& f, ObjectNode& node, const ComponentNode& cn,
                  const FieldEntry& fe);
  void writeElement(Component& c, const FieldInfo& f, std::size_t index, const Json& j,
                    ObjectNode& node, const ComponentNode& cn, const FieldEntry& fe);
  void resolveReferences();

  const ComponentRegistry& registry_;
  std::vector<std::string>& errors_;
  const SceneLimits& limits_;
  const std::size_t firstError_;
  std::size_t dropped_ = 0;  // errors past the limit, counted only
  bool stopped_ = false;     // a limit was passed: expand nothing more
  fs::path folder_;

  JsonArena arena_;                                    // every parsed value and made-up one
  std::deque<std::string> strings_;                    // file names shown in messages
  std::unordered_map<std::string, Document> parsed_;   // canonical file -> document
  std::unordered_map<std::string, Document*> byPath_;  // file as named -> document
  std::vector<const Document*> open_;                  // files being expanded, outermost first
  std::deque<ObjectNode> nodes_;                       // the tree, in creation order
  ObjectNode root_;
  std::size_t expansions_ = 0;
  std::vector<PendingRef> pending_;
};

void Loader::error(const std::string* file, const ObjectNode* node, std::string_view where,
                   const std::string& what) {
  if (errors_.size() - firstError_ >= limits_.errors) {
    ++dropped_;
    return;
  }
  std::string line = file != nullptr ? *file : std::string();
  const std::string path = node != nullptr ? pathOf(*node) : std::string();
  for (std::string_view part : {std::string_view(path), where, std::string_view(what)}) {
    if (part.empty()) continue;
    if (!line.empty()) line += ": ";
    line += part;
  }
  errors_.push_back(std::move(line));
}

// "Probe.speed", "Probe.weights[1]", "Button.onClick[0].target": built only for a message.
std::string Loader::fieldWhere(const ComponentNode& cn, const FieldEntry& fe,
                               std::size_t index) const {
  std::string where(cn.type);
  where += '.';
  where += fe.shownAs.empty() ? fe.key : fe.shownAs;
  if (index != std::string::npos) {
    where += "[" + std::to_string(index) + "]";
    where += fe.elementSuffix;
  }
  return where;
}

bool Loader::limit(const std::string* file, const std::string& what) {
  error(file, nullptr, "", what);
  stopped_ = true;
  return false;
}

const std::string* Loader::intern(std::string s) {
  strings_.push_back(std::move(s));
  return &strings_.back();
}

// Reads a file once per load (nullptr: there is no such file); a file that fails reports its
// error once. Every file must lie
// inside the scenes folder, also through a link.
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

void Loader::instantiate(const Json& entry, const std::string* file, ObjectNode& parent) {
  static constexpr std::string_view kKeys[] = {"prefab",    "name",    "position", "rotation",
                                               "scale",     "active",  "tag",      "layer",
                                               "overrides", "children"};
  for (std::size_t i = 0; i < entry.size(); ++i) {
    bool known = false;
    for (std::string_view k : kKeys) known = known || entry.key(i) == k;
    if (!known) error(file, &parent, "\"prefab\"", "unknown key " + inQuotes(entry.key(i)));
  }
  const Document* doc = openReferenced(*entry.find("prefab"), file, parent, "prefab");
  if (doc == nullptr || !checkTop(*doc, "object", false) || !enter(*doc, file, parent, "prefab"))
    return;
  const SourcedValue name{entry.find("name"), file};
  ObjectNode* node = parseObject(*doc->root->find("object"), doc->shown, parent, &name);
  open_.pop_back();
  if (node == nullptr) return;

  for (std::size_t i = 0; i < entry.size(); ++i)
    takeObjectKey(*node, entry.key(i), SourcedValue{&entry[i], file});
  if (const Json* overrides = entry.find("overrides")) applyOverrides(*overrides, file, *node);
  if (const Json* children = entry.find("children")) {
    if (children->isArray())
      expandList(*children, file, *node);
    else
      error(file, node, "\"children\"", "expected an array, got " + describe(*children));
  }
  parent.children.push_back(node);
}

// "TypeName" overrides a component of the prefab's root; "Child/Sub:TypeName" one of a
// descendant. The first component of that type on the object takes the fields.
void Loader::applyOverrides(const Json& overrides, const std::string* file, ObjectNode& root) {
  if (!overrides.isObject()) {
    error(file, &root, "\"overrides\"", "expected an object, got " + describe(overrides));
    return;
  }
  for (std::size_t k = 0; k < overrides.size(); ++k) {
    const std::string_view key = overrides.key(k);
    const Json& fields = overrides[k];
    const std::string where = "overrides " + inQuotes(key);
    const std::size_t colon = key.rfind(':');
    const std::string_view sub = colon == std::string_view::npos ? "" : key.substr(0, colon);
    const std::string_view type = colon == std::string_view::npos ? key : key.substr(colon + 1);
    ObjectNode* target = &root;
    if (!sub.empty()) {
      std::string why;
      target = walkPath(&root, sub, sub, why);
      if (target == nullptr) {
        error(file, &root, where, why + " in the prefab");
        continue;
      }
    }
    if (!fields.isObject()) {
      error(file, &root, where, "expected an object of fields, got " + describe(fields));
      continue;
    }
    ComponentNode* comp = nullptr;
    for (auto& cn : target->components)
      if (cn.type == type && comp == nullptr) comp = &cn;
    if (comp == nullptr) {
      error(file, &root, where,
            "the prefab's object " + inQuotes(sub.empty() ? "." : sub) + " has no " +
                std::string(type) + " component");
      continue;
    }
    const std::size_t own = comp->fields.size();
    comp->fields.reserve(own + fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i)
      comp->set(fields.key(i), {&fields[i], file}, own);
  }
}

// ---- shorthands ----------------------------------------------------------------------------

// Keys that stand for several plain fields, expanded before any field is written: a
// Button's "onClick" list fills its four parallel arrays.
struct Shorthand {
  std::string_view type, key;
  void (Loader::*expand)(ObjectNode&, ComponentNode&, std::size_t);
};

void Loader::expandShorthands() {
  static const Shorthand kShorthands[] = {{"Button", "onClick", &Loader::expandClicks}};
  for (ObjectNode& node : nodes_)
    for (ComponentNode& cn : node.components)
      for (const Shorthand& s : kShorthands) {
        if (cn.type != s.type) continue;
        for (std::size_t i = 0; i < cn.fields.size(); ++i)
          if (cn.fields[i].key == s.key) {
            (this->*s.expand)(node, cn, i);
            break;
          }
      }
}

// "onClick": [{"target", "component", "operation", "argument"}] becomes the arrays targets,
// components, operations and arguments, each binding checked against the registry here.
void Loader::expandClicks(ObjectNode& node, ComponentNode& cn, std::size_t at) {
  const FieldEntry entry = cn.fields[at];
  cn.fields.erase(cn.fields.begin() + static_cast<std::ptrdiff_t>(at));
  const Json& list = *entry.value.value;
  const std::string* file = entry.value.file;
  const std::string base = std::string(cn.type) + ".onClick";
  for (const char* name : {"targets", "components", "operations", "arguments"}) {
    if (cn.find(name) != nullptr) {
      error(file, &node, base,
            "give either \"onClick\" or the arrays targets, components, operations and "
            "arguments, not both");
      return;
    }
  }
  if (!list.isArray()) {
    error(file, &node, base, "expected an array, got " + describe(list));
    return;
  }
  std::vector<Json> targets, components, operations, arguments, types;
  for (std::size_t i = 0; i < list.size(); ++i) {
    // A binding in error keeps its place, so later ones keep their indexes.
    targets.push_back(Json{});
    components.push_back(arena_.string(""));
    operations.push_back(arena_.string(""));
    arguments.push_back(arena_.string(""));
    types.push_back(arena_.string(""));
    const Json& e = list[i];
    const std::string where = base + "[" + std::to_string(i) + "]";
    if (!e.isObject()) {
      error(file, &node, where, "expected an object, got " + describe(e));
      continue;
    }
    for (std::size_t k = 0; k < e.size(); ++k) {
      const std::string_view key = e.key(k);
      if (key != "target" && key != "component" && key != "operation" && key != "argument")
        error(file, &node, where, "unknown key " + inQuotes(key));
    }
    const Json* target = e.find("target");
    const Json* type = e.find("component");
    const Json* operation = e.find("operation");
    if (target == nullptr || !target->isString() || type == nullptr || !type->isString() ||
        operation == nullptr || !operation->isString()) {
      error(file, &node, where,
            "needs \"target\" (a path), \"component\" and \"operation\" (strings)");
      continue;
    }
    const ClassBinding* targetType = registry_.find(type->str());
    if (targetType == nullptr) {
      error(file, &node, where, "unknown component type " + inQuotes(type->str()));
      continue;
    }
    const OperationInfo* op = targetType->operation(operation->str());
    if (op == nullptr) {
      error(file, &node, where,
            std::string(type->str()) + " has no operation " + inQuotes(operation->str()));
      continue;
    }
    std::string argument, why;
    if (!clickArgument(e.find("argument"), *op, argument, why)) {
      error(file, &node, where + ".argument", why);
      continue;
    }
    targets.back() = *target;
    components.back() = *type;
    operations.back() = *operation;
    arguments.back() = arena_.string(argument);
    types.back() = *type;
  }
  auto add = [&](std::string_view key, const std::vector<Json>& items, std::string_view suffix,
                 const Json* required) {
    Json* value = arena_.values(1);
    *value = arena_.array(items);
    cn.fields.push_back({key, {value, file}, "onClick", suffix, required});
  };
  Json* required = arena_.values(1);
  *required = arena_.array(types);
  add("targets", targets, ".target", required);
  add("components", components, "", nullptr);
  add("operations", operations, "", nullptr);
  add("arguments", arguments, "", nullptr);
}

// ---- building ------------------------------------------------------------------------------

void Loader::build(ObjectNode& node, Scene& scene, GameObject* parent) {
  GameObject& obj = scene.create(node.name, parent);
  node.object = &obj;
  std::string why;
  if (const Json* v = node.tag.value) {
    if (v->isString())
      obj.setTag(std::string(v->str()));
    else
      error(node.tag.file, &node, "\"tag\"", "expected a string, got " + describe(*v));
  }
  if (const Json* v = node.layer.value) {
    std::int32_t layer = 0;
    // Layers index the cameras' 32 culling distances.
    if (!toInt(*v, layer, why))
      error(node.layer.file, &node, "\"layer\"", why);
    else if (layer < 0 || layer > 31)
      error(node.layer.file, &node, "\"layer\"", describe(*v) + " is not a layer (0 to 31)");
    else
      obj.setLayer(layer);
  }
  if (const Json* v = node.active.value) {
    if (v->isBool())
      obj.setActive(v->boolean());
    else
      error(node.active.file, &node, "\"active\"", "expected true or false, got " + describe(*v));
  }
  Vec3 vec;
  if (node.position.value) {
    if (toVec3(*node.position.value, vec, why))
      obj.setLocalPosition(vec);
    else
      error(node.position.file, &node, "\"position\"", why);
  }
  if (node.rotation.value) {
    if (toVec3(*node.rotation.value, vec, why))
      obj.setLocalRotation(Quat::fromEuler(vec));
    else
      error(node.rotation.file, &node, "\"rotation\"", why);
  }
  if (node.scale.value) {
    if (toVec3(*node.scale.value, vec, why))
      obj.setLocalScale(vec);
    else
      error(node.scale.file, &node, "\"scale\"", why);
  }
  for (const ComponentNode& cn : node.components) buildComponent(node, obj, cn);
  for (ObjectNode* child : node.children) build(*child, scene, &obj);
}

void Loader::buildComponent(ObjectNode& node, GameObject& obj, const ComponentNode& cn) {
  const ClassBinding* b = registry_.find(cn.type);
  if (b == nullptr) {
    error(cn.file, &node, "", "unknown component type " + inQuotes(cn.type));
    return;
  }
  if (!b->create) {
    error(cn.file, &node, "", "component type " + inQuotes(cn.type) + " cannot be created");
    return;
  }
  Component& c = obj.add(b->create());
  for (const FieldEntry& fe : cn.fields) {
    const FieldInfo* f = b->field(fe.key);  // also finds the pseudo-field "enabled"
    if (f == nullptr) {
      error(fe.value.file, &node, fieldWhere(cn, fe, std::string::npos),
            "unknown field of " + std::string(cn.type));
      continue;
    }
    writeValue(c, *f, node, cn, fe);
  }
}

void Loader::writeValue(Component& c, const FieldInfo& f, ObjectNode& node, const ComponentNode& cn,
                        const FieldEntry& fe) {
  const Json& j = *fe.value.value;
  if (!f.isArray) {
    writeElement(c, f, std::string::npos, j, node, cn, fe);
    return;
  }
  if (!j.isArray()) {
    error(fe.value.file, &node, fieldWhere(cn, fe, std::string::npos),
          "expected an array, got " + describe(j));
    return;
  }
  if (!resizeField(c, f, j.size())) {
    error(fe.value.file, &node, fieldWhere(cn, fe, std::string::npos),
          "the array cannot take " + std::to_string(j.size()) + " entries");
    return;
  }
  for (std::size_t i = 0; i < j.size(); ++i) writeElement(c, f, i, j[i], node, cn, fe);
}

// `index` is npos for a scalar field.
void Loader::writeElement(Component& c, const FieldInfo& f, std::size_t index, const Json& j,
                          ObjectNode& node, const ComponentNode& cn, const FieldEntry& fe) {
  const std::string* file = fe.value.file;
  const std::size_t slot = index == std::string::npos ? 0 : index;
  if (f.kind == ValueKind::Object || f.kind == ValueKind::ComponentRef) {
    if (j.isNull()) {
      const Value none = f.kind == ValueKind::Object ? Value(static_cast<GameObject*>(nullptr))
                                                     : Value(static_cast<Component*>(nullptr));
      if (!writeField(c, f, slot, none))
        error(file, &node, fieldWhere(cn, fe, index), "cannot clear the reference");
    } else if (j.isString()) {
      std::string_view required;
      if (fe.requiredTypes != nullptr && slot < fe.requiredTypes->size())
        required = (*fe.requiredTypes)[slot].str();
      pending_.push_back({&c, &f, slot, j.str(), &node, &cn, &fe, required});
    } else {
      error(file, &node, fieldWhere(cn, fe, index),
            "expected a path string or null, got " + describe(j));
    }
    return;
  }
  Value v;
  std::string why;
  if (!toValue(j, f, v, why)) {
    error(file, &node, fieldWhere(cn, fe, index), why);
    return;
  }
  if (f.refuse && !(why = f.refuse(v)).empty()) {
    error(file, &node, fieldWhere(cn, fe, index), why);
    return;
  }
  if (!writeField(c, f, slot, v))
    error(file, &node, fieldWhere(cn, fe, index), "the value cannot be stored");
}

void Loader::resolveReferences() {
  for (const PendingRef& p : pending_) {
    const std::string* file = p.entry->value.file;
    const std::size_t index = p.field->isArray ? p.index : std::string::npos;
    std::string why;
    const ObjectNode* target = resolvePath(root_, *p.node, p.path, why);
    if (target == nullptr || target->object == nullptr) {
      error(file, p.node, fieldWhere(*p.owner, *p.entry, index), why);
      continue;
    }
    GameObject* obj = target->object;
    const std::string whose = "object " + inQuotes(pathOf(*target)) + " has no ";
    if (p.field->kind == ValueKind::Object) {
      if (!p.requiredType.empty()) {
        bool found = false;
        for (const auto& comp : obj->components())
          found = found || comp->classBinding().typeName == p.requiredType;
        if (!found) {
          error(file, p.node, fieldWhere(*p.owner, *p.entry, index),
                whose + std::string(p.requiredType) + " component");
          continue;
        }
      }
      if (!writeField(*p.component, *p.field, p.index, Value(obj)))
        error(file, p.node, fieldWhere(*p.owner, *p.entry, index),
              "the reference cannot be stored");
      continue;
    }
    // A component reference takes the first component of the object that has the field's type.
    bool stored = false;
    for (const auto& comp : obj->components()) {
      if (writeField(*p.component, *p.field, p.index, Value(comp.get()))) {
        stored = true;
        break;
      }
    }
    if (!stored) {
      const std::string type = p.field->refTypeName.empty() ? "component of the field's type"
                                                            : p.field->refTypeName + " component";
      error(file, p.node, fieldWhere(*p.owner, *p.entry, index), whose + type);
    }
  }
}

bool Loader::load(Scene& scene, const fs::path& file) {
  const Document* doc = openDocument(file, nullptr, nullptr, "");
  if (doc == nullptr) {
    errors_.push_back(file.lexically_normal().string() + ": file not found");
    return false;
  }
  if (!checkTop(*doc, "objects", true)) return false;

  root_.isSceneRoot = true;
  open_.push_back(doc);
  expandList(*doc->root->find("objects"), doc->shown, root_);
  open_.pop_back();
  if (!stopped_) {
    expandShorthands();
    for (ObjectNode* node : root_.children) build(*node, scene, nullptr);
    resolveReferences();
  }
  if (dropped_ > 0)
    errors_.push_back(*doc->shown + ": " + std::to_string(dropped_) + " more errors not shown");
  return !failed();
}

}  // namespace

bool loadSceneFile(const ComponentRegistry& registry, Scene& scene,
                   const std::filesystem::path& folder, const std::filesystem::path& file,
                   std::vector<std::string>& errors, const SceneLimits& limits) {
  try {
    Loader loader(registry, folder, errors, limits);
    return loader.load(scene, file);
  } catch (const std::exception& e) {
    // The checks above should leave nothing to throw; a slip still must not escape a load.
    errors.push_back(file.lexically_normal().string() + ": cannot load the scene: " + e.what());
    return false;
  }
}

}  // namespace vel
