#include "engine/physics/physics_world.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/engine_access.h"
#include "engine/physics/contact_grid.h"
#include "engine/physics/mover_walk.h"
#include "engine/physics/physics_world_impl.h"
#include "platform/components/box_collider.h"
#include "platform/components/collider.h"
#include "platform/components/sphere_collider.h"
#include "platform/format.h"
#include "platform/log.h"

namespace vel {

namespace {

using physics_detail::CellRange;
using physics_detail::ContactGrid;
using physics_detail::Held;
using physics_detail::IndexPair;
using physics_detail::Kind;
using physics_detail::Shape;
using physics_detail::Tracked;

// Bitwise, so that a NaN equals itself; field by field from registers, as a byte compare of
// a copy just written would stall on reading it back.
std::uint32_t bits(float f) {
  return std::bit_cast<std::uint32_t>(f);
}
std::uint32_t differs(const Vec3& l, const Vec3& r) {
  return (bits(l.x) ^ bits(r.x)) | (bits(l.y) ^ bits(r.y)) | (bits(l.z) ^ bits(r.z));
}
bool sameShape(const Shape& l, const Shape& r) {
  const std::uint32_t turn =
      (bits(l.rotation.w) ^ bits(r.rotation.w)) | (bits(l.rotation.x) ^ bits(r.rotation.x)) |
      (bits(l.rotation.y) ^ bits(r.rotation.y)) | (bits(l.rotation.z) ^ bits(r.rotation.z));
  return (differs(l.position, r.position) | turn | differs(l.scale, r.scale) |
          differs(l.center, r.center) | differs(l.size, r.size)) == 0;
}

bool before(const Held& h, const IndexPair& p) {
  return h.i != p.first ? h.i < p.first : h.j < p.second;
}
bool before(const IndexPair& p, const Held& h) {
  return p.first != h.i ? p.first < h.i : p.second < h.j;
}

bool overlapsBounds(const Vec3& amin, const Vec3& amax, const Vec3& bmin, const Vec3& bmax) {
  return amin.x < bmax.x && bmin.x < amax.x && amin.y < bmax.y && bmin.y < amax.y &&
         amin.z < bmax.z && bmin.z < amax.z;
}

bool finite(const Vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Whether [lo, hi] and [elo, ehi] overlap; a body without extent counts when it is on the edge.
bool spans(float lo, float hi, float elo, float ehi) {
  return lo == hi ? elo <= lo && lo <= ehi : lo < ehi && elo < hi;
}

using physics_detail::live;

[[gnu::always_inline]] inline void shapeOf(Kind kind, const Collider& c, Shape& s) {
  const GameObject& o = c.object();
  s.position = o.position();
  s.rotation = o.rotation();
  s.scale = o.lossyScale();
  s.center = c.center();
  s.size = kind == Kind::Box ? static_cast<const BoxCollider&>(c).size()
                             : Vec3{static_cast<const SphereCollider&>(c).radius(),
                                    static_cast<const SphereCollider&>(c).arc(), 0};
}

// The classes of a scene that take part, in their fixed order.
bool moverBefore(const ClassBinding* l, const ClassBinding* r) {
  if (l->motionGroup != r->motionGroup) return l->motionGroup < r->motionGroup;
  return l->typeName < r->typeName;
}
bool colliderBefore(const ClassBinding* l, const ClassBinding* r) {
  if (l->contactOrder != r->contactOrder) return l->contactOrder < r->contactOrder;
  return l->typeName < r->typeName;
}

}  // namespace

struct PhysicsStep::Supports {
  PhysicsWorld::Impl& world;
  bool gathered = false;
};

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

// Flattened: the step's helpers are members of a class that physics_world_colliders.cpp shares,
// and without it the compiler stops inlining them here (an idle step of 10,000 colliders took
// 2.1 us instead of 1.3 in BM_PhysicsStep).
[[gnu::flatten]] const ContactChanges& PhysicsWorld::step(Scene& scene, float deltaTime) {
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

}  // namespace vel
