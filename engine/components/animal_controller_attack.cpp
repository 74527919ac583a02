// AnimalController's bite: aim assist, the one-step strike of the hit collider, the lunge and
// the miss sound (the class comment in platform/components/animal_controller.h).
#include <algorithm>
#include <cmath>

#include "engine/scene.h"
#include "platform/components/animal_controller.h"
#include "platform/components/audio_source.h"
#include "platform/components/box_collider.h"
#include "platform/components/collider.h"
#include "platform/components/sphere_collider.h"
#include "platform/format.h"
#include "platform/log.h"
#include "platform/object.h"

namespace vel {

namespace {

// The hit collider is switched by enabling its colliders; its object stays shown, so anything
// else it carries keeps running.
void enableHitColliders(GameObject* hit, bool on) {
  if (hit == nullptr || hit->destroyed()) return;
  for (const auto& c : hit->components())
    if (auto* collider = dynamic_cast<Collider*>(c.get())) collider->setEnabled(on);
}

// The animal's own size: lengths set for it grow with its object's scale.
float sizeOf(const GameObject& o) {
  const Vec3 s = o.lossyScale();
  return std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
}

Vec3 flatForward(const GameObject& o) {
  Vec3 f = o.forward();
  f.y = 0;
  return f.normalized();
}

constexpr float kLungeShare = 0.4f;  // the part of a bite spent lunging
constexpr float kDegrees = 3.14159265f / 180;

}  // namespace

GameObject* AnimalController::aimTarget() const {
  const GameObject& me = object();
  const float range = aimRange * sizeOf(me);
  if (!(range > 0) || aimTags.empty()) return nullptr;
  const Vec3 here = me.position();
  const Vec3 facing = flatForward(me);
  // An arc that scene data left unreadable (not a number) aims nowhere but straight ahead.
  const float arc = std::isfinite(aimArc) ? std::clamp(aimArc, 0.0f, 360.0f) : 0.0f;
  const float cosHalf = std::cos(arc * 0.5f * kDegrees);
  GameObject* best = nullptr;
  float bestSq = range * range;
  const Scene& scene = me.scene();
  for (const ClassBinding* type : {&BoxCollider::bindings(), &SphereCollider::bindings()})
    for (Component* c : scene.componentsOf(*type)) {
      // A live target: shown, its collider on (the game switches a dead animal's off).
      if (!c->isActiveAndEnabled()) continue;
      GameObject& o = c->object();
      if (isSelfOrDescendant(&o, me) ||
          std::find(aimTags.begin(), aimTags.end(), o.tag()) == aimTags.end())
        continue;
      Vec3 to = o.position() - here;
      to.y = 0;
      const float sq = to.dot(to);
      if (!(sq < bestSq)) continue;
      const float length = std::sqrt(sq);
      if (length > 1e-4f && to.dot(facing) < cosHalf * length) continue;
      best = &o;
      bestSq = sq;
    }
  return best;
}

void AnimalController::attack() {
  if (hitCollider == nullptr || hitCollider->destroyed()) {
    FixedText<256> line;
    line << "AnimalController on " << object().path() << ": no hit collider to attack with";
    logWarning(line.view());
    return;
  }
  if (strikeOpen_) return;  // pressed again before its step: the same bite
  if (GameObject* target = aimTarget()) {
    Vec3 at = target->position();
    at.y = object().position().y;
    object().lookAt(at);
  }
  ++biteCount_;
  biteHit_ = false;
  attackLeft_ = std::max(attackTime, 0.0f);
  lungeLeft_ = attackLeft_ * kLungeShare;
  strikeOpen_ = true;
  strikeStepped_ = false;
  enableHitColliders(hitCollider, true);
}

void AnimalController::stepBite(float deltaTime) {
  if (strikeOpen_) {
    if (strikeStepped_) {
      // The contacts of the bite's step were delivered: one hit at most for each animal.
      strikeOpen_ = false;
      enableHitColliders(hitCollider, false);
      if (!biteHit_ && missSound != nullptr) missSound->play();
    } else {
      strikeStepped_ = true;  // bitten between steps: this step's contacts are the bite's
    }
  }
  const float lungeTime = attackTime * kLungeShare;
  if (lungeLeft_ > 0 && deltaTime > 0 && lungeTime > 0) {
    const float share = std::min(deltaTime, lungeLeft_) / lungeTime;
    lungeLeft_ -= deltaTime;
    const Vec3 stride = flatForward(object()) * (lungeDistance * sizeOf(object()) * share);
    if (std::isfinite(stride.x) && std::isfinite(stride.z))
      object().setPosition(object().position() + stride);
  }
  if (attackLeft_ > 0) attackLeft_ = std::max(attackLeft_ - deltaTime, 0.0f);
}

void AnimalController::endBite() {
  attackLeft_ = 0;
  lungeLeft_ = 0;
  strikeOpen_ = false;
  strikeStepped_ = false;
  enableHitColliders(hitCollider, false);
}

}  // namespace vel
