// The scene loader's third pass, binding fields (loader.h): each node becomes a scene object
// with its tag, layer, flag and transform, and each component's fields are checked and written
// through the registry's bindings. References are only noted here, for the last pass.
#include <unordered_map>

#include "engine/engine.h"
#include "engine/engine_access.h"
#include "engine/registry.h"
#include "engine/scene_files/loader.h"
#include "engine/scene_files/scene_values.h"

namespace vel::scene_files {

// Finds each component's class and makes room in the scene's lists for what the tree holds, so
// that each of them grows once.
void Loader::prepare(Scene& scene) {
  // Room is added to what the scene already holds, as the lists need not be empty.
  EngineAccess::objects(scene).reserve(scene.objects().size() + nodes_.size());
  scene.roots.reserve(scene.roots.size() + root_.children.size());
  // Most types are named many times: each is looked up in the registry once.
  std::pmr::unordered_map<std::string_view, const ClassBinding*> classes(&tree_);
  // Counts how many components of each class the whole tree holds: two objects with three of one
  // class each give 6. Unknown types have no binding and are left out.
  std::pmr::unordered_map<const ClassBinding*, std::size_t> counts(&tree_);
  for (ObjectNode& node : nodes_) {
    for (ComponentNode& cn : node.components) {
      // A failed lookup is remembered as null too, so an unknown type is also searched for once.
      // It is not reported here but in buildComponent, at each object that uses it.
      auto [known, fresh] = classes.try_emplace(cn.type, nullptr);
      if (fresh) known->second = registry_.find(cn.type);
      cn.binding = known->second;
      if (cn.binding != nullptr) ++counts[cn.binding];
    }
  }
  auto& byType = EngineAccess::byType(scene);
  // This is an upper bound, as some classes may already have a list in the scene.
  byType.reserve(byType.size() + counts.size());
  for (const auto& [binding, n] : counts) {
    auto& list = byType[binding];
    list.reserve(list.size() + n);
  }
}

// Creates the object before its components and children, so a child always has a live parent to
// attach to. A wrong value is reported and skipped, and the walk goes on to find further errors.
// The recursion is no deeper than the object depth limit, which newNode enforced while reading.
void Loader::build(ObjectNode& node, Scene& scene, GameObject* parent) {
  GameObject& obj = scene.create(node.name, parent);
  // Ties the node to its object, so that code holding only the node can reach what was built from
  // it.
  node.object = &obj;
  EngineAccess::children(obj).reserve(node.children.size());
  EngineAccess::components(obj).reserve(node.components.size());
  std::string why;
  // A null pointer means the key was not given, and the object then keeps the value it was created
  // with. Each value carries its own file, because it may come from another file than the object.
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
  // One vector serves all three conversions, so it may be read only after toVec3 has returned
  // true.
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

// Relies on prepare() having set the binding. A component that cannot be made is reported and left
// out, while the object's other components are still built.
void Loader::buildComponent(ObjectNode& node, GameObject& obj, const ComponentNode& cn) {
  const ClassBinding* b = cn.binding;
  if (b == nullptr) {
    error(cn.file, &node, "", "unknown component type " + inQuotes(cn.type));
    return;
  }
  if (!b->create) {
    error(cn.file, &node, "", "component type " + inQuotes(cn.type) + " cannot be created");
    return;
  }
  // The reference is used for the writes below and its address may go into pending_, so the
  // component must stay in place until references are resolved.
  Component& c = obj.add(b->create());
  for (const FieldEntry& fe : cn.fields) {
    const FieldInfo* f = b->field(fe.key);  // also finds the pseudo-field "enabled"
    if (f == nullptr) {
      error(fe.value.file, &node, fieldWhere(cn, fe, std::string::npos),
            "unknown field of " + std::string(cn.type));
      // The remaining fields are still checked, so several misspelled names show up in one load.
      continue;
    }
    writeValue(c, *f, node, cn, fe);
  }
}

// Splits a field into single writes: a scalar is one write with index npos, an array one write for
// each entry.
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
  // The array gets its final size before any entry is written, so slots 0 to size - 1 exist. An
  // empty JSON array resizes to 0 and writes nothing more.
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
  // The slot is where the value goes and the index is what messages show. A scalar uses slot 0 but
  // keeps npos, so its place reads "Probe.speed" and not "Probe.speed[0]".
  const std::size_t slot = index == std::string::npos ? 0 : index;
  if (f.kind == ValueKind::Object || f.kind == ValueKind::ComponentRef) {
    // Null needs no lookup and is written at once, as a null pointer of the type that matches the
    // field's kind.
    if (j.isNull()) {
      const Value none = f.kind == ValueKind::Object ? Value(static_cast<GameObject*>(nullptr))
                                                     : Value(static_cast<Component*>(nullptr));
      if (!writeField(c, f, slot, none))
        error(file, &node, fieldWhere(cn, fe, index), "cannot clear the reference");
    } else if (j.isString()) {
      // Stays empty when the field has no list of required types or the list is shorter than this
      // slot.
      std::string_view required;
      if (fe.requiredTypes != nullptr && slot < fe.requiredTypes->size())
        required = (*fe.requiredTypes)[slot].str();
      // The path may name an object that is not built yet, so it waits for resolveReferences. The
      // entry holds the addresses of the component, node and field entry: the node's component and
      // field lists must not grow or move from here on.
      pending_.push_back({&c, &f, slot, j.str(), &node, &cn, &fe, required});
    } else {
      error(file, &node, fieldWhere(cn, fe, index),
            "expected a path string or null, got " + describe(j));
    }
    return;
  }
  // A field with a refuse check takes the longer way below, because that check needs a Value.
  if (f.kind == ValueKind::String && j.isString() && f.refuse == nullptr) {  // no copy between
    if (!writeString(c, f, slot, j.str()))
      error(file, &node, fieldWhere(cn, fe, index), "the value cannot be stored");
    return;
  }
  Value v;
  std::string why;
  if (!toValue(j, f, v, why)) {
    error(file, &node, fieldWhere(cn, fe, index), why);
    return;
  }
  // The check answers with the reason for refusing, or with an empty string to accept. It runs
  // before the write, so a refused value never reaches the component.
  if (f.refuse && !(why = f.refuse(v)).empty()) {
    error(file, &node, fieldWhere(cn, fe, index), why);
    return;
  }
  if (!writeField(c, f, slot, v))
    error(file, &node, fieldWhere(cn, fe, index), "the value cannot be stored");
}

}  // namespace vel::scene_files
