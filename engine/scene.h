// A scene: the objects it owns, its roots in order, and its components by class. Scene graph
// operations live beside it: scene_graph.cpp (objects, components, paths), scene_copy.cpp and
// scene_destroy.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/object.h"

namespace vel {

class Collider;

// What changed of a scene's colliders since the physics world last looked; it empties the
// lists each step. Each object and collider is listed at most once.
struct ColliderNotes {
  std::vector<std::uint32_t> moved;  // objects with tracked colliders whose world pose changed,
                                     // by their place in the physics world's list
  std::vector<Collider*> changed;    // colliders whose shape, trigger flag or live state changed
};

// A loaded scene: owns every object; roots in order.
class Scene {
 public:
  std::string name;
  int buildIndex = -1;
  std::vector<GameObject*> roots;

  // Creates an object under `parent` (nullptr: root). While the scene is being built no hook
  // runs; afterwards a created object that is active gets its hooks as a newly shown one.
  GameObject& create(std::string_view name, GameObject* parent);
  // Every object, in creation order; removed (destroyed) ones may linger here a while.
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  // Every component of exactly this class (shown or hidden, not destroyed), in creation order.
  const std::vector<Component*>& componentsOf(const ClassBinding& type) const;
  // Every class that has had a component in this scene, with its components as above.
  const std::unordered_map<const ClassBinding*, std::vector<Component*>>& componentsByClass()
      const {
    return byType_;
  }
  GameObject* findPath(std::string_view path) const;
  // Calls `fn` for every object depth first, parents before children, in child order.
  void forEachObject(const std::function<void(GameObject&)>& fn) const;
  bool building = true;
  ColliderNotes colliderNotes;

 private:
  friend struct EngineAccess;
  friend class Engine;
  // Takes the removed objects out of `objects_` once they are many (so removing is amortised
  // O(1)); they stay allocated until the scene unloads, in case code still holds one.
  void compactRemoved(std::size_t justRemoved);
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<std::unique_ptr<GameObject>> removed_;
  std::size_t removedInObjects_ = 0;
  mutable std::unordered_map<const ClassBinding*, std::vector<Component*>> byType_;
};

// Asks for the object created `distance` objects after `o` in the scene's memory, which is
// handed out in creation order: a scene built in scene order (as loading and copying build
// one) has there what a walk over it reaches soon. A hint only, which reads nothing; where
// objects are not kept in creation order (sanitised builds) it does nothing.
void prefetchObjectAhead(const GameObject& o, std::size_t distance);
// Asks for every cache line of an object at `at` (its flags, pose, children and components);
// a hint only, so `at` may be past the end of what was handed out.
inline void prefetchObjectLines(const void* at) {
  const char* const p = static_cast<const char*>(at);
  for (std::size_t line = 0; line < sizeof(GameObject); line += 64) __builtin_prefetch(p + line);
}

// Whether `o` is `root` or lies under it (false for null).
inline bool isSelfOrDescendant(const GameObject* o, const GameObject& root) {
  for (; o != nullptr; o = o->parent())
    if (o == &root) return true;
  return false;
}

// Appends the objects of `root`'s subtree, depth first, parents before children; with
// `shownOnly`, skipping hidden and destroyed subtrees.
void collectSubtree(GameObject& root, std::vector<GameObject*>& out, bool shownOnly);

// A subtree's objects (as collectSubtree gives them), appended to a reused stack and taken off
// again when done, so that destroying allocates nothing once the stack has grown (showing and
// hiding walk with HookWalks, engine/hook_walks.h). A walk started by a hook meanwhile stacks above
// and is gone before this one goes on.
class SubtreeWalk {
 public:
  SubtreeWalk(std::vector<GameObject*>& stack, GameObject& root, bool shownOnly)
      : stack_(stack), base_(stack.size()) {
    collectSubtree(root, stack, shownOnly);
    end_ = stack.size();
  }
  // The same with a collector of one's own, called with the stack to append to.
  template <class Collect>
  SubtreeWalk(std::vector<GameObject*>& stack, Collect&& collect)
      : stack_(stack), base_(stack.size()) {
    collect(stack);
    end_ = stack.size();
  }
  SubtreeWalk(const SubtreeWalk&) = delete;
  SubtreeWalk& operator=(const SubtreeWalk&) = delete;
  ~SubtreeWalk() { stack_.resize(base_); }
  std::size_t size() const { return end_ - base_; }
  GameObject* operator[](std::size_t i) const { return stack_[base_ + i]; }

 private:
  std::vector<GameObject*>& stack_;
  std::size_t base_, end_;
};

}  // namespace vel
