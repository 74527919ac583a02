// Keeping the tracked colliders up to date with the scene, and finding the contacts that
// began or ended among the volumes that changed.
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

void PhysicsWorld::Impl::markChanged(Tracked& t, std::uint32_t index) {
  if (t.changed) return;
  t.changed = true;
  changedList.push_back(index);
}

// Looks at one collider: when it is live with the shape and flag it had, nothing is computed
// (the common case, kept small so it inlines into the pass); otherwise see reshape().
void PhysicsWorld::Impl::look(Tracked& t, std::uint32_t index) {
  const Collider& c = *t.collider;
  if (!live(c)) {
    if (t.seen || t.forced) {
      t.seen = t.takesPart = t.forced = false;
      markChanged(t, index);
    }
    return;
  }
  if (t.kind != Kind::Other && t.seen && !t.forced && t.trigger == c.isTrigger()) {
    Shape s;
    shapeOf(t.kind, c, s);
    if (sameShape(s, t.shape)) return;
  }
  reshape(t, index);
}

// A live collider that is new, changed or of a class the world does not know: its shape and
// bounds anew (a collider whose bounds are not finite numbers is left out, with one warning),
// and it is marked changed.
void PhysicsWorld::Impl::reshape(Tracked& t, std::uint32_t index) {
  Collider& c = *t.collider;
  if (t.kind != Kind::Other) shapeOf(t.kind, c, t.shape);
  t.seen = true;
  t.forced = false;
  t.trigger = c.isTrigger();
  markChanged(t, index);
  c.worldBounds(t.min, t.max);
  t.takesPart = finite(t.min) && finite(t.max);
  if (t.takesPart) return;
  if (std::find(warnedNonFinite.begin(), warnedNonFinite.end(), &c) != warnedNonFinite.end())
    return;
  warnedNonFinite.push_back(&c);
  FixedText<256> line;
  line << "collider on " << t.object->path()
       << " has a position or size that is not a finite number; it is left out of contacts";
  logWarning(line.view());
}

// Brings what the world knows of the colliders up to date: the list when a collider was
// added or removed (then every collider is looked at), else only those noted since.
void PhysicsWorld::Impl::refresh() {
  takeNotes();
  takeMoves();
  lookAtQueued();
}

// What the scene noted since the last step of its colliders: added, removed, changed (which
// keeps the count of live triggers exact). Objects that moved are taken apart (takeMoves).
void PhysicsWorld::Impl::takeNotes() {
  ColliderNotes& notes = scene->colliderNotes;
  std::size_t count = 0;
  for (const ClassList& type : colliders) count += type.components->size();
  if (listStale || count != tracked.size()) {
    rebuildTracked();
    return;
  }
  for (Collider* c : notes.changed) {
    EngineAccess::noted(*c) = false;
    note(*c);
  }
  notes.changed.clear();
  for (const std::uint32_t i : always) {
    noteLiveTrigger(tracked[i]);
    queue(i);
  }
}

// Objects whose world pose changed. Left noted while no contact can begin or end, they note
// nothing more until taken.
void PhysicsWorld::Impl::takeMoves() {
  ColliderNotes& notes = scene->colliderNotes;
  for (const std::uint32_t slot : notes.moved) {
    if (slot >= objectSlots.size()) continue;
    const ObjectColliders& o = objectSlots[slot];
    EngineAccess::setColliderSlot(*o.object, slot);  // its next change is noted again
    for (std::uint32_t k = o.first; k < o.first + o.count; ++k) queue(byObject[k]);
  }
  notes.moved.clear();
}

// A collider the list does not hold yet is new: the list is built again before it counts.
void PhysicsWorld::Impl::note(Collider& c) {
  const std::uint32_t i = EngineAccess::trackedAt(c);
  if (i >= tracked.size() || tracked[i].collider != &c) return;
  noteLiveTrigger(tracked[i]);
  queue(i);
}

void PhysicsWorld::Impl::queue(std::uint32_t index) {
  Tracked& t = tracked[index];
  if (t.queued) return;
  t.queued = true;
  toLook.push_back(index);
}

void PhysicsWorld::Impl::noteLiveTrigger(Tracked& t) {
  const bool now = t.collider->isTrigger() && live(*t.collider);
  if (now != t.liveTrigger) now ? ++liveTriggers : --liveTriggers;
  t.liveTrigger = now;
}

void PhysicsWorld::Impl::lookAtQueued() {
  constexpr std::size_t kLookAhead = 4;
  for (std::size_t k = 0; k < toLook.size(); ++k) {
    // The colliders and their objects lie all over the scene's memory: ask for them ahead.
    if (k + kLookAhead < toLook.size()) {
      const Tracked& ahead = tracked[toLook[k + kLookAhead]];
      __builtin_prefetch(ahead.collider);
      __builtin_prefetch(ahead.object);
    }
    const std::uint32_t i = toLook[k];
    Tracked& e = tracked[i];
    e.queued = false;
    const bool was = e.takesPart && e.trigger;
    look(e, i);
    const bool now = e.takesPart && e.trigger;
    if (now != was) now ? ++triggersTakingPart : --triggersTakingPart;
  }
  toLook.clear();
}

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

