// The physics phase: the classes that declare a mover in their binding move (bodies, agents,
// animal controllers), then trigger contacts are found and the ones that began or ended are
// handed back for the engine to deliver. Colliders note their own changes (see Collider), so
// the contact search costs about linear time in the number of colliders that changed, and
// returns at once when no trigger can be touched.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/math.h"

namespace vel {

class Collider;
class GameObject;
class Scene;

// A contact that began or ended: delivered to `a`'s object (with `b`), then to `b`'s (with `a`).
struct ContactChange {
  Collider* a;
  Collider* b;
};

// One step's changes, each list in delivery order: exits first, then entries.
struct ContactChanges {
  std::vector<ContactChange> exits;
  std::vector<ContactChange> enters;
};

// What a mover may ask of the physics phase while it runs.
class PhysicsStep {
 public:
  float deltaTime() const { return deltaTime_; }
  // Takes the snapshot of the supports (every live collider) unless this step has one: a body
  // calls it before it moves, so every body of a step sees the colliders as they stood
  // before the first body moved.
  void holdSupports();
  // The height a body with these world bounds stands on: the ground plane (0) or the highest
  // top of a solid collider of the snapshot, not on the body's object or below it, whose
  // footprint overlaps the body's and whose top is not above `bottom`.
  float groundUnder(const GameObject& body, Vec3 min, Vec3 max, float bottom);

 private:
  friend class PhysicsWorld;
  struct Supports;
  float deltaTime_ = 0;
  Supports* supports_ = nullptr;
};

class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // Moves, then finds the contacts. The result stays valid until the next step or clear().
  const ContactChanges& step(Scene& scene, float deltaTime);
  // Ends, without exit hooks, the contacts of colliders on this object (it left the hierarchy).
  void forgetObject(const GameObject& object);
  // Ends, without exit hooks, the contacts of this collider (disabled or destroyed).
  void forgetCollider(const Collider& collider);
  // Forgets the scene: its contacts and what the world knows of its classes.
  void clear();
  std::size_t contactCount() const;

 private:
  friend class PhysicsStep;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vel
