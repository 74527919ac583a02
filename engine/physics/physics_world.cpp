#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "platform/components/collider.h"
#include "platform/format.h"
#include "platform/log.h"

namespace vel {

namespace {

// A collider spanning more grid cells than this is tested against the triggers directly.
constexpr std::int64_t kMaxCellsPerEntry = 64;
// Cell coordinates are clamped to this range, so that a cell packs into one 64-bit key; volumes
// beyond it share the border cells (slower there, still exact).
constexpr float kCellLimit = 1 << 30;

struct Entry {
  Collider* collider;
  GameObject* object;
  Vec3 min, max;
  bool trigger;
  bool exact;                                   // its class's overlap test is the bounds test
  bool large = false;                           // spans too many cells for the grid
  std::int32_t lo[2] = {0, 0}, hi[2] = {0, 0};  // the cells it covers on the ground (x, z)
};

// One grid cell covered by one trigger, with the trigger's bounds, so that most candidates are
// rejected without touching their entry.
struct CellRef {
  std::uint64_t key;
  std::uint32_t entry;
  Vec3 min, max;
};

// A slot of the open-addressing table from a cell to its run of CellRefs.
struct Bucket {
  std::uint64_t key;
  std::uint32_t begin, end;
  std::uint32_t stamp;  // the step that filled it; a slot of an older step is empty
};

// A contact between two colliders, keyed by the colliders' addresses (a before b), so it can
// be matched against the previous step's set whatever the order of the colliders.
struct Contact {
  Collider* a;
  Collider* b;
  GameObject* objectA;
  GameObject* objectB;
};

bool keyLess(const Contact& l, const Contact& r) {
  std::less<const Collider*> less;
  if (l.a != r.a) return less(l.a, r.a);
  return less(l.b, r.b);
}

// A pair of entries in delivery order (first < second).
struct IndexPair {
  std::uint32_t first, second;
  friend bool operator<(const IndexPair& l, const IndexPair& r) {
    return l.first != r.first ? l.first < r.first : l.second < r.second;
  }
};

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

bool isSelfOrDescendant(const GameObject* o, const GameObject& root) {
  for (; o != nullptr; o = o->parent())
    if (o == &root) return true;
  return false;
}

bool live(const Component& c) {
  return c.isActiveAndEnabled() && !c.object().destroyed();
}

// The loops over a class's components chase two pointers per component (the component, then
// its object), which in a large herd are cache misses one after the other. Asking for the
// component a few steps ahead, and for the object of one that has arrived, hides them.
void prefetchAhead(const std::vector<Component*>& list, std::size_t i) {
  constexpr std::size_t kAhead = 12;
  if (i + kAhead < list.size()) __builtin_prefetch(list[i + kAhead]);
  if (i + kAhead / 2 < list.size()) __builtin_prefetch(&list[i + kAhead / 2]->object());
}

std::uint64_t cellKey(std::int32_t x, std::int32_t z) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) |
         static_cast<std::uint32_t>(z);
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
  };
  const Scene* scene = nullptr;
  std::size_t classesSeen = 0;
  std::vector<ClassList> movers, colliders;

  std::vector<Entry> entries;
  std::vector<std::pair<const Collider*, std::uint32_t>> byAddress;  // sorted by address
  std::vector<float> scratch;
  std::vector<CellRef> refs;  // the triggers' cells, sorted by key
  std::vector<Bucket> table;  // cell -> run of refs
  std::vector<CellRef> sorted;
  std::vector<std::uint32_t> refSlot;
  std::vector<std::uint32_t> usedSlots;  // the table's slots filled this step, in order
  std::uint32_t tableStamp = 0;
  std::uint64_t tableMask = 0;
  unsigned tableShift = 60;  // 64 - log2(table size): the hash takes the product's top bits
  std::vector<std::uint32_t> smallTriggers, largeTriggers;
  std::vector<IndexPair> found;
  std::vector<Contact> current;
  std::vector<Contact> previous;      // sorted by key
  std::vector<Contact> begun, ended;  // this step's changes
  std::vector<IndexPair> enters, exits;
  ContactChanges changes;
  std::vector<const Collider*> warnedNonFinite;
  float inverseCellSize = 1;

  std::size_t reservedFor = 0;  // the collider count the buffers have room for

  void refreshClasses(const Scene& s);
  void reserveFor(std::size_t colliders);
  void move(float dt);
  std::size_t liveTriggers() const;
  void gather();
  void findPairs();
  std::int32_t cellOf(float v) const;
  // The cells an entry covers on the ground; false when they are too many for the grid.
  bool cellRange(const Entry& e, std::int32_t lo[2], std::int32_t hi[2]) const;
  const Bucket* bucketOf(std::uint64_t key) const;
  void buildTable();
  void queryGrid(std::uint32_t i, const std::int32_t lo[2], const std::int32_t hi[2]);
  void testPair(std::uint32_t i, std::uint32_t j);
  bool indexOf(const Collider* c, std::uint32_t& index) const;
  void diffContacts();
};

