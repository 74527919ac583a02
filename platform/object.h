// Scene objects: a name, a tag, a layer, an own active flag, ordered children, a transform
// and components. An object is active in the hierarchy when it and all its ancestors are
// active. To show an object is to set its own flag true, to hide it is to set it false.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace vel {

class Scene;
struct EngineAccess;

// Aligned to a cache line, so that the hot part of the transform (below) is one line.
class alignas(64) GameObject {
 public:
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();
  // Objects and components come from the engine's scene memory, in creation order.
  static void* operator new(std::size_t size);
  static void operator delete(void* p) noexcept;

  const std::string& name() const { return name_; }
  void setName(std::string_view name) { name_ = name; }
  const std::string& tag() const { return tag_; }
  void setTag(std::string_view tag) { tag_ = tag; }
  bool hasTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void setLayer(int layer) { layer_ = layer; }

  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  // Showing runs onActivate for the enabled components that become active, in scene order;
  // hiding runs onDeactivate, stops the sequences of every object that leaves the hierarchy
  // and ends their trigger contacts without exit hooks.
  void setActive(bool active);

  GameObject* parent() const { return parent_; }
  GameObject& root();
  std::size_t childCount() const { return children_.size(); }
  // Child i counted from 0, or nullptr when there is no such child.
  GameObject* child(std::size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
  const std::vector<GameObject*>& children() const { return children_; }
  // Moves this object under `parent` (nullptr: the scene root), keeping its world pose.
  void setParent(GameObject* parent);
  // "/Root/Child/Grandchild".
  std::string path() const;
  bool destroyed() const { return destroyed_; }
  Scene& scene() const { return *scene_; }

  // Transform. Local values are relative to the parent; world values derive through it.
  Vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(Vec3 p);
  Quat localRotation() const { return localRotation_; }
  void setLocalRotation(Quat q);
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(Vec3 s) {
    localScale_ = s;
    transformChanged();
  }
  Vec3 position() const {
    if (poseDirty_) updatePose();
    return worldPosition_;
  }
  // Under a parent neither turned nor scaled, with both up to date (an agent moving its animal
  // every step): no parent-space round trip, written out here; every other case out of line.
  void setPosition(Vec3 world) {
    const GameObject* const p = parent_;
    if (p == nullptr || p->poseDirty_ || !p->plainPose_ || poseDirty_) return placeAt(world);
    const Vec3 pp = p->worldPosition_;
    localPosition_ = world - pp;
    worldPosition_ = pp + localPosition_;
    if (watched_ || colliderSlot_ < kPoseNoted || !childrenDirty_) movedInPlace();
  }
  Quat rotation() const {
    if (poseDirty_) updatePose();
    return worldRotation_;
  }
  void setRotation(Quat world);
  Vec3 lossyScale() const {
    if (poseDirty_) updatePose();
    return worldScale_;
  }
  Vec3 forward() const { return rotation().forward(); }

  // Watched poses: code that caches an object's world pose across frames (an animal its route
  // point) watches the object; any later change to the world pose of a watched object (its
  // own or an ancestor's) advances watchedPoseChanges(), so the cache holds while that count
  // does. Counted for all watched objects together: they rarely move.
  void watchPose() { watched_ = true; }
  static std::uint64_t watchedPoseChanges() { return watchedPoseChanges_; }
  // Turns the object so that its forward axis points at `target`, with the world's up as up.
  void lookAt(Vec3 target);

  // Components, in declaration order.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // The first component that is a T. A class marked final is found by its binding table,
  // which costs no type-name comparison.
  template <class T>
  T* get() const {
    if constexpr (std::is_final_v<T>) {
      const ClassBinding* const wanted = bindingOf<T>();
      for (const auto& c : components_)
        if (&c->classBinding() == wanted) return static_cast<T*>(c.get());
    } else {
      for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  // The first component of each of the given final classes (null where there is none), found
  // in one pass over the components.
  template <class... T>
  std::tuple<T*...> getEach() const {
    static_assert((std::is_final_v<T> && ...), "getEach finds final classes only");
    return findEach<T...>(std::index_sequence_for<T...>{});
  }
  // The first component whose class has this binding name.
  Component* get(std::string_view typeName) const;
  // Adds a component; it gets onActivate at once when the object is active in the hierarchy.
  Component& add(std::unique_ptr<Component> c);
  template <class T>
  T& add() {
    return static_cast<T&>(add(std::make_unique<T>()));
  }

 private:
  friend struct EngineAccess;
  explicit GameObject(Scene& scene) : scene_(&scene) {}

  template <class... T, std::size_t... I>
  std::tuple<T*...> findEach(std::index_sequence<I...>) const {
    std::tuple<T*...> found{};
    const ClassBinding* const wanted[] = {bindingOf<T>()...};
    for (const auto& c : components_) {
      const ClassBinding* const b = &c->classBinding();
      ((std::get<I>(found) == nullptr && b == wanted[I]
            ? void(std::get<I>(found) = static_cast<T*>(c.get()))
            : void()),
       ...);
    }
    return found;
  }
  template <class T>
  static const ClassBinding* bindingOf() {
    static const ClassBinding* const binding = &T::bindings();
    return binding;
  }

  // The first cache line holds what a moving object's frame reads and writes: its flags, the
  // cached world pose, its parent and its local position.
  mutable bool poseDirty_ = true;
  mutable bool childrenDirty_ = false;  // every child is known to be stale
  bool active_ = true;
  bool destroyed_ = false;
  mutable bool plainPose_ = true;  // world rotation identity and world scale 1 (when clean)
  bool watched_ = false;
  mutable Vec3 worldPosition_;
  mutable Quat worldRotation_;
  // Where the physics world lists this object's colliders (kNoColliders: it tracks none), with
  // kPoseNoted added while a change of its world pose waits in the scene's notes.
  std::uint32_t colliderSlot_ = kNoColliders;
  GameObject* parent_ = nullptr;
  Vec3 localPosition_;
  Quat localRotation_;
  mutable Vec3 worldScale_{1, 1, 1};
  Vec3 localScale_{1, 1, 1};
  Scene* scene_;
  std::vector<GameObject*> children_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  std::vector<std::unique_ptr<Component>> components_;

  // The world pose (above) is cached and recomputed on demand. A changed local transform marks
  // the object and its descendants stale; a stale object's descendants are always stale too, so
  // marking stops at the first one already stale. An object that is up to date under a parent
  // that is up to date takes a new local position or rotation into its world pose at once (the
  // arithmetic a later read would do), so an object that moves every frame is never stale.
  void transformChanged() {
    if (!poseDirty_) markPoseDirty();
  }
  void worldPoseChanged() {
    if (watched_) ++watchedPoseChanges_;
    if (colliderSlot_ < kPoseNoted) noteColliderPose();
  }
  // An object carrying colliders the physics world tracks is listed in its scene when its world
  // pose changes, once until the world looks at it again.
  static constexpr std::uint32_t kPoseNoted = std::uint32_t{1} << 31;
  static constexpr std::uint32_t kNoColliders = ~std::uint32_t{0};
  void noteColliderPose();
  inline static std::uint64_t watchedPoseChanges_ = 0;
  void markPoseDirty();
  // Marks the descendants stale (this object's own pose is up to date).
  void markChildrenDirty();
  void updatePose() const;
  // setPosition's other cases: no parent, a stale object or parent, a turned or scaled parent.
  void placeAt(Vec3 world);
  // setPosition under a parent that is turned or scaled (the rare case, kept out of line).
  [[gnu::noinline]] void setPositionUnderTurned(Vec3 world, Vec3 parentPosition);
  // What follows a new world position taken in place: the watchers' count, the collider note,
  // the children marked stale.
  void movedInPlace();
  void hierarchyStateChanged(bool wasActive);
};

}  // namespace vel
