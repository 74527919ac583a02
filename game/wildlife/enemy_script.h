// A wild animal the player hunts: it wanders its route while the player is near, fights
// within reach (bears stand guard and charge instead), bites through its fight animation,
// takes the player's hits and, on death, pays the kill rewards and is removed 2 s later.
//
// It has no per-frame hook of its own: while active it subscribes UpdateMovement to the
// level's Move event (LevelEvents), which the level raises once per frame during play; it
// tells the level its bites, kills and removal through that interface.
//
// Scene layout it relies on: the animal's parent has the route points container at child 1
// (each point carries a MeshRenderer); the health bar Image sits at child 3/0/0 of the animal
// (1/0/0 for an ibex); the animal carries a NavAgent, an Animator, a BoxCollider and a
// MinimapMarker. Anything missing is reported as one warning and skipped.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/wildlife/animal_type.h"
#include "platform/component.h"
#include "platform/components/animator.h"
#include "platform/math.h"

class LevelEvents;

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
  // One movement-and-fight step; called only through LevelEvents::Move.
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

  // What a movement step does not read (the designer's other fields, the parts and state for
  // hits and death), kept apart: the scripts of a herd are walked one after another every
  // frame, and each is then three cache lines.
  struct Rest {
    // A herd's rests lie one after another, as their scripts do.
    VEL_OWN_POOL()

    vel::Image* HealthBar = nullptr;          // fill = health / 100
    float Defense = 50;                       // health one player hit takes off
    float AttackPower = 5;                    // health one bite takes off the player
    vel::GameObject* PointsObject = nullptr;  // the route points container
    vel::GameObject* damagetext = nullptr;    // floating damage text; only hidden here

   private:
    friend class EnemyScript;
    vel::BoxCollider* collider = nullptr;
    vel::MinimapMarker* marker = nullptr;
    vel::Animator::FlagSlot deadSlot;
    vel::Animator::FlagSlot attackSlot;
    bool dead = false;            // the death sequence has run since the last activation
    bool warnedNoPlayer = false;  // one warning per activation, not one per frame
    // How many components the object had when findParts last looked: an object's components
    // are only ever added to, so while the count stays the parts found stay the same.
    std::size_t partsLookedAmong = 0;
  };
  Rest& rest() { return *rest_; }
  const Rest& rest() const { return *rest_; }
  // The route points in the container's order, written by activation and through the binding
  // only (so that the positions kept from them are known to hold).
  const std::vector<vel::GameObject*>& points() const { return points_; }

  // The fields in the order a movement step reads them, in the component's first 192 bytes
  // (with the object pointer the component starts with).
  LevelEvents* Handler = nullptr;     // the level, looked up on every activation
  vel::GameObject* Player = nullptr;  // whom this animal watches, charges and bites

 private:
  vel::NavAgent* agent_ = nullptr;
  vel::Animator* animator_ = nullptr;
  std::vector<vel::GameObject*> points_;

 public:
  AnimalType AnimalTyp = AnimalType::Rabbit;  // set in the scene data
  float health = 100;                         // 100 on every activation
  std::int32_t currentLevel = 1;              // the level, read on activation and removal
  std::int32_t currentPoint = 0;              // index into points() of the point headed for
  float DisPoint = 0;                         // distance to the current movement target
  bool islook = false;                        // face the player at the end of each step

 private:
  // What the script remembers across steps holds while rememberedAt_ is rememberNow(): bit i
  // of keptMask_ says that keptAt_[i] holds route point i's world position, bit f of
  // knownFlags_ that bit f of flagValues_ is flag f's value on animator_ as this script set it.
  // Then a step reads neither the route nor the animator. Routes have a few points.
  static constexpr std::size_t kKeptPoints = 4;
  std::uint8_t keptMask_ = 0;
  std::uint8_t knownFlags_ = 0;
  std::uint8_t flagValues_ = 0;
  // Where the flags a step sets live on animator_ (looked up by name on the first set; found
  // again when findParts finds another animator).
  vel::Animator::FlagSlot movingSlot_;
  vel::Animator::FlagSlot fightingSlot_;
  std::uint64_t rememberedAt_ = 0;
  std::array<vel::Vec3, kKeptPoints> keptAt_{};
  std::unique_ptr<Rest> rest_ = std::make_unique<Rest>();

  enum class Flag { Moving, Fighting, Dead, Attack };
  void setFlag(Flag flag, bool value);
  // The same within a step, which forgot what no longer held at its start.
  void setFlagInStep(Flag flag, bool value);
  void setFlagOnAnimator(Flag flag, bool value);
  void stop();
  // The count of what can outdate what the script remembers: writes of fields by name, changes
  // of watched poses and of animator flags. Each only grows, so their sum stays while all do.
  static std::uint64_t rememberNow();
  // Forgets what no longer holds, and notes that what it remembers from now on does.
  void forgetIfOutdated();
  // The world position of the route point at currentPoint; false when the route has none
  // there. Called in a step only. The positions of the first route points are kept while the
  // fields as written through the binding and every watched pose stay as they were (route
  // points stand still), so a step, and a new choice of point, reads neither the list nor the
  // points. The kept case is inline; readRoutePoint reads the point and keeps it.
  bool routePoint(vel::Vec3& at);
  bool readRoutePoint(std::size_t i, vel::Vec3& at);
  // Whether the animal already looks along `direction` (world, of that squared length), upright.
  bool alreadyFacing(vel::Vec3 direction, float lengthSquared) const;
  void findParts();
};