struct PhysicsStep::Supports {
  PhysicsWorld::Impl& world;
  bool gathered = false;
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Impl::refreshClasses(const Scene& s) {
  const auto& byClass = s.componentsByClass();
  if (&s == scene && byClass.size() == classesSeen) return;
  scene = &s;
  classesSeen = byClass.size();
  movers.clear();
  colliders.clear();
  for (const auto& [type, list] : byClass) {
    if (type->move != nullptr) movers.push_back({type, &list});
    if (type->collider) colliders.push_back({type, &list});
  }
  std::sort(movers.begin(), movers.end(),
            [](const ClassList& l, const ClassList& r) { return moverBefore(l.type, r.type); });
  std::sort(colliders.begin(), colliders.end(),
            [](const ClassList& l, const ClassList& r) { return colliderBefore(l.type, r.type); });
}

// Room in every buffer for twice the colliders there are, so that steps do not allocate when
// contacts begin and end or a few colliders are added; a trigger is given up to 4 cells.
void PhysicsWorld::Impl::reserveFor(std::size_t colliders) {
  if (colliders <= reservedFor) return;
  reservedFor = 2 * colliders;
  const std::size_t n = reservedFor;
  entries.reserve(n);
  byAddress.reserve(n);
  scratch.reserve(n);
  smallTriggers.reserve(n);
  largeTriggers.reserve(n);
  for (auto* v : {&found, &enters, &exits}) v->reserve(n);
  for (auto* v : {&current, &previous, &begun, &ended}) v->reserve(n);
  changes.exits.reserve(n);
  changes.enters.reserve(n);
  refs.reserve(4 * n);
  sorted.reserve(4 * n);
  refSlot.reserve(4 * n);
  usedSlots.reserve(4 * n);
  std::size_t slots = 16;
  while (slots < 8 * n) slots *= 2;
  table.reserve(slots);
}

// By index: a mover may add components, which keeps the lists valid but not their ends.
void PhysicsWorld::Impl::move(float dt) {
  PhysicsStep::Supports supports{*this};
  PhysicsStep step;
  step.deltaTime_ = dt;
  step.supports_ = &supports;
  for (const ClassList& mover : movers) {
    const std::vector<Component*>& list = *mover.components;
    for (std::size_t i = 0; i < list.size(); ++i) {
      prefetchAhead(list, i);
      Component* c = list[i];
      if (live(*c)) mover.type->move(*c, step);
    }
  }
}

void PhysicsStep::holdSupports() {
  if (supports_->gathered) return;
  supports_->world.gather();
  supports_->gathered = true;
}

float PhysicsStep::groundUnder(const GameObject& body, Vec3 min, Vec3 max, float bottom) {
  // A support counts as below a body when its top is at most this far above the body's bottom
  // (the bottom of a body resting on it is recomputed with rounding every step).
  constexpr float kSupportTolerance = 1e-3f;
  holdSupports();
  float ground = 0;
  for (const Entry& e : supports_->world.entries) {
    if (e.trigger || isSelfOrDescendant(e.object, body)) continue;
    const bool under =
        spans(min.x, max.x, e.min.x, e.max.x) && spans(min.z, max.z, e.min.z, e.max.z);
    if (under && e.max.y <= bottom + kSupportTolerance) ground = std::max(ground, e.max.y);
  }
  return ground;
}

std::size_t PhysicsWorld::Impl::liveTriggers() const {
  std::size_t n = 0;
  for (const ClassList& type : colliders) {
    const std::vector<Component*>& list = *type.components;
    for (std::size_t i = 0; i < list.size(); ++i) {
      prefetchAhead(list, i);
      const Component* c = list[i];
      if (static_cast<const Collider*>(c)->isTrigger && live(*c)) ++n;
    }
  }
  return n;
}

// Every live collider with its world bounds, in collider order; a collider whose bounds are
// not finite numbers is left out (with one warning).
void PhysicsWorld::Impl::gather() {
  entries.clear();
  for (const ClassList& type : colliders) {
    for (Component* c : *type.components) {
      auto* collider = static_cast<Collider*>(c);
      if (!live(*collider)) continue;
      Entry e{collider,
              &collider->object(),
              {},
              {},
              collider->isTrigger,
              type.type->boundsAreExact,
              false,
              {0, 0},
              {0, 0}};
      collider->worldBounds(e.min, e.max);
      if (!finite(e.min) || !finite(e.max)) {
        if (std::find(warnedNonFinite.begin(), warnedNonFinite.end(), collider) ==
            warnedNonFinite.end()) {
          warnedNonFinite.push_back(collider);
          FixedText<256> line;
          line << "collider on " << e.object->path()
               << " has a position or size that is not a finite number; it is left out of contacts";
          logWarning(line.view());
        }
        continue;
      }
      entries.push_back(e);
    }
  }
}

// Single precision and no branch: the clamp is a min and a max, the floor a compare.
std::int32_t PhysicsWorld::Impl::cellOf(float v) const {
  const float c = std::min(std::max(v * inverseCellSize, -kCellLimit), kCellLimit);
  const auto t = static_cast<std::int32_t>(c);
  return t - static_cast<std::int32_t>(c < static_cast<float>(t));
}

bool PhysicsWorld::Impl::cellRange(const Entry& e, std::int32_t lo[2], std::int32_t hi[2]) const {
  lo[0] = cellOf(e.min.x);
  lo[1] = cellOf(e.min.z);
  hi[0] = cellOf(e.max.x);
  hi[1] = cellOf(e.max.z);
  const std::int64_t nx = std::int64_t{hi[0]} - lo[0] + 1, nz = std::int64_t{hi[1]} - lo[1] + 1;
  return nx * nz <= kMaxCellsPerEntry;
}

const Bucket* PhysicsWorld::Impl::bucketOf(std::uint64_t key) const {
  std::uint64_t slot = (key * 0x9E3779B97F4A7C15ull) >> tableShift;
  for (;; ++slot) {
    const Bucket& b = table[slot & tableMask];
    if (b.stamp != tableStamp) return nullptr;
    if (b.key == key) return &b;
  }
}

// The grid holds only the triggers (only contacts with a trigger count): an open-addressing
// table from cell to its run of trigger cells, with at least twice as many slots as cells,
// filled by a counting sort. Its size follows the triggers' cells, not the colliders, and each
// bucket keeps its cells in entry order.
void PhysicsWorld::Impl::buildTable() {
  std::size_t slots = 16;
  tableShift = 60;
  while (slots < 2 * refs.size()) {
    slots *= 2;
    --tableShift;
  }
  // Slots of earlier steps count as empty by their stamp, so the table is never cleared; it
  // is filled anew only when it changes size (or the stamp wraps around).
  if (table.size() != slots || ++tableStamp == 0) {
    table.assign(slots, Bucket{0, 0, 0, 0});
    tableStamp = 1;
  }
  tableMask = slots - 1;
  refSlot.resize(refs.size());
  usedSlots.clear();
  // Count the cells per slot (`end` counts until the starts are known)...
  for (std::size_t r = 0; r < refs.size(); ++r) {
    std::uint64_t slot = (refs[r].key * 0x9E3779B97F4A7C15ull) >> tableShift;
    for (;; ++slot) {
      Bucket& b = table[slot & tableMask];
      if (b.stamp != tableStamp) {
        b = {refs[r].key, 0, 0, tableStamp};
        usedSlots.push_back(static_cast<std::uint32_t>(slot & tableMask));
      }
      if (b.key == refs[r].key) {
        ++b.end;
        break;
      }
    }
    refSlot[r] = static_cast<std::uint32_t>(slot & tableMask);
  }
  // ...then each used slot's start, and the cells placed from it in order.
  std::uint32_t next = 0;
  for (const std::uint32_t u : usedSlots) {
    Bucket& b = table[u];
    b.begin = next;
    next += b.end;
    b.end = b.begin;
  }
  sorted.resize(refs.size());
  for (std::size_t r = 0; r < refs.size(); ++r) sorted[table[refSlot[r]].end++] = refs[r];
  refs.swap(sorted);
}

void PhysicsWorld::Impl::testPair(std::uint32_t i, std::uint32_t j) {
  const Entry& a = entries[i];
  const Entry& b = entries[j];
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

// Broad phase: a uniform grid over the ground (x and z) holding the triggers, which every
// collider looks up. Cells are one and a half times the median trigger wide; a volume spanning
// too many cells stays out of the grid and is tested against the triggers directly.
void PhysicsWorld::Impl::findPairs() {
  found.clear();
  const auto n = static_cast<std::uint32_t>(entries.size());
  if (n < 2) return;

  scratch.clear();
  for (const Entry& e : entries)
    if (e.trigger) scratch.push_back(std::max(e.max.x - e.min.x, e.max.z - e.min.z));
  if (scratch.empty()) return;  // only contacts that ended: none found
  auto mid = scratch.begin() + static_cast<std::ptrdiff_t>(scratch.size() / 2);
  std::nth_element(scratch.begin(), mid, scratch.end());
  inverseCellSize = *mid > 1e-4f ? 1 / (1.5f * *mid) : 1.0f;

  refs.clear();
  smallTriggers.clear();
  largeTriggers.clear();
  std::int32_t lo[2], hi[2];
  for (std::uint32_t i = 0; i < n; ++i) {
    Entry& e = entries[i];
    e.large = !cellRange(e, e.lo, e.hi);
    std::copy(e.lo, e.lo + 2, lo);
    std::copy(e.hi, e.hi + 2, hi);
    if (!e.trigger) continue;
    if (e.large) {
      largeTriggers.push_back(i);
      continue;
    }
    smallTriggers.push_back(i);
    for (std::int32_t x = lo[0]; x <= hi[0]; ++x)
      for (std::int32_t z = lo[1]; z <= hi[1]; ++z)
        refs.push_back({cellKey(x, z), i, e.min, e.max});
  }
  buildTable();

  for (std::uint32_t i = 0; i < n; ++i) {
    const Entry& e = entries[i];
    if (!e.large) {
      queryGrid(i, e.lo, e.hi);
    } else if (!e.trigger) {
      for (const std::uint32_t t : smallTriggers) testPair(i, t);
    }
  }
  // A large trigger meets everything directly; a pair of two of them is tested from the first.
  for (const std::uint32_t l : largeTriggers) {
    for (std::uint32_t j = 0; j < n; ++j) {
      if (j == l || (j < l && entries[j].trigger && entries[j].large)) continue;
      testPair(l, j);
    }
  }
  std::sort(found.begin(), found.end());
}

// Tests entry i against the triggers in the cells it covers.
void PhysicsWorld::Impl::queryGrid(std::uint32_t i, const std::int32_t lo[2],
                                   const std::int32_t hi[2]) {
  const Entry& a = entries[i];
  for (std::int32_t x = lo[0]; x <= hi[0]; ++x)
    for (std::int32_t z = lo[1]; z <= hi[1]; ++z) {
      const std::uint64_t key = cellKey(x, z);
      const Bucket* b = bucketOf(key);
      if (b == nullptr) continue;
      for (std::uint32_t r = b->begin; r < b->end; ++r) {
        const CellRef& ref = refs[r];
        const std::uint32_t j = ref.entry;
        // Itself, or a trigger pair seen from its other side.
        if (j == i || (a.trigger && j < i)) continue;
        if (!overlapsBounds(a.min, a.max, ref.min, ref.max)) continue;
        // Report the pair only in the one cell holding the corner where their overlap starts.
        if (cellOf(std::max(a.min.x, ref.min.x)) == x && cellOf(std::max(a.min.z, ref.min.z)) == z)
          testPair(i, j);
      }
    }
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

// Compares this step's contacts with the previous step's: new ones are entries, vanished
// ones between colliders still present are exits, the rest (a collider disabled, hidden or
// destroyed) end silently.
void PhysicsWorld::Impl::diffContacts() {
  current.clear();
  for (const IndexPair& p : found) {
    const Entry& a = entries[p.first];
    const Entry& b = entries[p.second];
    if (std::less<const Collider*>()(a.collider, b.collider))
      current.push_back({a.collider, b.collider, a.object, b.object});
    else
      current.push_back({b.collider, a.collider, b.object, a.object});
  }
  std::sort(current.begin(), current.end(), keyLess);

  // The contacts that began or ended; in a steady frame there are none.
  begun.clear();
  ended.clear();
  std::size_t p = 0, c = 0;
  while (p < previous.size() || c < current.size()) {
    if (c == current.size() || (p < previous.size() && keyLess(previous[p], current[c]))) {
      ended.push_back(previous[p++]);
    } else if (p == previous.size() || keyLess(current[c], previous[p])) {
      begun.push_back(current[c++]);
    } else {
      ++p;
      ++c;
    }
  }
  previous.swap(current);
  if (begun.empty() && ended.empty()) return;

  // Delivery goes in entry order, so map the changed contacts back to entries.
  byAddress.clear();
  for (std::uint32_t i = 0; i < entries.size(); ++i) byAddress.push_back({entries[i].collider, i});
  std::sort(byAddress.begin(), byAddress.end(), [](const auto& l, const auto& r) {
    return std::less<const Collider*>()(l.first, r.first);
  });
  auto toPairs = [this](const std::vector<Contact>& from, std::vector<IndexPair>& out) {
    out.clear();
    for (const Contact& k : from) {
      std::uint32_t i = 0, j = 0;
      if (!indexOf(k.a, i) || !indexOf(k.b, j)) continue;  // stale: ends without an exit
      out.push_back(i < j ? IndexPair{i, j} : IndexPair{j, i});
    }
    std::sort(out.begin(), out.end());
  };
  toPairs(ended, exits);
  toPairs(begun, enters);
  for (const IndexPair& e : exits)
    changes.exits.push_back({entries[e.first].collider, entries[e.second].collider});
  for (const IndexPair& e : enters)
    changes.enters.push_back({entries[e.first].collider, entries[e.second].collider});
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
  // can end: then the colliders are not even looked at beyond their flags.
  if (m.previous.empty() && m.liveTriggers() == 0) return m.changes;
  m.gather();
  m.findPairs();
  m.diffContacts();
  return m.changes;
}

void PhysicsWorld::forgetObject(const GameObject& object) {
  std::erase_if(impl_->previous, [&object](const Contact& c) {
    return isSelfOrDescendant(c.objectA, object) || isSelfOrDescendant(c.objectB, object);
  });
}

void PhysicsWorld::forgetCollider(const Collider& collider) {
  std::erase_if(impl_->previous,
                [&collider](const Contact& c) { return c.a == &collider || c.b == &collider; });
  std::erase(impl_->warnedNonFinite, &collider);
}

void PhysicsWorld::clear() {
  Impl& m = *impl_;
  m.scene = nullptr;
  m.classesSeen = 0;
  m.reservedFor = 0;
  m.movers.clear();
  m.colliders.clear();
  m.entries.clear();
  m.byAddress.clear();
  m.found.clear();
  m.current.clear();
  m.previous.clear();
  m.enters.clear();
  m.exits.clear();
  m.changes.exits.clear();
  m.changes.enters.clear();
  m.warnedNonFinite.clear();
}

std::size_t PhysicsWorld::contactCount() const {
  return impl_->previous.size();
}

}  // namespace vel
