#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/engine_access.h"
#include "engine/physics/physics_world_impl.h"
#include "platform/format.h"
#include "platform/log.h"

namespace vel {

using namespace physics_detail;

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Impl::refreshClasses(Scene& s) {
  const auto& byClass = s.componentsByClass();
  if (&s == scene && byClass.size() == classesSeen) return;
  if (&s != scene) objectSlots.clear();  // the objects of another scene may be gone
  scene = &s;
  listStale = true;
  classesSeen = byClass.size();
  movers.clear();
  colliders.clear();
  for (const auto& [type, list] : byClass) {
    if (type->move != nullptr || type->moveAll != nullptr)
      movers.push_back({type, &list, Kind::Other});
    if (!type->collider) continue;
    const Kind kind = type == &BoxCollider::bindings()      ? Kind::Box
                      : type == &SphereCollider::bindings() ? Kind::Sphere
                                                            : Kind::Other;
    colliders.push_back({type, &list, kind});
  }
  std::sort(movers.begin(), movers.end(),
            [](const ClassList& l, const ClassList& r) { return moverBefore(l.type, r.type); });
  std::sort(colliders.begin(), colliders.end(),
            [](const ClassList& l, const ClassList& r) { return colliderBefore(l.type, r.type); });
}

// Room in every buffer for twice the colliders there are, so that steps do not allocate when
// contacts begin and end or a few colliders are added; a volume is given up to 4 cells.
void PhysicsWorld::Impl::reserveFor(std::size_t colliders) {
  if (colliders <= reservedFor) return;
  reservedFor = 2 * colliders;
  const std::size_t n = reservedFor;
  tracked.reserve(n);
  earlier.reserve(n);
  byAddress.reserve(n);
  scratch.reserve(n);
  for (auto* v : {&changedList, &largeList, &toLook, &always}) v->reserve(n);
  objectSlots.reserve(n);
  byObject.reserve(n);
  objectScratch.reserve(n);
  scene->colliderNotes.moved.reserve(n);
  scene->colliderNotes.changed.reserve(n);
  found.reserve(n);
  held.reserve(n);
  nextHeld.reserve(n);
  changes.exits.reserve(n);
  changes.enters.reserve(n);
  grid.reserve(4 * n);
}

// By index: a mover may add components, which keeps the lists valid but not their ends.
void PhysicsWorld::Impl::move(float dt) {
  PhysicsStep::Supports supports{*this};
  PhysicsStep step;
  step.deltaTime_ = dt;
  step.supports_ = &supports;
  for (const ClassList& mover : movers) {
    const ClassBinding& type = *mover.type;
    if (type.moveAll != nullptr) {
      type.moveAll(*mover.components, step);
    } else {
      physics_detail::forEachLive<Component>(*mover.components, {12, 6, 3},
                                             [&](Component& c) { type.move(c, step); });
    }
  }
}

void PhysicsStep::holdSupports() {
  if (supports_->gathered) return;
  supports_->world.refresh();
  supports_->gathered = true;
}

float PhysicsStep::groundUnder(const GameObject& body, Vec3 min, Vec3 max, float bottom) {
  // A support counts as below a body when its top is at most this far above the body's bottom
  // (the bottom of a body resting on it is recomputed with rounding every step).
  constexpr float kSupportTolerance = 1e-3f;
  holdSupports();
  float ground = 0;
  for (const Tracked& e : supports_->world.tracked) {
    if (!e.takesPart || e.trigger || isSelfOrDescendant(e.object, body)) continue;
    const bool under =
        spans(min.x, max.x, e.min.x, e.max.x) && spans(min.z, max.z, e.min.z, e.max.z);
    if (under && e.max.y <= bottom + kSupportTolerance) ground = std::max(ground, e.max.y);
  }
  return ground;
}

const ContactChanges& PhysicsWorld::step(Scene& scene, float deltaTime) {
  Impl& m = *impl_;
  m.changes.exits.clear();
  m.changes.enters.clear();
  if (!std::isfinite(deltaTime) || deltaTime < 0) deltaTime = 0;
  m.refreshClasses(scene);
  std::size_t colliders = 0;
  for (const Impl::ClassList& type : m.colliders) colliders += type.components->size();
  m.reserveFor(colliders);

  // (1) Motion.
  m.move(deltaTime);

  // (2) Contacts. With no live trigger nothing can touch, and with no contact held nothing
  // can end: then the colliders noted are not looked at beyond their flags (they wait).
  m.takeNotes();
  if (m.held.empty() && m.liveTriggers == 0) return m.changes;
  m.takeMoves();
  m.lookAtQueued();
  m.updateContacts();
  return m.changes;
}

// Ending contacts from outside leaves both colliders to be looked at afresh, so that a
// collider shown or enabled again before the next step finds its contacts anew.
void PhysicsWorld::forgetObject(const GameObject& object) {
  Impl& m = *impl_;
  std::erase_if(m.held, [&](const Held& c) {
    if (!isSelfOrDescendant(c.objectA, object) && !isSelfOrDescendant(c.objectB, object))
      return false;
    m.tracked[c.i].forced = m.tracked[c.j].forced = true;
    m.queue(c.i);
    m.queue(c.j);
    return true;
  });
}

void PhysicsWorld::forgetCollider(const Collider& collider) {
  Impl& m = *impl_;
  std::erase_if(m.held, [&](const Held& c) {
    if (c.a != &collider && c.b != &collider) return false;
    m.tracked[c.i].forced = m.tracked[c.j].forced = true;
    m.queue(c.i);
    m.queue(c.j);
    return true;
  });
  const std::uint32_t i = EngineAccess::trackedAt(collider);
  if (i < m.tracked.size() && m.tracked[i].collider == &collider) {
    m.tracked[i].forced = true;
    m.queue(i);
  }
  // The collider of a destroyed object is leaving the scene's lists.
  if (collider.object().destroyed()) m.listStale = true;
  std::erase(m.warnedNonFinite, &collider);
}

void PhysicsWorld::clear() {
  Impl& m = *impl_;
  m.scene = nullptr;
  m.classesSeen = 0;
  m.reservedFor = 0;
  m.movers.clear();
  m.colliders.clear();
  m.tracked.clear();
  m.earlier.clear();
  m.changedList.clear();
  m.toLook.clear();
  m.always.clear();
  m.objectSlots.clear();
  m.byObject.clear();
  m.listStale = true;
  m.liveTriggers = m.triggersTakingPart = 0;
  m.largeList.clear();
  m.byAddress.clear();
  m.found.clear();
  m.held.clear();
  m.nextHeld.clear();
  m.gridStale = m.largeStale = true;
  m.changes.exits.clear();
  m.changes.enters.clear();
  m.warnedNonFinite.clear();
}

std::size_t PhysicsWorld::contactCount() const {
  return impl_->held.size();
}

}  // namespace vel
