/*
 * Measures the distance to the player every update and switches controller and body together at
 * two thresholds. Both parts are looked up once, and each use checks for null, so a tiger lacking
 * one still switches the other. The trigger handler works apart from this.
 */
#include "game/wildlife/tiger_n_cp.h"

#include <cstddef>
#include <string>

#include "platform/components/animal_controller.h"
#include "platform/components/collider.h"
#include "platform/components/rigid_body.h"
#include "platform/log.h"
#include "platform/math.h"
#include "platform/object.h"

namespace {
constexpr float kRestDistance = 40;  // at or beyond: the tiger rests
constexpr float kWakeDistance = 15;  // at or within: the tiger follows again
// An index, so the order of the tiger's children in the scene matters.
constexpr std::size_t kFollowRingChild = 9;
}  // namespace

const vel::ClassBinding& TigerNCp::bindings() {
  static const vel::ClassBinding table = vel::BindingBuilder<TigerNCp>("TigerNCp")
                                             .field("player", &TigerNCp::player)
                                             .field("distance", &TigerNCp::distance)
                                             .op("diablecontroller", &TigerNCp::diablecontroller)
                                             .build();
  return table;
}

void TigerNCp::findParts() {
  if (partsFound_) return;
  // Set before the look-ups, so a missing part is remembered too and one added later is not picked
  // up.
  partsFound_ = true;
  controller_ = object().get<vel::AnimalController>();
  body_ = object().get<vel::RigidBody>();
  const std::string where = "TigerNCp on " + object().path() + ": ";
  if (controller_ == nullptr) vel::logWarning(where + "no AnimalController");
  if (body_ == nullptr) vel::logWarning(where + "no RigidBody");
}

void TigerNCp::onStart() {
  findParts();
}

void TigerNCp::onUpdate() {
  if (player == nullptr) {
    if (vel::once(warnedNoPlayer_))
      vel::logWarning("TigerNCp on " + object().path() + ": no player");
    return;
  }
  distance = vel::distance(player->position(), object().position());
  // After resting at 41 units, a tiger at 20 matches neither branch and rests on until 15. The
  // writes repeat every frame, so within 15 units the next update undoes diablecontroller.
  if (distance >= kRestDistance) {
    if (controller_ != nullptr) controller_->setEnabled(false);
    if (body_ != nullptr) body_->isKinematic = true;
  } else if (distance <= kWakeDistance) {
    if (controller_ != nullptr) controller_->setEnabled(true);
    if (body_ != nullptr) body_->isKinematic = false;
  }
}

void TigerNCp::onTriggerEnter(vel::Collider& other) {
  if (!other.object().hasTag("Complete")) return;
  if (vel::GameObject* ring = object().child(kFollowRingChild)) {
    ring->setActive(false);
  } else {
    vel::logWarning("TigerNCp on " + object().path() + ": no child " +
                    std::to_string(kFollowRingChild) + " to hide");
  }
}

void TigerNCp::diablecontroller() {
  // Finds the parts itself, so it also works when called before onStart.
  findParts();
  if (controller_ != nullptr) controller_->setEnabled(false);
}
