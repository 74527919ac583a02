// The running scene as the game sees it: look-ups, copies, destruction and scene loading.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/log.h"
#include "platform/object.h"

namespace vel {

namespace scene {

// Every component of exactly this class in the current scene (shown or hidden, not destroyed),
// in creation order.
const std::vector<Component*>& componentsOf(const ClassBinding& type);

// The single component of class T in the scene (the first created), or nullptr.
// T must declare its table with VEL_COMPONENT; the look-up costs O(1).
template <class T>
T* find() {
  const auto& all = componentsOf(T::bindings());
  return all.empty() ? nullptr : static_cast<T*>(all.front());
}

// Creates an empty active object under `parent` (nullptr: the scene root).
GameObject& create(std::string_view name, GameObject* parent = nullptr);

// Copies `original` and its subtree with every bound field; references that point inside the
// copied subtree are remapped into the copy. The copy goes under `parent` (nullptr: root) at
// the given world pose and keeps the original's active flags; its components run their hooks
// as for any newly shown object.
GameObject& copy(const GameObject& original, Vec3 position, Quat rotation,
                 GameObject* parent = nullptr);

// Marks the object and its subtree destroyed; they are removed at the end of the frame, with
// onDeactivate first. Their delayed calls and sequences are dropped.
void destroy(GameObject& object);

// Scene changes take effect at the end of the frame.
void load(std::string_view name);
void loadByIndex(int buildIndex);
void reload();  // the current scene again, by build index
const std::string& currentName();
int currentIndex();

// Resolves "/Root/Child" in the current scene; nullptr when it does not resolve.
GameObject* findPath(std::string_view path);

}  // namespace scene

// Child `path[0]` of `from`, then child `path[1]` of that, and so on. A missing step writes one
// warning naming the object and the path, and gives nullptr.
GameObject* childAt(GameObject* from, std::initializer_list<int> path);

// Null-tolerant show and hide for references that scene data may leave empty.
inline void show(GameObject* o) {
  if (o) o->setActive(true);
}
inline void hide(GameObject* o) {
  if (o) o->setActive(false);
}
template <class C>
inline void show(C* c) requires std::is_base_of_v<Component, C> {
  if (c) c->object().setActive(true);
}
template <class C>
inline void hide(C* c) requires std::is_base_of_v<Component, C> {
  if (c) c->object().setActive(false);
}

// The element `i` of an array that scene data fills, or nullptr (with a warning naming the
// array) when the index is out of range.
template <class P>
P* elementAt(std::vector<P*>& v, long i, std::string_view what) {
  if (i >= 0 && static_cast<std::size_t>(i) < v.size()) return v[static_cast<std::size_t>(i)];
  logWarning(std::string("index ") + std::to_string(i) + " out of range of " + std::string(what) +
             " (" + std::to_string(v.size()) + " entries)");
  return nullptr;
}

}  // namespace vel
