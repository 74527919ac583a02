// Copying a subtree: every object, component and bound field, with references that point
// inside the original remapped to the copy. Costs the size of the subtree.
#include <unordered_map>

#include "engine/engine.h"
#include "engine/engine_access.h"
#include "platform/log.h"

namespace vel {

namespace {

// Links each original to its copy. build() fills it and copyObject() reads it only once the whole
// subtree exists.
struct CopyMap {
  std::unordered_map<const GameObject*, GameObject*> objects;
  std::unordered_map<const Component*, Component*> components;
  std::vector<std::pair<const Component*, Component*>> pairs;  // in creation order

  // Swaps an object or component reference for its copy when the maps hold one. Null, a target
  // outside the subtree and plain values come back unchanged.
  Value remap(Value v) const {
    if (auto* o = std::get_if<GameObject*>(&v)) {
      auto it = objects.find(*o);
      if (it != objects.end()) return it->second;
    } else if (auto* c = std::get_if<Component*>(&v)) {
      auto it = components.find(*c);
      if (it != components.end()) return it->second;
    }
    return v;
  }
};

// Builds the copy of `from` under `under` (hidden, so no hook runs before every field is set).
GameObject& build(Scene& s, const GameObject& from, GameObject* under, CopyMap& map) {
  GameObject& to = s.create(from.name(), under);
  EngineAccess::activeFlag(to) = from.activeSelf();
  to.setTag(from.tag());
  to.setLayer(from.layer());
  to.setLocalPosition(from.localPosition());
  to.setLocalRotation(from.localRotation());
  to.setLocalScale(from.localScale());
  map.objects.emplace(&from, &to);
  for (const auto& c : from.components()) {
    const ClassBinding& b = c->classBinding();
    // A class without a factory is skipped with a warning and enters neither map, so its fields
    // are not copied either.
    if (!b.create) {
      logWarning(from.path() + ": " + b.typeName + " cannot be copied");
      continue;
    }
    auto made = b.create();
    EngineAccess::enabledFlag(*made) = c->enabled();
    EngineAccess::setOwner(*made, &to);
    EngineAccess::byType(s)[&b].push_back(made.get());
    map.components.emplace(c.get(), made.get());
    map.pairs.emplace_back(c.get(), made.get());
    // Moving the pointer hands over ownership but leaves the component where it is, so the raw
    // pointers stored above stay valid.
    EngineAccess::components(to).push_back(std::move(made));
  }
  // Destroyed children stay listed until the end-of-frame sweep, so they are filtered out here.
  for (GameObject* child : from.children())
    if (!child->destroyed()) build(s, *child, &to, map);
  return to;
}

}  // namespace

GameObject& Engine::copyObject(const GameObject& original, Vec3 pos, Quat rot, GameObject* parent) {
  CopyMap map;
  // Built without a parent: if `parent` lies inside the original, the recursion over its children
  // does not run into the copy.
  GameObject& root = build(*scene_, original, nullptr, map);
  EngineAccess::activeFlag(root) = false;
  // Fields need a second pass because one may refer to an object or component that build() creates
  // later, such as a first child pointing at its second.
  for (auto [from, to] : map.pairs) {
    Component& a = const_cast<Component&>(*from);
    for (const FieldInfo& f : a.classBinding().fields) {
      const std::size_t n = fieldSize(a, f);
      // The array takes the original's length first, so that elements 0 to n - 1 exist when they
      // are written.
      if (f.isArray) resizeField(*to, f, n);
      for (std::size_t k = 0; k < n; ++k) {
        Value v;
        if (readField(a, f, k, v)) writeField(*to, f, k, map.remap(std::move(v)));
      }
    }
  }
  if (parent) root.setParent(parent);
  root.setPosition(pos);
  root.setRotation(rot);
  // The root was switched off above, so the original's own flag is restored last, after fields,
  // parent and placement are set.
  root.setActive(original.activeSelf());
  return root;
}

}  // namespace vel
