// The physics phase: bodies, agents and animal controllers move, then trigger contacts are
// found (a uniform-grid broad phase, cost about linear in the number of colliders) and their
// entries and exits delivered to both objects.
#pragma once

#include <cstdint>
#include <vector>

namespace vel {

class Collider;
class Engine;
class GameObject;
class Scene;

class PhysicsWorld {
 public:
  explicit PhysicsWorld(Engine& engine) : engine_(engine) {}
  ~PhysicsWorld();

  void step(Scene& scene, float deltaTime);
  // Ends, without exit hooks, the contacts of colliders on this object (it left the hierarchy).
  void forgetObject(const GameObject& object);
  // Ends, without exit hooks, the contacts of this collider (disabled or destroyed).
  void forgetCollider(const Collider& collider);
  void clear();
  std::size_t contactCount() const;

 private:
  Engine& engine_;
  struct Impl;
  Impl* impl_ = nullptr;
};

}  // namespace vel
