#include "game/wildlife/enemy_script.h"

#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <tuple>

#include "game/play/level_events.h"
#include "game/profile/profile_keys.h"
#include "platform/components/animator.h"
#include "platform/components/box_collider.h"
#include "platform/components/image.h"
#include "platform/components/mesh_renderer.h"
#include "platform/components/minimap_marker.h"
#include "platform/components/nav_agent.h"
#include "platform/format.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/profile.h"
#include "platform/random.h"
#include "platform/scene.h"

namespace {

constexpr float kAwarenessRange = 15;
constexpr float kChargeRange = 6;
constexpr float kFightRange = 3;
constexpr float kFightRangeLevel7 = 1.5f;
constexpr float kArrivalDistance = 3;
// The same ranges as bounds on squared distances, which decide exactly as the distances do;
// a squared offset below kNoTurnSquared is shorter than 1e-6, too short to face along.
constexpr float kAwarenessRangeSquared = vel::shorterThanSquared(kAwarenessRange);
constexpr float kChargeRangeSquared = vel::shorterThanSquared(kChargeRange);
constexpr float kFightRangeSquared = vel::shorterThanSquared(kFightRange);
constexpr float kFightRangeLevel7Squared = vel::shorterThanSquared(kFightRangeLevel7);
constexpr float kNoTurnSquared = vel::shorterThanSquared(1e-6f);

// The step's debug lines within fight range and outside it.
constexpr vel::LogText kFightLine("tota Pyar");
constexpr vel::LogText kWanderLine("fight Fight ");
constexpr float kFullHealth = 100;
constexpr float kRemovalDelay = 2;
constexpr std::int32_t kPreyLevel = 11;    // a kill leaves a prey item to carry
constexpr std::int32_t kHuntersLevel = 9;  // the controller hands each ibex its own hunter

using Cry = LevelEvents::DeathCry;

// What sets one kind apart. Empty strings and null keys mean "none"; the level plays the cry.
struct KindRow {
  std::string_view tag;
  float defense;
  float attackPower;
  const keys::IntKey* killKey;
  Cry deathCry;
  std::string_view attackerName;
};

constexpr std::array<KindRow, 9> kKinds = {{
    {"Rabbits", 100, 5, &keys::RabbitsKilled, Cry::Pig, ""},
    {"Fox", 50, 5, &keys::FoxKilled, Cry::Fox, ""},
    {"Deer", 50, 5, &keys::DeerKilled, Cry::Deer, "Deer"},
    {"Ibex", 50, 5, &keys::IbexKilled, Cry::None, ""},
    {"Sheep", 50, 5, nullptr, Cry::None, ""},
    {"Bear", 50, 5, &keys::BearKilled, Cry::Bear, "Bear"},
    {"Moose", 50, 5, nullptr, Cry::None, ""},
    {"Pig", 50, 5, &keys::PigKilled, Cry::Pig, ""},
    {"Crocodile", 50, 10, nullptr, Cry::None, ""},
}};

// A kind number outside the table (bad scene data) behaves as a plain fighter that keeps
// its tag and counts no statistic of its own.
constexpr KindRow kUnknownKind = {"", 50, 5, nullptr, Cry::None, ""};

const KindRow& rowOf(AnimalType kind) {
  auto i = static_cast<std::int32_t>(kind);
  return i >= 0 && i < static_cast<std::int32_t>(kKinds.size())
             ? kKinds[static_cast<std::size_t>(i)]
             : kUnknownKind;
}

}  // namespace

// A herd's movement steps walk the scripts one after another: each is three cache lines, all
// of which a step reads (the rest lives apart, in EnemyScript::Rest).
static_assert(sizeof(EnemyScript) <= 192, "a wild animal's script outgrew three cache lines");

