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
#include "platform/components/box_collider.h"
#include "platform/components/collider.h"
#include "platform/components/sphere_collider.h"
#include "platform/format.h"
#include "platform/log.h"

namespace vel {

namespace {

using physics_detail::CellRange;
using physics_detail::ContactGrid;

// What a volume is computed from. Two steps that see the same values see the same volume, so
// its contacts stand as they were; a class the world does not know is looked at every step.
enum class Kind : std::uint8_t { Box, Sphere, Other };
struct Shape {
  Vec3 position;
  Quat rotation;
  Vec3 scale;
  Vec3 center;
  Vec3 size;  // a box's size, a sphere's radius and arc (in x and y)
};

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

// One collider of the scene, in collider order, with what the last steps saw of it.
struct Tracked {
  Collider* collider = nullptr;
  GameObject* object = nullptr;
  Kind kind = Kind::Other;
  bool exact = false;      // its class's overlap test is the bounds test
  bool seen = false;       // live when last looked at (its shape and flag below are valid)
  bool takesPart = false;  // seen, with bounds of finite numbers
  bool trigger = false;
  bool forced = true;        // look at it afresh (new, or its contacts were ended from outside)
  bool changed = false;      // since the contacts were last updated; listed in `changedList`
  bool queued = false;       // to be looked at; listed in `toLook`
  bool liveTrigger = false;  // live with its trigger flag on, as last noted
  bool inGrid = false;       // in the grid at `cells`
  bool large = false;        // takes part but spans too many cells for the grid
  Shape shape{};
  Vec3 min, max;
  CellRange cells;
};

// A contact held between steps: entries i < j of the tracked list, with their colliders and
// objects (the objects let a hidden subtree's contacts be ended without looking them up).
struct Held {
  std::uint32_t i, j;
  Collider* a;
  Collider* b;
  GameObject* objectA;
  GameObject* objectB;
};

// A pair of tracked entries in delivery order (first < second).
struct IndexPair {
  std::uint32_t first, second;
  friend bool operator==(const IndexPair&, const IndexPair&) = default;
  friend bool operator<(const IndexPair& l, const IndexPair& r) {
    return l.first != r.first ? l.first < r.first : l.second < r.second;
  }
};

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

struct PhysicsWorld::Impl {
  // The scene's moving and collider classes, with their component lists (the scene's own,
  // whose addresses stay valid while it lives).
  struct ClassList {
    const ClassBinding* type;
    const std::vector<Component*>* components;
    Kind kind;
  };
  Scene* scene = nullptr;
  std::size_t classesSeen = 0;
  std::vector<ClassList> movers, colliders;

  // Every collider of the scene in collider order (box colliders before sphere colliders,
  // each in creation order), rebuilt only when a collider is added or removed.
  std::vector<Tracked> tracked;
  std::vector<Tracked> earlier;  // the list before its last rebuild
  std::vector<std::uint32_t> changedList;
  std::vector<std::uint32_t> toLook;  // noted since they were last looked at
  std::vector<std::uint32_t> always;  // of classes the world does not know: looked at each step
  bool listStale = true;              // the tracked list must be built again
  // The tracked colliders by object: an object's slot (kept in the object) names its entries
  // [first, first + count) of `byObject`, so a moved object costs no look at its components.
  struct ObjectColliders {
    GameObject* object;
    std::uint32_t first, count;
  };
  std::vector<ObjectColliders> objectSlots;
  std::vector<std::uint32_t> byObject;
  std::vector<std::pair<GameObject*, std::uint32_t>> objectScratch;
  std::size_t liveTriggers = 0;          // tracked colliders live with their trigger flag on
  std::vector<std::uint32_t> largeList;  // the large volumes that take part
  bool largeStale = true;
  // The tracked colliders by address, as of the last rebuild of the list.
  std::vector<std::pair<const Collider*, std::uint32_t>> byAddress;
  std::vector<float> scratch;
  ContactGrid grid;
  bool gridStale = true;
  std::size_t gridTriggers = 0;  // the triggers the grid's cell width was chosen for
  std::size_t triggersTakingPart = 0;
  std::vector<IndexPair> found;
  std::vector<Held> held, nextHeld;  // sorted by (i, j)
  ContactChanges changes;
  std::vector<const Collider*> warnedNonFinite;

  std::size_t reservedFor = 0;  // the collider count the buffers have room for

  void refreshClasses(Scene& s);
  void reserveFor(std::size_t colliders);
  void move(float dt);
  void refresh();
  void takeNotes();
  void takeMoves();
  void note(Collider& c);
  void queue(std::uint32_t index);
  void noteLiveTrigger(Tracked& t);
  void lookAtQueued();
  void rebuildTracked();
  bool indexOf(const Collider* c, std::uint32_t& index) const;
  void look(Tracked& t, std::uint32_t index);
  [[gnu::noinline]] void reshape(Tracked& t, std::uint32_t index);
  void markChanged(Tracked& t, std::uint32_t index);
  void rebuildGrid();
  void place(Tracked& t, std::uint32_t index);
  void query(std::uint32_t i);
  void testPair(std::uint32_t i, std::uint32_t j);
  void updateContacts();
};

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
