// A wild animal the player hunts: it wanders its route while the player is near, fights
// within reach (bears stand guard and charge instead), bites through its fight animation,
// takes the player's hits and, on death, pays the kill rewards and is removed 2 s later.
//
// It has no per-frame hook of its own: while active it subscribes UpdateMovement to the
// level controller's Move event, which the controller raises once per frame during play.
//
// Scene layout it relies on: the animal's parent has the route points container at child 1
// (each point carries a MeshRenderer); the health bar Image sits at child 3/0/0 of the animal
// (1/0/0 for an ibex); the animal carries a NavAgent, an Animator, a BoxCollider and a
// MinimapMarker. Anything missing is reported as one warning and skipped.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/wildlife/animal_type.h"
#include "platform/component.h"
#include "platform/components/animator.h"
#include "platform/math.h"

class GameplayHandlerScript;

namespace vel {
class BoxCollider;
class GameObject;
class Image;
class MinimapMarker;
class NavAgent;
}  // namespace vel

class EnemyScript : public vel::Component {
  VEL_COMPONENT(EnemyScript)

 public:
  // One movement-and-fight step; called only through GameplayHandlerScript::Move.
  void UpdateMovement();
  // The animal takes one hit; at zero health or below the death sequence runs once.
  void damagecall();
  // One bite on the player (called by the fight animation); clears "Attack" outside play.
  void Damage();
  // Hides the floating damage text (called from animation data).
  void damageof();
  // Switches off the mesh renderer of every route point.
  void HidePoints();
  // Removal 2 s after death; runs through the delayed call "EnemyFalse".
  void EnemyFalse();

  void onActivate() override;
  void onDeactivate() override;
  void onTriggerEnter(vel::Collider& other) override;

  // The fields in the order a movement step reads them, so that a step reads only the
  // component's first 208 bytes (with the object pointer the component starts with): the
  // scene's fields and the parts it uses, then the kept route positions, then the rest.
  GameplayHandlerScript* Handler = nullptr;  // looked up on every activation
  vel::GameObject* Player = nullptr;         // whom this animal watches, charges and bites

 private:
  vel::NavAgent* agent_ = nullptr;
  vel::Animator* animator_ = nullptr;

 public:
  std::vector<vel::GameObject*> Points;       // route points in the container's order
  AnimalType AnimalTyp = AnimalType::Rabbit;  // set in the scene data
  float health = 100;                         // 100 on every activation
  std::int32_t currentLevel = 1;              // the level, read on activation and removal
  std::int32_t currentPoint = 0;              // index into Points of the point headed for
  float DisPoint = 0;                         // distance to the current movement target
  bool islook = false;                        // face the player at the end of each step

 private:
  // What routePoint() keeps: bit i of keptMask_ says that keptAt_[i] holds point i's world
  // position, read from the list as it stood (its first element and its size) at the counts
  // of field writes and watched pose changes below. Routes have a few points.
  static constexpr std::size_t kKeptPoints = 4;
  std::uint8_t keptMask_ = 0;
  // The flags' values as this script last set them on animator_: bit f of knownFlags_ says that
  // bit f of flagValues_ is flag f's value, true while Animator::flagChanges() is flagsSeen_.
  // A step then sets a flag to the value it holds without reading the animator.
  std::uint8_t knownFlags_ = 0;
  std::uint8_t flagValues_ = 0;
  // Where the flags a step sets live on animator_ (looked up by name on the first set; found
  // again when findParts finds another animator).
  vel::Animator::FlagSlot movingSlot_;
  vel::Animator::FlagSlot fightingSlot_;
  std::uint64_t flagsSeen_ = 0;
  vel::GameObject* const* keptList_ = nullptr;
  std::size_t keptListSize_ = 0;
  // fieldWrites() + watchedPoseChanges() when the kept positions were read: both counts only
  // grow, so the sum stays while both do.
  std::uint64_t keptStamp_ = 0;
  std::array<vel::Vec3, kKeptPoints> keptAt_{};

 public:
  vel::Image* HealthBar = nullptr;          // fill = health / 100
  float Defense = 50;                       // health one player hit takes off
  float AttackPower = 5;                    // health one bite takes off the player
  vel::GameObject* PointsObject = nullptr;  // the route points container
  vel::GameObject* damagetext = nullptr;    // floating damage text; only hidden here

 private:
  enum class Flag { Moving, Fighting, Dead, Attack };
  void setFlag(Flag flag, bool value);
  void setFlagOnAnimator(Flag flag, bool value);
  void stop();
  // The world position of the route point at currentPoint; false when the route has none
  // there. The positions of the first route points are kept while the list, the component's
  // fields as written through its binding and every watched pose stay as they were (route
  // points stand still), so a step, and a new choice of point, reads neither the list nor the
  // points. The kept case is inline; readRoutePoint reads the point and keeps it.
  bool routePoint(vel::Vec3& at);
  bool readRoutePoint(std::size_t i, vel::Vec3& at);
  // Whether the kept positions were read from the list, fields and poses as they stand.
  bool keptStillHolds() const;
  static std::uint64_t keptNow();
  // Whether the animal already looks along `direction` (world, of that squared length), upright.
  bool alreadyFacing(vel::Vec3 direction, float lengthSquared) const;
  void findParts();

  vel::BoxCollider* collider_ = nullptr;
  vel::MinimapMarker* marker_ = nullptr;
  vel::Animator::FlagSlot deadSlot_;
  vel::Animator::FlagSlot attackSlot_;
  bool dead_ = false;            // the death sequence has run since the last activation
  bool warnedNoPlayer_ = false;  // one warning per activation, not one per frame
  // How many components the object had when findParts last looked: an object's components are
  // only ever added to, so while the count stays the parts found stay the same.
  std::size_t partsLookedAmong_ = 0;
};