const vel::ClassBinding& EnemyScript::bindings() {
  static const vel::ClassBinding table =
      vel::BindingBuilder<EnemyScript>("EnemyScript")
          .field("AnimalTyp", &EnemyScript::AnimalTyp)
          .field("Handler", &EnemyScript::Handler)
          .field("Player", &EnemyScript::Player)
          .field("HealthBar", &EnemyScript::rest_, &Rest::HealthBar)
          .field("health", &EnemyScript::health)
          .field("Defense", &EnemyScript::rest_, &Rest::Defense)
          .field("AttackPower", &EnemyScript::rest_, &Rest::AttackPower)
          .field("islook", &EnemyScript::islook)
          .field("currentLevel", &EnemyScript::currentLevel)
          .field("PointsObject", &EnemyScript::rest_, &Rest::PointsObject)
          .field("Points", &EnemyScript::points_)
          .field("currentPoint", &EnemyScript::currentPoint)
          .field("DisPoint", &EnemyScript::DisPoint)
          .field("damagetext", &EnemyScript::rest_, &Rest::damagetext)
          .op("UpdateMovement", &EnemyScript::UpdateMovement)
          .op("damagecall", &EnemyScript::damagecall)
          .op("Damage", &EnemyScript::Damage)
          .op("damageof", &EnemyScript::damageof)
          .op("HidePoints", &EnemyScript::HidePoints)
          .op("EnemyFalse", &EnemyScript::EnemyFalse)
          .build();
  return table;
}

void EnemyScript::onActivate() {
  // The object's path, built only for a warning (a herd shown at once activates thousands).
  const auto where = [this] { return object().path(); };
  currentLevel = keys::read(keys::CurrentLevel);
  islook = false;
  rest_->dead = false;
  rest_->warnedNoPlayer = false;

  Handler = vel::scene::find<LevelEvents>();
  if (Handler == nullptr) vel::logWarning("EnemyScript on " + where() + ": no level controller");
  if (currentLevel != kHuntersLevel && Handler != nullptr) Player = Handler->player();

  const bool ibex = AnimalTyp == AnimalType::Ibex;
  rest_->HealthBar = nullptr;
  if (vel::GameObject* bar = vel::childAt(&object(), {ibex ? 1 : 3, 0, 0})) {
    rest_->HealthBar = bar->get<vel::Image>();
    if (rest_->HealthBar == nullptr)
      vel::logWarning("EnemyScript on " + where() + ": no Image on " + bar->path());
  }

  points_.clear();
  keptMask_ = 0;
  vel::GameObject* parent = object().parent();
  rest_->PointsObject = parent != nullptr ? parent->child(1) : nullptr;
  if (rest_->PointsObject != nullptr) {
    points_.assign(rest_->PointsObject->children().begin(), rest_->PointsObject->children().end());
    // HidePoints reads each point's components below: in a large herd, a wait on memory each,
    // which the work in between covers when asked for now.
    for (const vel::GameObject* point : points_)
      if (point != nullptr && !point->components().empty())
        __builtin_prefetch(point->components().data());
  } else {
    vel::logWarning("EnemyScript on " + where() + ": no route points container at child 1 of " +
                    (parent != nullptr ? parent->path() : std::string("its parent (none)")));
  }
  if (points_.empty() && rest_->PointsObject != nullptr && AnimalTyp != AnimalType::Bear)
    vel::logWarning("EnemyScript on " + where() + ": no route points; it stands still");
  currentPoint = vel::randomRange(0, static_cast<std::int32_t>(points_.size()));

  const KindRow& row = rowOf(AnimalTyp);
  if (row.tag.empty()) {
    vel::logWarning("EnemyScript on " + where() + ": unknown AnimalTyp " +
                    std::to_string(static_cast<std::int32_t>(AnimalTyp)));
  } else if (object().tag() != row.tag) {
    object().setTag(row.tag);
  }
  health = kFullHealth;
  rest_->Defense = row.defense;
  rest_->AttackPower = row.attackPower;

  findParts();
  setFlag(Flag::Moving, false);
  setFlag(Flag::Dead, false);
  setFlag(Flag::Fighting, false);
  if (rest_->HealthBar != nullptr) rest_->HealthBar->setFill(1);
  if (rest_->collider != nullptr) rest_->collider->setEnabled(true);

  HidePoints();
  LevelEvents::Move.subscribe(vel::Delegate::bind<&EnemyScript::UpdateMovement>(this));
}

void EnemyScript::onDeactivate() {
  LevelEvents::Move.unsubscribe(vel::Delegate::bind<&EnemyScript::UpdateMovement>(this));
}

