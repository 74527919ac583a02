/*
 * Plays out what happens to an object when it is hit and when it dies. A trigger contact from a
 * listed tag leads to react(), which starts countdowns for the flash, the knock-back and the shown
 * object; onUpdate() runs them down each frame. onUpdate() also polls the animator's dead flag and
 * calls die() once per activation, which hides objects and may launch a burst of widgets that
 * flyBurst() moves until its time is up. hidByDeath_ carries what was hidden over to the next
 * onActivate().
 */
#include "platform/components/hit_reaction.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/ui_layout.h"
#include "platform/components/animal_controller.h"
#include "platform/components/animator.h"
#include "platform/components/audio_source.h"
#include "platform/components/camera.h"
#include "platform/components/collider.h"
#include "platform/components/widget.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/time.h"

namespace vel {

const ClassBinding& HitReaction::bindings() {
  static const ClassBinding table = BindingBuilder<HitReaction>("HitReaction")
                                        .field("hitBy", &HitReaction::hitBy)
                                        .field("flashTime", &HitReaction::flashTime)
                                        .field("flashColour", &HitReaction::flashColour)
                                        .field("knockBack", &HitReaction::knockBack)
                                        .field("knockBackTime", &HitReaction::knockBackTime)
                                        .field("hitSound", &HitReaction::hitSound)
                                        .field("showOnHit", &HitReaction::showOnHit)
                                        .field("showTime", &HitReaction::showTime)
                                        .field("deadFlag", &HitReaction::deadFlag)
                                        .field("hideOnDeath", &HitReaction::hideOnDeath)
                                        .field("burst", &HitReaction::burst)
                                        .field("burstTo", &HitReaction::burstTo)
                                        .field("burstTime", &HitReaction::burstTime)
                                        .field("fadeTime", &HitReaction::fadeTime)
                                        .build();
  return table;
}

namespace {

// Where a world point lies on the reference canvas (origin bottom-left), seen through the
// current camera; false when there is none or the point is behind it.
bool canvasPoint(Vec3 world, Vec3& out) {
  const Camera* cam = Camera::current();
  if (cam == nullptr) return false;
  const GameObject& eye = cam->object();
  const Vec3 rel = eye.rotation().inverse().rotate(world - eye.position());
  if (rel.z <= 0.05f) return false;
  // Cotangent of half the vertical field of view: at 60 degrees f is about 1.73, so a point with
  // rel.y / rel.z of 0.577 lands on the canvas's top edge.
  const float f = 1.0f / std::tan(std::clamp(cam->fieldOfView, 5.0f, 170.0f) * 3.14159265f / 360);
  const float aspect = kReferenceWidth / kReferenceHeight;
  out = {kReferenceWidth * 0.5f * (1 + f / aspect * rel.x / rel.z),
         kReferenceHeight * 0.5f * (1 + f * rel.y / rel.z), 0};
  return true;
}

}  // namespace

Vec3 HitReaction::tint() const {
  return flashLeft_ > 0 ? flashColour : Vec3{1, 1, 1};
}

void HitReaction::onActivate() {
  flashLeft_ = knockLeft_ = showLeft_ = 0;
  dead_ = false;
  hits_ = 0;
  animator_ = object().get<Animator>();
  deadSlot_.reset();
  // Shown again (a removed animal brought back): what its death hid comes back with it.
  for (std::size_t i = 0; i < hideOnDeath.size() && i < 32; ++i)
    if ((hidByDeath_ >> i & 1u) != 0) show(hideOnDeath[i]);
  hidByDeath_ = 0;
}

void HitReaction::onTriggerEnter(Collider& other) {
  GameObject& hitter = other.object();
  // With an empty hitBy no contact counts as a hit.
  if (std::find(hitBy.begin(), hitBy.end(), hitter.tag()) == hitBy.end()) return;
  react(hitter);
}

void HitReaction::react(GameObject& hitter) {
  ++hits_;
  flashLeft_ = flashTime;
  Vec3 away = object().position() - hitter.position();
  away.y = 0;
  // When the two stand at the same spot, or one right above the other, there is no level direction
  // to normalise, so the push goes backward from the object's facing.
  knockAway_ = away.length() > 1e-4f ? away.normalized() : object().forward() * -1.0f;
  knockLeft_ = knockBackTime;
  if (hitSound != nullptr) hitSound->play();
  if (showOnHit != nullptr) {
    show(showOnHit);
    // A new hit restarts the countdown. With showTime at 0 or below it never runs, and onUpdate()
    // does not hide the object.
    showLeft_ = showTime;
  }
  // The collider may sit on a child of the attacking animal, so the search climbs from the hitter
  // and credits the nearest controller only.
  for (GameObject* o = &hitter; o != nullptr; o = o->parent())
    if (auto* controller = o->get<AnimalController>()) {
      controller->noteHit();
      break;
    }
}

void HitReaction::onUpdate() {
  const float dt = time::deltaTime();
  flashLeft_ = std::max(flashLeft_ - dt, 0.0f);
  if (knockLeft_ > 0 && knockBackTime > 0 && dt > 0) {
    // The shares of one knock-back add up to 1, so the whole push is knockBack long at any frame
    // rate: with knockBackTime 0.2 and frames of 0.15 s they are 0.75 and then 0.25.
    const float share = std::min(dt, knockLeft_) / knockBackTime;
    knockLeft_ -= dt;
    const Vec3 push = knockAway_ * (knockBack * share);
    if (std::isfinite(push.x) && std::isfinite(push.z))
      object().setPosition(object().position() + push);
  }
  if (showLeft_ > 0) {
    showLeft_ -= dt;
    if (showLeft_ <= 0) hide(showOnHit);
  }
  if (burstLeft_ > 0) flyBurst();
  // Tested after the burst step, so a burst launched in this frame advances once, inside die(),
  // and not twice.
  if (!dead_ && animator_ != nullptr && !deadFlag.empty() &&
      animator_->getBool(deadFlag, deadSlot_))
    die();
}

void HitReaction::die() {
  dead_ = true;
  hidByDeath_ = 0;
  for (std::size_t i = 0; i < hideOnDeath.size(); ++i) {
    GameObject* o = hideOnDeath[i];
    // Objects already hidden get no bit, so the next activation does not show something that this
    // death did not hide.
    if (o == nullptr || !o->activeSelf()) continue;
    // The mask has 32 bits and a longer shift would be undefined; entries past the 32nd are hidden
    // without being recorded.
    if (i < 32) hidByDeath_ |= 1u << i;
    hide(o);
  }
  // The burst starts 1.2 units above the object's position; without a camera, or with that point
  // behind it, no burst is launched.
  if (burst == nullptr || !canvasPoint(object().position() + Vec3{0, 1.2f, 0}, burstFrom_)) return;
  burstLeft_ = std::max(burstTime, 0.01f);
  show(burst);
  flyBurst();
}

// Each image of the burst leaves the animal in its own direction, then curves to `burstTo`.
void HitReaction::flyBurst() {
  burstLeft_ = std::max(burstLeft_ - time::deltaTime(), 0.0f);
  // Runs from 0 to 1. The floor of 0.01 is the same as in die(), so t starts at 0 and a burstTime
  // of 0 does not divide by zero.
  const float t = 1 - burstLeft_ / std::max(burstTime, 0.01f);
  const auto& coins = burst->children();
  for (std::size_t i = 0; i < coins.size(); ++i) {
    auto* w = coins[i] != nullptr ? coins[i]->get<Widget>() : nullptr;
    if (w == nullptr) continue;
    // Directions are spread evenly by child index: four children leave at 0, 90, 180 and 270
    // degrees. A child without a Widget still takes up its angle.
    const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(coins.size());
    const Vec3 spread{std::cos(angle) * 120, std::sin(angle) * 120, 0};
    // Out to the spread point in the first third, then on to the target, easing in.
    const float out = std::min(t * 3, 1.0f);
    const float home = std::clamp((t - 0.2f) / 0.8f, 0.0f, 1.0f);
    // The way out slows toward its end: at t = 1/6, out is 0.5 and the image is already at 0.75 of
    // its spread.
    const Vec3 scattered = burstFrom_ + spread * (out * (2 - out));
    // The pull to the target starts at t = 0.2, before the spread is complete, which rounds the
    // path. At t = 0.6, home is 0.5 and a quarter of the way is done; at t = 1 the image is
    // exactly at burstTo.
    const Vec3 at = scattered + (burstTo - scattered) * (home * home);
    w->anchor = {0, 0, 0};
    w->anchorMax = {-1, -1, 0};
    w->offset = at;
  }
  if (burstLeft_ <= 0) hide(burst);
}

}  // namespace vel
