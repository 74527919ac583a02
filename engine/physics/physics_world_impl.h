// The physics world's state, shared by the files that carry its step and its list of
// colliders. Only those files include it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/physics/contact_grid.h"
#include "engine/physics/physics_world.h"
#include "engine/scene.h"
#include "platform/math.h"

namespace vel {

namespace physics_detail {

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

}  // namespace physics_detail

struct PhysicsWorld::Impl {
  using Kind = physics_detail::Kind;
  using Tracked = physics_detail::Tracked;
  using Held = physics_detail::Held;
  using IndexPair = physics_detail::IndexPair;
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

}  // namespace vel