void EnemyScript::findParts() {
  // Shown again with the same components (a herd shown every time the player comes near): the
  // parts are those found last time, without a search.
  if (object().components().size() != rest_->partsLookedAmong) {
    rest_->partsLookedAmong = object().components().size();
    vel::Animator* const before = animator_;
    std::tie(agent_, animator_, rest_->collider, rest_->marker) =
        object().getEach<vel::NavAgent, vel::Animator, vel::BoxCollider, vel::MinimapMarker>();
    // The flags keep their slots while the animator stays: within a scene an animator's
    // address is never reused (removed components stay allocated until the scene unloads).
    if (animator_ != before) {
      for (vel::Animator::FlagSlot* slot :
           {&movingSlot_, &fightingSlot_, &rest_->deadSlot, &rest_->attackSlot})
        slot->reset();
      knownFlags_ = 0;
    }
  }
  const char* missing[4];
  int n = 0;
  if (agent_ == nullptr) missing[n++] = "NavAgent";
  if (animator_ == nullptr) missing[n++] = "Animator";
  if (rest_->collider == nullptr) missing[n++] = "BoxCollider";
  if (rest_->marker == nullptr) missing[n++] = "MinimapMarker";
  if (n == 0) return;
  std::string line = "EnemyScript on " + object().path() + ": missing";
  for (int i = 0; i < n; ++i) line += std::string(" ") + missing[i];
  vel::logWarning(line);
}

inline std::uint64_t EnemyScript::rememberNow() {
  return vel::fieldWrites() + vel::GameObject::watchedPoseChanges() + vel::Animator::flagChanges();
}

inline void EnemyScript::forgetIfOutdated() {
  const std::uint64_t now = rememberNow();
  if (rememberedAt_ == now) return;
  keptMask_ = 0;
  knownFlags_ = 0;
  rememberedAt_ = now;
}

void EnemyScript::setFlag(Flag flag, bool value) {
  forgetIfOutdated();
  setFlagInStep(flag, value);
}

inline void EnemyScript::setFlagInStep(Flag flag, bool value) {
  if (animator_ == nullptr) return;
  const auto bit = static_cast<std::uint8_t>(1u << static_cast<unsigned>(flag));
  if ((knownFlags_ & bit) != 0 && ((flagValues_ & bit) != 0) == value) return;  // it holds it
  setFlagOnAnimator(flag, value);
  knownFlags_ = static_cast<std::uint8_t>(knownFlags_ | bit);
  flagValues_ = static_cast<std::uint8_t>(value ? flagValues_ | bit : flagValues_ & ~bit);
  // Nothing but this set has changed since the rest was known to hold.
  rememberedAt_ = rememberNow();
}

inline void EnemyScript::setFlagOnAnimator(Flag flag, bool value) {
  switch (flag) {
    case Flag::Moving:
      return animator_->setBool("Moving", value, movingSlot_);
    case Flag::Fighting:
      return animator_->setBool("Fighting", value, fightingSlot_);
    case Flag::Dead:
      return animator_->setBool("Dead", value, rest_->deadSlot);
    case Flag::Attack:
      return animator_->setBool("Attack", value, rest_->attackSlot);
  }
}

void EnemyScript::stop() {
  if (agent_ != nullptr) agent_->setDestination(object().position());
}

inline bool EnemyScript::routePoint(vel::Vec3& at) {
  if (currentPoint < 0 || static_cast<std::size_t>(currentPoint) >= points_.size()) return false;
  const auto i = static_cast<std::size_t>(currentPoint);
  if (i < kKeptPoints && (keptMask_ >> i & 1u) != 0) {
    at = keptAt_[i];
    return true;
  }
  // Read into a value of its own, so that `at` (the caller's, in registers) is not taken to
  // memory for the call.
  vel::Vec3 read;
  if (!readRoutePoint(i, read)) return false;
  at = read;
  return true;
}

// The point not kept.
[[gnu::noinline]] bool EnemyScript::readRoutePoint(std::size_t i, vel::Vec3& at) {
  vel::GameObject* point = points_[i];
  if (point == nullptr) return false;
  point->watchPose();
  at = point->position();
  if (i < kKeptPoints) {
    keptAt_[i] = at;
    keptMask_ = static_cast<std::uint8_t>(keptMask_ | 1u << i);
  }
  return true;
}

