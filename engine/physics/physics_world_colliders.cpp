// The physics world's list of colliders: built again when a collider is added or removed,
// and the contacts ended from outside. The step lives in physics_world.cpp.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/engine_access.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/physics_world_impl.h"
#include "platform/components/collider.h"

namespace vel {

using physics_detail::Held;

// The colliders anew from the scene's lists (a collider was added or removed). One that was
// there before keeps what the world knew of it, so only the new ones are tested again; the
// contacts held are found again by address (one whose collider is gone ends without an exit).
void PhysicsWorld::Impl::rebuildTracked() {
  earlier.swap(tracked);
  tracked.clear();
  for (const ClassList& type : colliders)
    for (Component* c : *type.components) {
      auto* collider = static_cast<Collider*>(c);
      Tracked& e = tracked.emplace_back();
      std::uint32_t before = 0;
      if (indexOf(collider, before)) {  // `byAddress` still indexes `earlier`
        e = earlier[before];
        e.inGrid = false;  // the grid is built again
      }
      e.collider = collider;
      e.object = &collider->object();
      e.kind = type.kind;
      e.exact = type.type->boundsAreExact;
      e.queued = false;
    }
  // Every collider is looked at once, so the notes taken so far are done with; from now on the
  // tracked colliders and their objects note their changes.
  ColliderNotes& notes = scene->colliderNotes;
  for (const ObjectColliders& o : objectSlots)
    EngineAccess::setColliderSlot(*o.object, EngineAccess::kNoColliders);
  notes.moved.clear();
  for (Collider* c : notes.changed) EngineAccess::noted(*c) = false;
  notes.changed.clear();
  toLook.clear();
  always.clear();
  liveTriggers = triggersTakingPart = 0;
  for (std::uint32_t i = 0; i < tracked.size(); ++i) {
    Tracked& e = tracked[i];
    EngineAccess::trackedAt(*e.collider) = i;
    e.liveTrigger = false;
    noteLiveTrigger(e);
    triggersTakingPart += e.takesPart && e.trigger;
    if (e.kind == Kind::Other) always.push_back(i);
    queue(i);
  }
  listStale = false;
  objectScratch.clear();
  for (std::uint32_t i = 0; i < tracked.size(); ++i)
    objectScratch.push_back({tracked[i].object, i});
  std::sort(objectScratch.begin(), objectScratch.end(), [](const auto& l, const auto& r) {
    return std::less<const GameObject*>()(l.first, r.first);
  });
  objectSlots.clear();
  byObject.clear();
  for (const auto& [object, i] : objectScratch) {
    if (objectSlots.empty() || objectSlots.back().object != object) {
      EngineAccess::setColliderSlot(*object, static_cast<std::uint32_t>(objectSlots.size()));
      objectSlots.push_back({object, static_cast<std::uint32_t>(byObject.size()), 0});
    }
    byObject.push_back(i);
    ++objectSlots.back().count;
  }
  changedList.clear();
  for (std::uint32_t i = 0; i < tracked.size(); ++i)
    if (tracked[i].changed) changedList.push_back(i);
  byAddress.clear();
  for (std::uint32_t i = 0; i < tracked.size(); ++i) byAddress.push_back({tracked[i].collider, i});
  std::sort(byAddress.begin(), byAddress.end(), [](const auto& l, const auto& r) {
    return std::less<const Collider*>()(l.first, r.first);
  });
  nextHeld.clear();
  for (Held h : held) {
    if (!indexOf(h.a, h.i) || !indexOf(h.b, h.j)) continue;
    if (h.j < h.i) {
      std::swap(h.i, h.j);
      std::swap(h.a, h.b);
      std::swap(h.objectA, h.objectB);
    }
    nextHeld.push_back(h);
  }
  std::sort(nextHeld.begin(), nextHeld.end(),
            [](const Held& l, const Held& r) { return l.i != r.i ? l.i < r.i : l.j < r.j; });
  held.swap(nextHeld);
  gridStale = true;
  largeStale = true;
}

bool PhysicsWorld::Impl::indexOf(const Collider* c, std::uint32_t& index) const {
  auto it = std::lower_bound(byAddress.begin(), byAddress.end(), c,
                             [](const auto& entry, const Collider* key) {
                               return std::less<const Collider*>()(entry.first, key);
                             });
  if (it == byAddress.end() || it->first != c) return false;
  index = it->second;
  return true;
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
