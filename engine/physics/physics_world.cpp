#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/engine.h"
#include "platform/components/animal_controller.h"
#include "platform/components/box_collider.h"
#include "platform/components/collider.h"
#include "platform/components/nav_agent.h"
#include "platform/components/rigid_body.h"
#include "platform/components/sphere_collider.h"
#include "platform/format.h"
#include "platform/log.h"

namespace vel {

namespace {

constexpr float kGravity = 9.81f;
// A support counts as below a body when its top is at most this far above the body's bottom
// (the bottom of a body resting on it is recomputed with rounding every step).
constexpr float kSupportTolerance = 1e-3f;
// A collider spanning more grid cells than this is tested against every other one instead.
constexpr std::int64_t kMaxCellsPerEntry = 64;
// Cell coordinates are clamped to 21 bits each, so that a cell packs into one 64-bit key;
// volumes beyond that range share the border cells (slower there, still exact).
constexpr std::int32_t kCellLimit = (1 << 20) - 1;

struct Cell {
  std::int32_t x, y, z;
};

std::uint64_t cellKey(std::int32_t x, std::int32_t y, std::int32_t z) {
  constexpr std::uint64_t kMask = (1u << 21) - 1;
  return (static_cast<std::uint64_t>(x + kCellLimit + 1) & kMask) |
         ((static_cast<std::uint64_t>(y + kCellLimit + 1) & kMask) << 21) |
         ((static_cast<std::uint64_t>(z + kCellLimit + 1) & kMask) << 42);
}

struct Entry {
  Collider* collider;
  GameObject* object;
  Vec3 min, max;
  bool trigger;
  bool large = false;  // spans too many cells for the grid
  Cell lo{}, hi{};     // the cells it covers, when not large
};

// One cell covered by one trigger, with the trigger's bounds, so that most candidates are
// rejected without touching their entry.
struct CellRef {
  std::uint64_t key;
  std::uint32_t entry;
  std::uint32_t bucket;
  Vec3 min, max;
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

bool strictOverlap(const Entry& a, const Entry& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y &&
         a.min.z < b.max.z && b.min.z < a.max.z;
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

bool live(const Collider& c) {
  return c.isActiveAndEnabled() && !c.object().destroyed();
}

// The bucket of a cell: the grid tiled with a period of `1 << bits` cells along x and z and 4
// along y, so that neighbouring cells land in neighbouring buckets and a sweep over space
// walks memory in order. Cells of different tiles that share a bucket are told apart by key.
std::uint32_t bucketOf(const Cell& c, unsigned bitsXZ) {
  const std::uint32_t m = (1u << bitsXZ) - 1;
  return (static_cast<std::uint32_t>(c.x) & m) | ((static_cast<std::uint32_t>(c.z) & m) << bitsXZ) |
         ((static_cast<std::uint32_t>(c.y) & 3u) << (2 * bitsXZ));
}

}  // namespace

struct PhysicsWorld::Impl {
  std::vector<Entry> entries;
  std::vector<std::pair<const Collider*, std::uint32_t>> byAddress;  // sorted by address
  std::vector<float> scratch;
  std::vector<CellRef> cells;
  std::vector<CellRef> bucketed;
  std::vector<std::uint32_t> bucketStart;
  std::vector<std::uint32_t> queryStart;
  std::vector<std::uint32_t> queryOrder;  // entries to query, in the order of their buckets
  unsigned bitsXZ = 2;
  std::vector<std::uint32_t> large;
  std::vector<IndexPair> found;
  std::vector<Contact> current;
  std::vector<Contact> previous;      // sorted by key
  std::vector<Contact> begun, ended;  // this step's changes
  std::vector<IndexPair> enters, exits;
  std::vector<const Collider*> warnedNonFinite;
  double cellSize = 1;
  double inverseCellSize = 1;