inline bool EnemyScript::alreadyFacing(vel::Vec3 direction, float lengthSquared) const {
  // Within about 0.1 degree, upright: turning again would change nothing one could see. The
  // axes' signs of zero do not matter to a product or an absolute value.
  const vel::Quat q = object().rotation();
  const float along = q.forwardAxis().dot(direction);
  return along > 0 && along * along > 0.999998f * lengthSquared &&
         std::fabs(q.rightAxis().y) < 1e-3f;
}

void EnemyScript::UpdateMovement() {
  if (Handler == nullptr || !Handler->isGameStart) return;
  if (Player == nullptr) {
    if (vel::once(rest_->warnedNoPlayer))
      vel::logWarning("EnemyScript on " + object().path() + ": no Player");
    return;
  }
  // From here on what the script remembers holds: nothing the step calls changes a field by
  // name, a watched pose or another flag.
  forgetIfOutdated();

  // Offsets from here come with their squared lengths: a square root is taken only where a
  // length is used as one (the distances logged and kept). The root of an offset's squared
  // length is the distance between its ends, as vel::distance gives it.
  const vel::Vec3 here = object().position();
  const vel::Vec3 playerAt = Player->position();
  const vel::Vec3 toPlayer = playerAt - here;
  const float toPlayerSq = toPlayer.dot(toPlayer);
  const float d = std::sqrt(toPlayerSq);
  // The step's log lines go out at its end, in the order they were decided (nothing between
  // logs): a call in the middle would cost the step the values it holds in registers.
  const vel::LogText* line = nullptr;

  // A step may set the destination and turn the animal several times; only the last of each
  // counts, so both are applied once at the end (turning is the costly part of a step).
  vel::Vec3 destination = here;
  bool hasDestination = false;
  vel::Vec3 faceTarget, faceOffset;
  float faceOffsetSq = 0;
  bool turn = false;
  auto goTo = [&](vel::Vec3 p) {
    destination = p;
    hasDestination = true;
  };
  auto face = [&](vel::Vec3 p, vel::Vec3 offset, float offsetSq) {
    // Facing one's own position (closer than 1e-6) leaves the rotation as it was.
    if (offsetSq < kNoTurnSquared) return;
    faceTarget = p;
    faceOffset = offset;
    faceOffsetSq = offsetSq;
    turn = true;
  };
  // The route point headed for, looked up again after any new choice.
  bool hasPoint = false;
  vel::Vec3 pointAt, toPoint;
  float toPointSq = 0;
  auto refreshPoint = [&] {
    hasPoint = routePoint(pointAt);
    if (!hasPoint) return;
    toPoint = pointAt - here;
    toPointSq = toPoint.dot(toPoint);
  };

  const bool bear = AnimalTyp == AnimalType::Bear;
  if (toPlayerSq >= kAwarenessRangeSquared) {  // d >= kAwarenessRange
    setFlagInStep(Flag::Moving, false);
    setFlagInStep(Flag::Fighting, false);
    goTo(here);
    islook = false;
  } else {
    if (health > 0) {
      if (bear && toPlayerSq < kChargeRangeSquared) {  // d < kChargeRange
        goTo(playerAt);
        setFlagInStep(Flag::Moving, true);
        setFlagInStep(Flag::Fighting, false);
        DisPoint = d;
        face(playerAt, toPlayer, toPlayerSq);
      } else if (bear) {
        goTo(here + vel::Vec3{0, 1, 0});
        setFlagInStep(Flag::Moving, false);
      } else {
        refreshPoint();
        if (hasPoint) {
          goTo(pointAt);
          setFlagInStep(Flag::Moving, true);
          DisPoint = std::sqrt(toPointSq);
          face(pointAt, toPoint, toPointSq);
        } else {
          goTo(here);  // no route to walk
          setFlagInStep(Flag::Moving, false);
        }
      }
      if (DisPoint < kArrivalDistance) {
        const std::int32_t before = currentPoint;
        currentPoint = vel::randomRange(0, static_cast<std::int32_t>(points_.size()));
        if (currentPoint != before) hasPoint = false;
      }
    }

    const float reachSquared = currentLevel == 7 ? kFightRangeLevel7Squared : kFightRangeSquared;
    if (toPlayerSq < reachSquared) {  // d < the fight range
      line = &kFightLine;
      if (AnimalTyp != AnimalType::Rabbit) {
        setFlagInStep(Flag::Moving, false);
        setFlagInStep(Flag::Fighting, true);
        islook = true;
        goTo(here);
        const std::string_view attacker = rowOf(AnimalTyp).attackerName;
        if (!attacker.empty()) Handler->attackedBy(attacker);
      }
    } else if (!bear) {
      line = &kWanderLine;
      setFlagInStep(Flag::Fighting, false);
      islook = false;
      // A point kept from above is already headed for, with its flag and facing: setting them
      // again would change nothing.
      if (!hasPoint) {
        refreshPoint();
        if (hasPoint) {
          setFlagInStep(Flag::Moving, true);
          goTo(pointAt);
          face(pointAt, toPoint, toPointSq);
        } else {
          setFlagInStep(Flag::Moving, false);
          goTo(here);
        }
      }
    }
  }
  if (islook) face(playerAt, toPlayer, toPlayerSq);

  if (hasDestination && agent_ != nullptr) agent_->setDestination(destination);
  if (turn && !alreadyFacing(faceOffset, faceOffsetSq)) object().lookAt(faceTarget);

  vel::logValueThen("Distance :", d, line, vel::LogLevel::Debug);
}

