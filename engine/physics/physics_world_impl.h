// The physics world's own state, shared by its files: what it tracks of each collider, the
// contacts it holds, and the steps of a physics step (physics_world.cpp runs the phase and the
// movers; physics_contacts.cpp keeps the colliders up to date and finds the contacts).
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/physics/contact_grid.h"
#include "engine/physics/mover_walk.h"
#include "engine/physics/physics_world.h"
#include "platform/components/box_collider.h"
#include "platform/components/collider.h"
#include "platform/components/sphere_collider.h"

namespace vel::physics_detail {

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
inline std::uint32_t bits(float f) {
  return std::bit_cast<std::uint32_t>(f);
}
inline std::uint32_t differs(const Vec3& l, const Vec3& r) {
  return (bits(l.x) ^ bits(r.x)) | (bits(l.y) ^ bits(r.y)) | (bits(l.z) ^ bits(r.z));
}
inline bool sameShape(const Shape& l, const Shape& r) {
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

inline bool before(const Held& h, const IndexPair& p) {
  return h.i != p.first ? h.i < p.first : h.j < p.second;
}
inline bool before(const IndexPair& p, const Held& h) {
  return p.first != h.i ? p.first < h.i : p.second < h.j;
}

inline bool overlapsBounds(const Vec3& amin, const Vec3& amax, const Vec3& bmin, const Vec3& bmax) {
  return amin.x < bmax.x && bmin.x < amax.x && amin.y < bmax.y && bmin.y < amax.y &&
         amin.z < bmax.z && bmin.z < amax.z;
}

inline bool finite(const Vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Whether [lo, hi] and [elo, ehi] overlap; a body without extent counts when it is on the edge.
inline bool spans(float lo, float hi, float elo, float ehi) {
  return lo == hi ? elo <= lo && lo <= ehi : lo < ehi && elo < hi;
}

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
inline bool moverBefore(const ClassBinding* l, const ClassBinding* r) {
  if (l->motionGroup != r->motionGroup) return l->motionGroup < r->motionGroup;
  return l->typeName < r->typeName;
}
inline bool colliderBefore(const ClassBinding* l, const ClassBinding* r) {
  if (l->contactOrder != r->contactOrder) return l->contactOrder < r->contactOrder;
  return l->typeName < r->typeName;
}

}  // namespace vel::physics_detail

namespace vel {

struct PhysicsWorld::Impl {
  using Held = physics_detail::Held;
  using IndexPair = physics_detail::IndexPair;
  using Kind = physics_detail::Kind;
  using Tracked = physics_detail::Tracked;
  using ContactGrid = physics_detail::ContactGrid;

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

}  // namespace vel
