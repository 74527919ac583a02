// The scene loader. Three passes: expand the file with its includes and prefabs into one tree
// (scene_nodes.h), build the objects and write every plain field, then resolve the references
// once every object exists. Every pass keeps going after an error so that one load reports all
// of them; any error discards the scene before a single hook could run.
#include "engine/scene_files/scene_loader.h"

#include <deque>
#include <exception>
#include <map>
#include <utility>

#include "engine/engine.h"
#include "engine/scene_files/scene_nodes.h"
#include "engine/scene_files/scene_values.h"

namespace vel {

namespace fs = std::filesystem;
using namespace scene_files;

namespace {

// Takes one of the keys that set an object's tag, layer, flag or transform; false for others.
bool takeObjectKey(ObjectNode& node, const std::string& key, const SourcedValue& v) {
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

std::string inQuotes(std::string_view s) {
  return "\"" + std::string(s) + "\"";
}

class Loader {
 public:
  Loader(Engine& engine, std::vector<std::string>& errors) : engine_(engine), errors_(errors) {}

  std::unique_ptr<Scene> load(const fs::path& file, const std::string& sceneName, int buildIndex);

 private:
  // A reference written as a path, resolved once every object exists.
  struct PendingRef {
    Component* component;
    const FieldInfo* field;
    std::size_t index;
    std::string path;
    ObjectNode* node;  // holds the component: the base of a relative path
    std::string file;
    std::string where;
    std::string requiredType;  // object references of a click binding: the target's class
  };

  void error(const std::string& file, const std::string& objectPath, const std::string& where,
             const std::string& what);
  static bool onlyKeys(const Json& j, std::initializer_list<std::string_view> keys,
                       std::string& unknown);

  const Json* openDocument(const fs::path& file, std::string& display);
  const Json* openReferenced(const Json& ref, const std::string& fromFile,
                             const std::string& objectPath, const char* what, fs::path& out);
  bool checkTop(const Json& doc, const std::string& display, const char* listKey, bool isArray);

  void expandList(const Json& list, const std::string& file, ObjectNode& parent);
  void expandEntry(const Json& entry, const std::string& file, ObjectNode& parent);
  std::unique_ptr<ObjectNode> parseObject(const Json& j, const std::string& file,
                                          const std::string& parentPath,
                                          const SourcedValue* nameOverride);
  void instantiate(const Json& entry, const std::string& file, ObjectNode& parent);
  void applyOverrides(const Json& overrides, const std::string& file, ObjectNode& root);

  void build(ObjectNode& node, Scene& scene, GameObject* parent);
  void buildComponent(ObjectNode& node, GameObject& obj, const ComponentNode& cn);
  void writeValue(Component& c, const FieldInfo& f, ObjectNode& node, const FieldEntry& fe,
                  const std::string& where);
  void writeElement(Component& c, const FieldInfo& f, std::size_t index, const Json& j,
                    ObjectNode& node, const std::string& file, const std::string& where);
  void bindClicks(Component& c, const ClassBinding& b, ObjectNode& node, const FieldEntry& fe);
  void resolveReferences();

  Engine& engine_;
  std::vector<std::string>& errors_;
  std::deque<Json> docs_;                      // stable addresses for the values' pointers
  std::map<std::string, const Json*> parsed_;  // canonical file -> document (nullptr: bad)
  std::vector<std::pair<std::string, std::string>> stack_;  // files being expanded: cycles
  ObjectNode root_;
  std::vector<PendingRef> pending_;
};

void Loader::error(const std::string& file, const std::string& objectPath, const std::string& where,
                   const std::string& what) {
  std::string line = file;
  for (const std::string* part : {&objectPath, &where, &what}) {
    if (part->empty()) continue;
    if (!line.empty()) line += ": ";
    line += *part;
  }
  errors_.push_back(std::move(line));
}

bool Loader::onlyKeys(const Json& j, std::initializer_list<std::string_view> keys,
                      std::string& unknown) {
  for (const auto& [key, value] : j.items()) {
    bool known = false;
    for (std::string_view k : keys) known = known || key == k;
    if (!known) {
      unknown = key;
      return false;
    }
  }
  return true;
}

std::string canonicalKey(const fs::path& p) {
  std::error_code ec;
  fs::path c = fs::weakly_canonical(p, ec);
  return (ec ? p.lexically_normal() : c).string();
}

// Reads a file once per load; a file that fails reports its error once.
const Json* Loader::openDocument(const fs::path& file, std::string& display) {
  display = file.lexically_normal().string();
  const std::string key = canonicalKey(file);
  if (auto it = parsed_.find(key); it != parsed_.end()) return it->second;
  Json doc;
  std::string why;
  const Json* result = nullptr;
  if (readJsonFile(file, doc, why)) {
    docs_.push_back(std::move(doc));
    result = &docs_.back();
  } else {
    error(display, "", "", why);
  }
  parsed_[key] = result;
  return result;
}

const Json* Loader::openReferenced(const Json& ref, const std::string& fromFile,
                                   const std::string& objectPath, const char* what, fs::path& out) {
  const std::string where = inQuotes(what);
  if (!ref.is_string() || ref.get_ref<const std::string&>().empty()) {
    error(fromFile, objectPath, where, "expected a file path, got " + describe(ref));
    return nullptr;
  }
  const fs::path rel(ref.get<std::string>());
  if (rel.is_absolute()) {
    error(fromFile, objectPath, where, "file " + describe(ref) + " must be relative to this file");
    return nullptr;
  }
  out = (fs::path(fromFile).parent_path() / rel).lexically_normal();
  std::error_code ec;
  if (!fs::is_regular_file(out, ec)) {
    error(fromFile, objectPath, where,
          std::string(what) + " file " + describe(ref) + " not found (" + out.string() + ")");
    return nullptr;
  }
  const std::string key = canonicalKey(out);
  for (const auto& [open, shown] : stack_) {
    if (open != key) continue;
    std::string chain;
    for (const auto& entry : stack_) chain += entry.second + " -> ";
    error(fromFile, objectPath, where,
          std::string(what) + " cycle: " + chain + out.lexically_normal().string());
    return nullptr;
  }
  std::string display;
  return openDocument(out, display);
}

bool Loader::checkTop(const Json& doc, const std::string& display, const char* listKey,
                      bool isArray) {
  std::string unknown;
  if (!doc.is_object() || !doc.contains(listKey) ||
      (isArray ? !doc[listKey].is_array() : !doc[listKey].is_object())) {
    error(display, "", "",
          std::string("expected an object with ") + inQuotes(listKey) +
              (isArray ? " (an array of objects)" : " (the root object)"));
    return false;
  }
  if (!onlyKeys(doc, {listKey}, unknown))
    error(display, "", "", "unknown key " + inQuotes(unknown));
  return true;
}

void Loader::expandList(const Json& list, const std::string& file, ObjectNode& parent) {
  for (const Json& entry : list) expandEntry(entry, file, parent);
}

void Loader::expandEntry(const Json& entry, const std::string& file, ObjectNode& parent) {
  const std::string listName = parent.isSceneRoot ? "objects" : "children";
  if (!entry.is_object()) {
    error(file, parent.path, "",
          "an entry of " + inQuotes(listName) + " is " + describe(entry) + ", not an object");
    return;
  }
  std::string unknown;
  if (entry.contains("include")) {
    if (!onlyKeys(entry, {"include"}, unknown))
      error(file, parent.path, "\"include\"", "unknown key " + inQuotes(unknown));
    fs::path included;
    const Json* doc = openReferenced(entry["include"], file, parent.path, "include", included);
    const std::string shown = included.string();
    if (doc == nullptr || !checkTop(*doc, shown, "objects", true)) return;
    stack_.emplace_back(canonicalKey(included), shown);
    expandList((*doc)["objects"], shown, parent);
    stack_.pop_back();
  } else if (entry.contains("prefab")) {
    instantiate(entry, file, parent);
  } else if (auto node = parseObject(entry, file, parent.path, nullptr)) {
    parent.children.push_back(std::move(node));
  }
}

std::unique_ptr<ObjectNode> Loader::parseObject(const Json& j, const std::string& file,
                                                const std::string& parentPath,
                                                const SourcedValue* nameOverride) {
  auto node = std::make_unique<ObjectNode>();
  node->file = file;
  SourcedValue name{j.contains("name") ? &j["name"] : nullptr, file};
  if (nameOverride != nullptr && nameOverride->value != nullptr) name = *nameOverride;
  const std::string here = parentPath.empty() ? "/" : parentPath;
  if (name.value == nullptr) {
    error(file, here, "", "an object has no \"name\"");
    node->name = "(unnamed)";
  } else if (!name.value->is_string()) {
    error(name.file, here, "\"name\"", "expected a string, got " + describe(*name.value));
    node->name = "(unnamed)";
  } else {
    node->name = name.value->get<std::string>();
    if (node->name.find('/') != std::string::npos)
      error(name.file, here, "\"name\"", inQuotes(node->name) + " must not contain \"/\"");
  }
  node->path = parentPath + "/" + node->name;

  std::string unknown;
  for (const auto& [key, value] : j.items()) {
    if (key == "name" || key == "components" || key == "children") continue;
    if (!takeObjectKey(*node, key, SourcedValue{&value, file}))
      error(file, node->path, "", "unknown key " + inQuotes(key));
  }

  if (j.contains("components")) {
    const Json& list = j["components"];
    if (!list.is_array()) {
      error(file, node->path, "\"components\"", "expected an array, got " + describe(list));
    } else {
      for (const Json& c : list) {
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
          error(file, node->path, "\"components\"",
                "each component must be an object with a \"type\" string, got " + describe(c));
          continue;
        }
        ComponentNode cn;
        cn.type = c["type"].get<std::string>();
        cn.file = file;
        for (const auto& [key, value] : c.items())
          if (key != "type") cn.fields.push_back({key, {&value, file}});
        node->components.push_back(std::move(cn));
      }
    }
  }
  if (j.contains("children")) {
    const Json& list = j["children"];
    if (list.is_array())
      expandList(list, file, *node);
    else
      error(file, node->path, "\"children\"", "expected an array, got " + describe(list));
  }
  return node;
}

void Loader::instantiate(const Json& entry, const std::string& file, ObjectNode& parent) {
  const std::string& here = parent.path;
  std::string unknown;
  if (!onlyKeys(entry,
                {"prefab", "name", "position", "rotation", "scale", "active", "tag", "layer",
                 "overrides", "children"},
                unknown))
    error(file, here, "\"prefab\"", "unknown key " + inQuotes(unknown));
  fs::path prefabFile;
  const Json* doc = openReferenced(entry["prefab"], file, here, "prefab", prefabFile);
  const std::string shown = prefabFile.string();
  if (doc == nullptr || !checkTop(*doc, shown, "object", false)) return;

  SourcedValue name{entry.contains("name") ? &entry["name"] : nullptr, file};
  stack_.emplace_back(canonicalKey(prefabFile), shown);
  auto node = parseObject((*doc)["object"], shown, parent.path, &name);
  stack_.pop_back();

  for (const auto& [key, value] : entry.items()) {
    takeObjectKey(*node, key, SourcedValue{&value, file});
  }
  if (entry.contains("overrides")) applyOverrides(entry["overrides"], file, *node);
  if (entry.contains("children")) {
    const Json& list = entry["children"];
    if (list.is_array())
      expandList(list, file, *node);
    else
      error(file, node->path, "\"children\"", "expected an array, got " + describe(list));
  }
  parent.children.push_back(std::move(node));
}

// "TypeName" overrides a component of the prefab's root; "Child/Sub:TypeName" one of a
// descendant. The first component of that type on the object takes the fields.
void Loader::applyOverrides(const Json& overrides, const std::string& file, ObjectNode& root) {
  if (!overrides.is_object()) {
    error(file, root.path, "\"overrides\"", "expected an object, got " + describe(overrides));
    return;
  }
  for (const auto& [key, fields] : overrides.items()) {
    const std::string where = "overrides " + inQuotes(key);
    const std::size_t colon = key.rfind(':');
    const std::string sub = colon == std::string::npos ? "" : key.substr(0, colon);
    const std::string type = colon == std::string::npos ? key : key.substr(colon + 1);
    ObjectNode* target = &root;
    if (!sub.empty()) {
      std::string why;
      target = walkPath(&root, sub, sub, why);
      if (target == nullptr) {
        error(file, root.path, where, why + " in the prefab");
        continue;
      }
    }
    if (!fields.is_object()) {
      error(file, root.path, where, "expected an object of fields, got " + describe(fields));
      continue;
    }
    ComponentNode* comp = nullptr;
    for (auto& cn : target->components)
      if (cn.type == type && comp == nullptr) comp = &cn;
    if (comp == nullptr) {
      error(file, root.path, where,
            "the prefab's object " + inQuotes(sub.empty() ? "." : sub) + " has no " + type +
                " component");
      continue;
    }
    for (const auto& [field, value] : fields.items()) comp->set(field, {&value, file});
  }
}

void Loader::build(ObjectNode& node, Scene& scene, GameObject* parent) {
  GameObject& obj = scene.create(node.name, parent);
  node.object = &obj;
  std::string why;
  if (const Json* v = node.tag.value) {
    if (v->is_string())
      obj.setTag(v->get<std::string>());
    else
      error(node.tag.file, node.path, "\"tag\"", "expected a string, got " + describe(*v));
  }
  if (const Json* v = node.layer.value) {
    std::int32_t layer = 0;
    // Layers index the cameras' 32 culling distances.
    if (!toInt(*v, layer, why))
      error(node.layer.file, node.path, "\"layer\"", why);
    else if (layer < 0 || layer > 31)
      error(node.layer.file, node.path, "\"layer\"", describe(*v) + " is not a layer (0 to 31)");
    else
      obj.setLayer(layer);
  }
  if (const Json* v = node.active.value) {
    if (v->is_boolean())
      obj.setActive(v->get<bool>());
    else
      error(node.active.file, node.path, "\"active\"",
            "expected true or false, got " + describe(*v));
  }
  Vec3 vec;
  if (node.position.value) {
    if (toVec3(*node.position.value, vec, why))
      obj.setLocalPosition(vec);
    else
      error(node.position.file, node.path, "\"position\"", why);
  }
  if (node.rotation.value) {
    if (toVec3(*node.rotation.value, vec, why))
      obj.setLocalRotation(Quat::fromEuler(vec));
    else
      error(node.rotation.file, node.path, "\"rotation\"", why);
  }
  if (node.scale.value) {
    if (toVec3(*node.scale.value, vec, why))
      obj.setLocalScale(vec);
    else
      error(node.scale.file, node.path, "\"scale\"", why);
  }
  for (const ComponentNode& cn : node.components) buildComponent(node, obj, cn);
  for (auto& child : node.children) build(*child, scene, &obj);
}

// A component whose table has the four parallel click arrays accepts the "onClick" shorthand.
bool hasClickArrays(const ClassBinding& b) {
  const FieldInfo* t = b.field("targets");
  if (t == nullptr || !t->isArray || t->kind != ValueKind::Object) return false;
  for (const char* name : {"components", "operations", "arguments"}) {
    const FieldInfo* f = b.field(name);
    if (f == nullptr || !f->isArray || f->kind != ValueKind::String) return false;
  }
  return true;
}

void Loader::buildComponent(ObjectNode& node, GameObject& obj, const ComponentNode& cn) {
  const ClassBinding* b = engine_.registry().find(cn.type);
  if (b == nullptr) {
    error(cn.file, node.path, "", "unknown component type " + inQuotes(cn.type));
    return;
  }
  if (!b->create) {
    error(cn.file, node.path, "", "component type " + inQuotes(cn.type) + " cannot be created");
    return;
  }
  Component& c = obj.add(b->create());
  const bool clicks = hasClickArrays(*b);
  bool hasArrays = false;
  for (const FieldEntry& fe : cn.fields)
    for (const char* name : {"targets", "components", "operations", "arguments"})
      hasArrays = hasArrays || fe.key == name;

  for (const FieldEntry& fe : cn.fields) {
    const std::string where = cn.type + "." + fe.key;
    if (fe.key == "onClick" && clicks) {
      if (hasArrays)
        error(fe.value.file, node.path, where,
              "give either \"onClick\" or the arrays targets, components, operations and "
              "arguments, not both");
      else
        bindClicks(c, *b, node, fe);
      continue;
    }
    const FieldInfo* f = b->field(fe.key);  // also finds the pseudo-field "enabled"
    if (f == nullptr) {
      error(fe.value.file, node.path, where, "unknown field of " + cn.type);
      continue;
    }
    writeValue(c, *f, node, fe, where);
  }
}

void Loader::writeValue(Component& c, const FieldInfo& f, ObjectNode& node, const FieldEntry& fe,
                        const std::string& where) {
  const Json& j = *fe.value.value;
  if (!f.isArray) {
    writeElement(c, f, 0, j, node, fe.value.file, where);
    return;
  }
  if (!j.is_array()) {
    error(fe.value.file, node.path, where, "expected an array, got " + describe(j));
    return;
  }
  if (!resizeField(c, f, j.size())) {
    error(fe.value.file, node.path, where,
          "the array cannot take " + std::to_string(j.size()) + " entries");
    return;
  }
  for (std::size_t i = 0; i < j.size(); ++i)
    writeElement(c, f, i, j[i], node, fe.value.file, where + "[" + std::to_string(i) + "]");
}

void Loader::writeElement(Component& c, const FieldInfo& f, std::size_t index, const Json& j,
                          ObjectNode& node, const std::string& file, const std::string& where) {
  if (f.kind == ValueKind::Object || f.kind == ValueKind::ComponentRef) {
    if (j.is_null()) {
      const Value none = f.kind == ValueKind::Object ? Value(static_cast<GameObject*>(nullptr))
                                                     : Value(static_cast<Component*>(nullptr));
      if (!writeField(c, f, index, none))
        error(file, node.path, where, "cannot clear the reference");
    } else if (j.is_string()) {
      pending_.push_back({&c, &f, index, j.get<std::string>(), &node, file, where, ""});
    } else {
      error(file, node.path, where, "expected a path string or null, got " + describe(j));
    }
    return;
  }
  Value v;
  std::string why;
  if (!toValue(j, f, v, why)) {
    error(file, node.path, where, why);
    return;
  }
  if (f.refuse && !(why = f.refuse(v)).empty()) {
    error(file, node.path, where, why);
    return;
  }
  if (!writeField(c, f, index, v)) error(file, node.path, where, "the value cannot be stored");
}

// "onClick": [{"target", "component", "operation", "argument"}] fills the parallel arrays.
void Loader::bindClicks(Component& c, const ClassBinding& b, ObjectNode& node,
                        const FieldEntry& fe) {
  const Json& list = *fe.value.value;
  const std::string& file = fe.value.file;
  const std::string base = b.typeName + ".onClick";
  if (!list.is_array()) {
    error(file, node.path, base, "expected an array, got " + describe(list));
    return;
  }
  const FieldInfo* targets = b.field("targets");
  const FieldInfo* components = b.field("components");
  const FieldInfo* operations = b.field("operations");
  const FieldInfo* arguments = b.field("arguments");
  for (const FieldInfo* f : {targets, components, operations, arguments})
    resizeField(c, *f, list.size());

  for (std::size_t i = 0; i < list.size(); ++i) {
    const Json& e = list[i];
    const std::string where = base + "[" + std::to_string(i) + "]";
    std::string unknown;
    if (!e.is_object()) {
      error(file, node.path, where, "expected an object, got " + describe(e));
      continue;
    }
    if (!onlyKeys(e, {"target", "component", "operation", "argument"}, unknown))
      error(file, node.path, where, "unknown key " + inQuotes(unknown));
    if (!e.contains("target") || !e["target"].is_string() || !e.contains("component") ||
        !e["component"].is_string() || !e.contains("operation") || !e["operation"].is_string()) {
      error(file, node.path, where,
            "needs \"target\" (a path), \"component\" and \"operation\" (strings)");
      continue;
    }
    const std::string type = e["component"].get<std::string>();
    const std::string opName = e["operation"].get<std::string>();
    const ClassBinding* targetType = engine_.registry().find(type);
    if (targetType == nullptr) {
      error(file, node.path, where, "unknown component type " + inQuotes(type));
      continue;
    }
    const OperationInfo* op = targetType->operation(opName);
    if (op == nullptr) {
      error(file, node.path, where, type + " has no operation " + inQuotes(opName));
      continue;
    }
    std::string argument, why;
    if (!clickArgument(e.contains("argument") ? &e["argument"] : nullptr, *op, argument, why)) {
      error(file, node.path, where + ".argument", why);
      continue;
    }
    writeField(c, *components, i, Value(type));
    writeField(c, *operations, i, Value(opName));
    writeField(c, *arguments, i, Value(argument));
    pending_.push_back(
        {&c, targets, i, e["target"].get<std::string>(), &node, file, where + ".target", type});
  }
}

void Loader::resolveReferences() {
  for (const PendingRef& p : pending_) {
    std::string why;
    const ObjectNode* target = resolvePath(root_, *p.node, p.path, why);
    if (target == nullptr || target->object == nullptr) {
      error(p.file, p.node->path, p.where, why);
      continue;
    }
    GameObject* obj = target->object;
    const std::string whose = "object " + inQuotes(target->path) + " has no ";
    if (p.field->kind == ValueKind::Object) {
      if (!p.requiredType.empty()) {
        bool found = false;
        for (const auto& comp : obj->components())
          found = found || comp->classBinding().typeName == p.requiredType;
        if (!found) {
          error(p.file, p.node->path, p.where, whose + p.requiredType + " component");
          continue;
        }
      }
      if (!writeField(*p.component, *p.field, p.index, Value(obj)))
        error(p.file, p.node->path, p.where, "the reference cannot be stored");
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
      error(p.file, p.node->path, p.where, whose + type);
    }
  }
}

std::unique_ptr<Scene> Loader::load(const fs::path& file, const std::string& sceneName,
                                    int buildIndex) {
  const std::size_t before = errors_.size();
  std::string display;
  const Json* doc = openDocument(file, display);
  if (doc == nullptr || !checkTop(*doc, display, "objects", true)) return nullptr;

  root_.isSceneRoot = true;
  stack_.emplace_back(canonicalKey(file), display);
  expandList((*doc)["objects"], display, root_);
  stack_.pop_back();
  linkTree(root_);

  std::unique_ptr<Scene> scene = engine_.newScene(sceneName);
  for (auto& node : root_.children) build(*node, *scene, nullptr);
  resolveReferences();
  if (errors_.size() != before) return nullptr;
  scene->buildIndex = buildIndex;
  return scene;
}

}  // namespace

std::unique_ptr<Scene> loadSceneFile(Engine& engine, const std::filesystem::path& file,
                                     const std::string& sceneName, int buildIndex,
                                     std::vector<std::string>& errors) {
  try {
    Loader loader(engine, errors);
    return loader.load(file, sceneName, buildIndex);
  } catch (const std::exception& e) {
    // The checks above should leave nothing to throw; a slip still must not escape a load.
    errors.push_back(file.lexically_normal().string() + ": cannot load the scene: " + e.what());
    return nullptr;
  }
}

}  // namespace vel