void EnemyScript::onTriggerEnter(vel::Collider& other) {
  if (other.object().hasTag("SkillCollider")) {
    health = 0;
    if (rest_->HealthBar != nullptr) rest_->HealthBar->setFill(0);
    damagecall();
  }
  if (other.object().hasTag("Player")) damagecall();
}

void EnemyScript::damagecall() {
  // A kill counts once: a late hit on a dead animal would pay and count it again, and a
  // kill count pushed past the level's target never completes the level.
  if (rest_->dead) return;
  health -= rest_->Defense;
  if (rest_->HealthBar != nullptr) rest_->HealthBar->setFill(health / kFullHealth);
  if (health > 0) return;

  rest_->dead = true;
  setFlag(Flag::Fighting, false);
  setFlag(Flag::Dead, true);
  vel::log("Dead");
  setFlag(Flag::Moving, false);
  stop();
  if (rest_->collider != nullptr) rest_->collider->setEnabled(false);

  if (Handler != nullptr) Handler->rewardKill();
  keys::add(keys::HuntedAnimals, 1);
  keys::add(keys::AnimalsKilled, 1);
  const KindRow& row = rowOf(AnimalTyp);
  if (row.killKey != nullptr) keys::add(*row.killKey, 1);
  if (Handler != nullptr) Handler->killed(row.deathCry);
  if (rest_->marker != nullptr) rest_->marker->setMarkerActive(false);
  invokeAfter("EnemyFalse", kRemovalDelay);
}

void EnemyScript::Damage() {
  if (Handler != nullptr && Handler->isGameStart) {
    Handler->bitten(rest_->AttackPower);
  } else {
    setFlag(Flag::Attack, false);
  }
}

void EnemyScript::damageof() {
  vel::hide(rest_->damagetext);
}

void EnemyScript::HidePoints() {
  for (vel::GameObject* point : points_) {
    if (point == nullptr) continue;
    if (auto* renderer = point->get<vel::MeshRenderer>()) {
      renderer->setEnabled(false);
    } else {
      vel::logWarning("EnemyScript on " + object().path() + ": route point " + point->path() +
                      " has no MeshRenderer");
    }
  }
}

void EnemyScript::EnemyFalse() {
  currentLevel = keys::read(keys::CurrentLevel);
  vel::FixedText<16> level;
  level << currentLevel;
  vel::log(level.view());

  if (currentLevel == kPreyLevel) {
    vel::GameObject* const ghost = Handler != nullptr ? Handler->preyToLeave() : nullptr;
    if (ghost == nullptr) {
      vel::logWarning("EnemyScript on " + object().path() + ": no InsGhost prey to leave");
    } else {
      vel::GameObject& prey = vel::scene::copy(*ghost, object().position(), object().rotation());
      prey.setActive(true);
      vel::log("Ghoshat Moota");
    }
  }
  object().setActive(false);
  if (Handler != nullptr) Handler->animalRemoved();
}