// The grid's cells are one and a half times the median trigger wide; it is built again when
// the colliders were rebuilt or the number of triggers has moved far from the one its width
// was chosen for. The width changes the cost only, never the pairs found.
void PhysicsWorld::Impl::rebuildGrid() {
  scratch.clear();
  for (const Tracked& e : tracked)
    if (e.takesPart && e.trigger) scratch.push_back(std::max(e.max.x - e.min.x, e.max.z - e.min.z));
  float cell = 1;
  if (!scratch.empty()) {
    auto mid = scratch.begin() + static_cast<std::ptrdiff_t>(scratch.size() / 2);
    std::nth_element(scratch.begin(), mid, scratch.end());
    if (*mid > 1e-4f) cell = 1.5f * *mid;
  }
  grid.reset(cell);
  gridTriggers = scratch.size();
  gridStale = false;
  largeStale = true;
  for (std::uint32_t i = 0; i < tracked.size(); ++i) {
    Tracked& e = tracked[i];
    e.inGrid = e.large = false;
    if (e.takesPart) place(e, i);
  }
}

// Puts a volume that takes part in the grid, or among the large ones.
void PhysicsWorld::Impl::place(Tracked& e, std::uint32_t index) {
  CellRange r;
  const bool fits = grid.cells(e.min.x, e.min.z, e.max.x, e.max.z, r);
  if (e.large != !fits) largeStale = true;
  e.large = !fits;
  if (e.inGrid && fits && r == e.cells) return;  // moved within its cells
  if (e.inGrid) grid.remove(index, e.cells);
  e.inGrid = fits;
  e.cells = r;
  if (fits) grid.insert(index, r);
}

void PhysicsWorld::Impl::testPair(std::uint32_t i, std::uint32_t j) {
  const Tracked& a = tracked[i];
  const Tracked& b = tracked[j];
  if (!a.trigger && !b.trigger) return;
  if (a.object == b.object) return;  // an object's own volumes do not touch each other
  if (!overlapsBounds(a.min, a.max, b.min, b.max)) return;
  // Each overlaps() may be a conservative test (bounds only); both agreeing is the tighter one.
  // Two volumes whose tests are their bounds have just passed it.
  if (!(a.exact && b.exact) &&
      (!a.collider->overlaps(*b.collider) || !b.collider->overlaps(*a.collider)))
    return;
  found.push_back(i < j ? IndexPair{i, j} : IndexPair{j, i});
}

// The pairs of a changed volume: the grid's volumes in its cells (a pair met in several cells
// only in the one where their overlap begins), or every volume when it is large itself, and
// the large volumes.
void PhysicsWorld::Impl::query(std::uint32_t i) {
  const Tracked& a = tracked[i];
  if (a.large) {
    for (std::uint32_t j = 0; j < tracked.size(); ++j)
      if (j != i && tracked[j].takesPart) testPair(i, j);
    return;
  }
  grid.forEach(a.cells, [&](std::int32_t x, std::int32_t z, std::uint32_t j) {
    if (j == i) return;
    const Tracked& b = tracked[j];
    if (!a.trigger && !b.trigger) return;
    if (!overlapsBounds(a.min, a.max, b.min, b.max)) return;
    if (grid.cellOf(std::max(a.min.x, b.min.x)) == x &&
        grid.cellOf(std::max(a.min.z, b.min.z)) == z)
      testPair(i, j);
  });
  for (const std::uint32_t l : largeList)
    if (l != i) testPair(l, i);
}

// Only pairs with a changed volume can have begun or ended: those are looked for again and
// merged with the contacts held. Vanished ones between volumes still taking part are exits,
// the rest (a collider disabled, hidden or destroyed) end silently.
void PhysicsWorld::Impl::updateContacts() {
  const bool drifted =
      triggersTakingPart > 2 * gridTriggers + 8 || 2 * triggersTakingPart + 8 < gridTriggers;
  if (gridStale || drifted) {
    rebuildGrid();
  } else {
    for (const std::uint32_t i : changedList) {
      Tracked& e = tracked[i];
      if (e.takesPart) {
        place(e, i);
      } else {
        if (e.inGrid) grid.remove(i, e.cells);
        if (e.large) largeStale = true;
        e.inGrid = e.large = false;
      }
    }
  }
  if (largeStale) {
    largeList.clear();
    for (std::uint32_t i = 0; i < tracked.size(); ++i)
      if (tracked[i].takesPart && tracked[i].large) largeList.push_back(i);
    largeStale = false;
  }

  found.clear();
  for (const std::uint32_t i : changedList)
    if (tracked[i].takesPart) query(i);
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());

  nextHeld.clear();
  std::size_t h = 0, f = 0;
  while (h < held.size() || f < found.size()) {
    if (f == found.size() || (h < held.size() && before(held[h], found[f]))) {
      const Held& k = held[h++];
      const Tracked& a = tracked[k.i];
      const Tracked& b = tracked[k.j];
      if (!a.changed && !b.changed) {
        nextHeld.push_back(k);
      } else if (a.takesPart && b.takesPart) {
        changes.exits.push_back({k.a, k.b});
      }
    } else if (h == held.size() || before(found[f], held[h])) {
      const IndexPair p = found[f++];
      const Tracked& a = tracked[p.first];
      const Tracked& b = tracked[p.second];
      nextHeld.push_back({p.first, p.second, a.collider, b.collider, a.object, b.object});
      changes.enters.push_back({a.collider, b.collider});
    } else {
      nextHeld.push_back(held[h++]);
      ++f;
    }
  }
  held.swap(nextHeld);

  for (const std::uint32_t i : changedList) tracked[i].changed = false;
  changedList.clear();
}

}  // namespace vel