  void gather(const Scene& scene);
  void moveBodies(const Scene& scene, float dt);
  void findPairs();
  std::int32_t cellOf(float v) const;
  Cell cellOf(const Vec3& p) const { return {cellOf(p.x), cellOf(p.y), cellOf(p.z)}; }
  std::uint64_t keyOf(const Vec3& p) const {
    return cellKey(cellOf(p.x), cellOf(p.y), cellOf(p.z));
  }
  bool spansFewCells(const Entry& e, Cell& lo, Cell& hi) const;
  void queryGrid(std::uint32_t i);
  static Cell cellOfKey(std::uint64_t key) {
    constexpr std::uint64_t kMask = (1u << 21) - 1;
    auto part = [](std::uint64_t v) { return static_cast<std::int32_t>(v) - kCellLimit - 1; };
    return {part(key & kMask), part((key >> 21) & kMask), part((key >> 42) & kMask)};
  }
  void testPair(std::uint32_t i, std::uint32_t j);
  bool indexOf(const Collider* c, std::uint32_t& index) const;
  void diffContacts();
};

PhysicsWorld::~PhysicsWorld() {
  delete impl_;
}

void PhysicsWorld::Impl::gather(const Scene& scene) {
  entries.clear();
  for (const ClassBinding* type : {&BoxCollider::bindings(), &SphereCollider::bindings()}) {
    for (Component* c : scene.componentsOf(*type)) {
      auto* collider = static_cast<Collider*>(c);
      if (!live(*collider)) continue;
      Entry e{collider, &collider->object(), {}, {}, collider->isTrigger};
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

// Dynamic bodies move by their velocity, fall under gravity when they use it, and stop on
// the ground plane or on the top of a solid collider under them.
void PhysicsWorld::Impl::moveBodies(const Scene& scene, float dt) {
  const auto& bodies = scene.componentsOf(RigidBody::bindings());
  bool gathered = false;
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    auto* body = static_cast<RigidBody*>(bodies[i]);
    if (body->isKinematic || !body->isActiveAndEnabled() || body->object().destroyed()) continue;
    if (!gathered) {
      gather(scene);  // the supports, as they stand before anything moves this step
      gathered = true;
    }
    GameObject& o = body->object();

    // The body's extent is that of its first solid collider, else of any, else its origin.
    const Collider* own = nullptr;
    for (const auto& c : o.components()) {
      auto* collider = dynamic_cast<const Collider*>(c.get());
      if (collider == nullptr || !collider->isActiveAndEnabled()) continue;
      if (own == nullptr || (own->isTrigger && !collider->isTrigger)) own = collider;
    }
    Vec3 bmin = o.position(), bmax = bmin;
    if (own != nullptr) own->worldBounds(bmin, bmax);

    if (body->useGravity) body->velocity.y -= kGravity * dt;
    Vec3 delta = body->velocity * dt;
    if (!finite(delta) || !finite(bmin) || !finite(bmax)) continue;

    const float bottom = bmin.y;
    if (delta.y < 0 || bottom < 0) {
      float ground = 0;
      for (const Entry& e : entries) {
        if (e.trigger || isSelfOrDescendant(e.object, o)) continue;
        const bool under =
            spans(bmin.x, bmax.x, e.min.x, e.max.x) && spans(bmin.z, bmax.z, e.min.z, e.max.z);
        if (under && e.max.y <= bottom + kSupportTolerance) ground = std::max(ground, e.max.y);
      }
      if (bottom + delta.y <= ground) {
        delta.y = ground - bottom;
        if (body->velocity.y < 0) body->velocity.y = 0;
      }
    }
    o.setPosition(o.position() + delta);
  }
}

std::int32_t PhysicsWorld::Impl::cellOf(float v) const {
  const double c = std::clamp(std::floor(static_cast<double>(v) * inverseCellSize),
                              -static_cast<double>(kCellLimit), static_cast<double>(kCellLimit));
  return static_cast<std::int32_t>(c);
}

bool PhysicsWorld::Impl::spansFewCells(const Entry& e, Cell& lo, Cell& hi) const {
  lo = cellOf(e.min);
  hi = cellOf(e.max);
  const std::int64_t nx = std::int64_t{hi.x} - lo.x + 1, ny = std::int64_t{hi.y} - lo.y + 1,
                     nz = std::int64_t{hi.z} - lo.z + 1;
  return nx <= kMaxCellsPerEntry && ny <= kMaxCellsPerEntry && nz <= kMaxCellsPerEntry &&
         nx * ny * nz <= kMaxCellsPerEntry;
}

void PhysicsWorld::Impl::testPair(std::uint32_t i, std::uint32_t j) {
  const Entry& a = entries[i];
  const Entry& b = entries[j];
  if (!a.trigger && !b.trigger) return;
  if (a.object == b.object) return;  // an object's own volumes do not touch each other
  if (!strictOverlap(a, b)) return;
  // Each overlaps() may be a conservative test (bounds only); both agreeing is the tighter one.
  if (!a.collider->overlaps(*b.collider) || !b.collider->overlaps(*a.collider)) return;
  found.push_back(i < j ? IndexPair{i, j} : IndexPair{j, i});
}

// Broad phase: a uniform grid hashed into buckets by a counting sort, so the cost is linear in
// the number of colliders (plus the pairs that share a cell). Only contacts with a trigger
// count, so only triggers are put in the grid and every collider looks up the cells it covers.
// Cells are one and a half times the median collider wide; a collider much larger stays out
// of the grid and is tested against all others.
void PhysicsWorld::Impl::findPairs() {
  found.clear();
  const auto n = static_cast<std::uint32_t>(entries.size());
  if (n < 2) return;

  scratch.clear();
  for (const Entry& e : entries)
    scratch.push_back(std::max({e.max.x - e.min.x, e.max.y - e.min.y, e.max.z - e.min.z}));
  auto mid = scratch.begin() + static_cast<std::ptrdiff_t>(scratch.size() / 2);
  std::nth_element(scratch.begin(), mid, scratch.end());
  cellSize = *mid > 1e-4f ? 1.5 * static_cast<double>(*mid) : 1.0;
  inverseCellSize = 1.0 / cellSize;

  cells.clear();
  large.clear();
  for (std::uint32_t i = 0; i < n; ++i) {
    Entry& e = entries[i];
    e.large = !spansFewCells(e, e.lo, e.hi);
    if (e.large) {
      large.push_back(i);
      continue;
    }
    if (!e.trigger) continue;
    for (std::int32_t x = e.lo.x; x <= e.hi.x; ++x)
      for (std::int32_t y = e.lo.y; y <= e.hi.y; ++y)
        for (std::int32_t z = e.lo.z; z <= e.hi.z; ++z)
          cells.push_back({cellKey(x, y, z), i, 0, e.min, e.max});
  }

  // About two buckets per covered cell, and never fewer than the entries.
  bitsXZ = 2;
  while ((std::size_t{4} << (2 * bitsXZ)) < 2 * std::max(cells.size(), static_cast<std::size_t>(n)))
    ++bitsXZ;
  const std::size_t buckets = std::size_t{4} << (2 * bitsXZ);
  bucketStart.assign(buckets + 1, 0);
  for (CellRef& r : cells) {
    r.bucket = bucketOf(cellOfKey(r.key), bitsXZ);
    ++bucketStart[r.bucket + 1];
  }
  for (std::size_t b = 0; b < buckets; ++b) bucketStart[b + 1] += bucketStart[b];
  bucketed.resize(cells.size());
  // Fill bucket b from its start; afterwards bucketStart[b] is where bucket b + 1 begins...
  for (const CellRef& r : cells) bucketed[bucketStart[r.bucket]++] = r;
  // ...so shift back by one bucket to get the starts again.
  for (std::size_t b = buckets; b > 0; --b) bucketStart[b] = bucketStart[b - 1];
  bucketStart[0] = 0;

  // Query in the order of the buckets of the entries' first cells, so that consecutive queries
  // read neighbouring buckets (a counting sort again: linear).
  queryStart.assign(buckets + 1, 0);
  for (std::uint32_t i = 0; i < n; ++i)
    if (!entries[i].large) ++queryStart[bucketOf(entries[i].lo, bitsXZ) + 1];
  for (std::size_t b = 0; b < buckets; ++b) queryStart[b + 1] += queryStart[b];
  queryOrder.resize(queryStart[buckets]);
  for (std::uint32_t i = 0; i < n; ++i)
    if (!entries[i].large) queryOrder[queryStart[bucketOf(entries[i].lo, bitsXZ)]++] = i;

  for (const std::uint32_t i : queryOrder) queryGrid(i);

  // `large` is in ascending order; a pair of two large entries is tested from its first one.
  for (const std::uint32_t l : large) {
    for (std::uint32_t j = 0; j < n; ++j) {
      if (j == l || (j < l && entries[j].large)) continue;
      testPair(l, j);
    }
  }
  std::sort(found.begin(), found.end());
}

// Tests entry i against the triggers in the cells it covers.
void PhysicsWorld::Impl::queryGrid(std::uint32_t i) {
  const Entry& a = entries[i];
  for (std::int32_t x = a.lo.x; x <= a.hi.x; ++x)
    for (std::int32_t y = a.lo.y; y <= a.hi.y; ++y)
      for (std::int32_t z = a.lo.z; z <= a.hi.z; ++z) {
        const std::uint64_t key = cellKey(x, y, z);
        const std::uint32_t b = bucketOf(Cell{x, y, z}, bitsXZ);
        for (std::uint32_t r = bucketStart[b]; r < bucketStart[b + 1]; ++r) {
          const CellRef& ref = bucketed[r];
          const std::uint32_t j = ref.entry;
          // Another cell in the same bucket, itself, or a trigger pair seen from its other side.
          if (ref.key != key || j == i || (a.trigger && j < i)) continue;
          if (!(a.min.x < ref.max.x && ref.min.x < a.max.x && a.min.y < ref.max.y &&
                ref.min.y < a.max.y && a.min.z < ref.max.z && ref.min.z < a.max.z))
            continue;
          // Report the pair only in the one cell holding the corner where their overlap starts.
          const Vec3 corner{std::max(a.min.x, ref.min.x), std::max(a.min.y, ref.min.y),
                            std::max(a.min.z, ref.min.z)};
          if (keyOf(corner) == key) testPair(i, j);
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
  enters.clear();
  exits.clear();
  if (!begun.empty() || !ended.empty()) {
    // Delivery goes in entry order, so map the changed contacts back to entries.
    byAddress.clear();
    for (std::uint32_t i = 0; i < entries.size(); ++i)
      byAddress.push_back({entries[i].collider, i});
    std::sort(byAddress.begin(), byAddress.end(), [](const auto& l, const auto& r) {
      return std::less<const Collider*>()(l.first, r.first);
    });
    auto toPair = [this](const Contact& k, std::vector<IndexPair>& out) {
      std::uint32_t i = 0, j = 0;
      if (!indexOf(k.a, i) || !indexOf(k.b, j)) return;  // stale: ends without an exit
      out.push_back(i < j ? IndexPair{i, j} : IndexPair{j, i});
    };
    for (const Contact& k : ended) toPair(k, exits);
    for (const Contact& k : begun) toPair(k, enters);
    std::sort(enters.begin(), enters.end());
    std::sort(exits.begin(), exits.end());
  }
  previous.swap(current);
}

void PhysicsWorld::step(Scene& scene, float deltaTime) {
  if (impl_ == nullptr) impl_ = new Impl;
  Impl& m = *impl_;
  if (!std::isfinite(deltaTime) || deltaTime < 0) deltaTime = 0;

  // (1) Motion. By index: the lists are the scene's own and stay valid, but not their ends.
  m.moveBodies(scene, deltaTime);
  const auto& agents = scene.componentsOf(NavAgent::bindings());
  for (std::size_t i = 0; i < agents.size(); ++i) {
    auto* agent = static_cast<NavAgent*>(agents[i]);
    if (agent->isActiveAndEnabled() && !agent->object().destroyed()) agent->move(deltaTime);
  }
  const auto& controllers = scene.componentsOf(AnimalController::bindings());
  for (std::size_t i = 0; i < controllers.size(); ++i) {
    auto* controller = static_cast<AnimalController*>(controllers[i]);
    if (controller->isActiveAndEnabled() && !controller->object().destroyed())
      controller->move(deltaTime);
  }

  // (2) Contacts.
  m.gather(scene);
  m.findPairs();
  m.diffContacts();

  // Exits first, so that an object leaving one trigger and entering another in the same step
  // ends up knowing the new one. A hook may disable a collider or hide an object; the contacts
  // of those end silently, so each side is delivered only while both colliders are live.
  auto deliver = [this, &m](const std::vector<IndexPair>& events, bool enter) {
    for (const IndexPair& e : events) {
      Collider& a = *m.entries[e.first].collider;
      Collider& b = *m.entries[e.second].collider;
      if (!live(a) || !live(b)) continue;
      enter ? engine_.deliverTriggerEnter(a.object(), b)
            : engine_.deliverTriggerExit(a.object(), b);
      if (!live(a) || !live(b)) continue;
      enter ? engine_.deliverTriggerEnter(b.object(), a)
            : engine_.deliverTriggerExit(b.object(), a);
    }
  };
  deliver(m.exits, false);
  deliver(m.enters, true);
}

void PhysicsWorld::forgetObject(const GameObject& object) {
  if (impl_ == nullptr) return;
  std::erase_if(impl_->previous, [&object](const Contact& c) {
    return isSelfOrDescendant(c.objectA, object) || isSelfOrDescendant(c.objectB, object);
  });
}

void PhysicsWorld::forgetCollider(const Collider& collider) {
  if (impl_ == nullptr) return;
  std::erase_if(impl_->previous,
                [&collider](const Contact& c) { return c.a == &collider || c.b == &collider; });
  std::erase(impl_->warnedNonFinite, &collider);
}

void PhysicsWorld::clear() {
  if (impl_ == nullptr) return;
  Impl& m = *impl_;
  m.entries.clear();
  m.byAddress.clear();
  m.found.clear();
  m.current.clear();
  m.previous.clear();
  m.enters.clear();
  m.exits.clear();
  m.warnedNonFinite.clear();
}

std::size_t PhysicsWorld::contactCount() const {
  return impl_ ? impl_->previous.size() : 0;
}

}  // namespace vel
