// The engine's access to the private state of scene objects and components.
#pragma once

#include <memory>
#include <vector>

#include "engine/scene.h"
#include "platform/component.h"
#include "platform/components/collider.h"
#include "platform/object.h"

namespace vel {

struct EngineAccess {
  static std::unique_ptr<GameObject> newObject(Scene& s) {
    return std::unique_ptr<GameObject>(new GameObject(s));
  }
  static GameObject*& parent(GameObject& o) { return o.parent_; }
  static std::vector<GameObject*>& children(GameObject& o) { return o.children_; }
  static std::vector<std::unique_ptr<GameObject>>& objects(Scene& s) { return s.objects_; }
  static std::vector<std::unique_ptr<Component>>& components(GameObject& o) {
    return o.components_;
  }
  static bool& activeFlag(GameObject& o) { return o.active_; }
  static auto& byType(Scene& s) { return s.byType_; }
  static bool& destroyedFlag(GameObject& o) { return o.destroyed_; }
  // Where the physics world lists the object's colliders; from then on changes of its world
  // pose are noted (again). kNoColliders: not at all.
  static void setColliderSlot(GameObject& o, std::uint32_t slot) { o.colliderSlot_ = slot; }
  static constexpr std::uint32_t kNoColliders = GameObject::kNoColliders;
  static bool& noted(Collider& c) { return c.noted_; }
  static std::uint32_t& trackedAt(Collider& c) { return c.trackedAt_; }
  static std::uint32_t trackedAt(const Collider& c) { return c.trackedAt_; }

  static void setOwner(Component& c, GameObject* o) { c.object_ = o; }
  static GameObject* owner(const Component& c) { return c.object_; }
  static bool& live(Component& c) { return c.live_; }
  static bool& started(Component& c) { return c.started_; }
  static bool& startQueued(Component& c) { return c.startQueued_; }
  static bool& referencesNoted(Component& c) { return c.referencesNoted_; }
  static bool& enabledFlag(Component& c) { return c.enabled_; }
  static std::int32_t& updateSlot(Component& c) { return c.updateSlot_; }
  static std::int32_t& lateSlot(Component& c) { return c.lateSlot_; }
  // Whether the component's hooks should run: enabled, on a shown object, not destroyed.
  static bool shouldBeLive(const Component& c) {
    return c.enabled_ && !c.object_->destroyed() && c.object_->activeInHierarchy();
  }
};

}  // namespace vel
