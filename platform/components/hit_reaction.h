// How an animal shows that it was hit and that it died, for the eye and the ear; the game's
// rules of hits and deaths stay with the game's scripts.
//
// A hit: a trigger entry of a collider tagged one of `hitBy` (the same entries the game counts)
// flashes the animal's models in `flashColour` for `flashTime`, pushes it `knockBack` world
// units away from the hitter over `knockBackTime`, plays `hitSound`, shows `showOnHit` (the
// damage number) for `showTime` and tells the hitter's AnimalController that its bite landed.
// A death: when the Animator flag `deadFlag` turns true, `hideOnDeath` (the health bar) is
// hidden and the UI images under `burst` fly from the animal's point on the screen to
// `burstTo` (reference canvas pixels, origin bottom-left) over `burstTime`. When the game then
// removes the animal (hides it), the renderer lets its body fade out over `fadeTime`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/components/animator.h"
#include "platform/math.h"

namespace vel {

class AudioSource;
class Collider;

class HitReaction : public Component {
  VEL_COMPONENT(HitReaction)
 public:
  std::vector<std::string> hitBy;
  float flashTime = 0.15f;
  Vec3 flashColour{2.2f, 1.5f, 1.5f};  // multiplies the model's colours
  float knockBack = 0;
  float knockBackTime = 0.15f;
  AudioSource* hitSound = nullptr;
  GameObject* showOnHit = nullptr;
  float showTime = 0.8f;
  std::string deadFlag;
  std::vector<GameObject*> hideOnDeath;
  GameObject* burst = nullptr;
  Vec3 burstTo;
  float burstTime = 0.8f;
  float fadeTime = 0.6f;

  // The colour its models are drawn with now (white but while flashing).
  Vec3 tint() const;
  // Whether the death was seen since the last activation.
  bool dead() const { return dead_; }
  int hits() const { return hits_; }

  void onActivate() override;
  void onUpdate() override;
  void onTriggerEnter(Collider& other) override;

 private:
  void react(GameObject& hitter);
  void die();
  void flyBurst();
  // The object's animator and where its dead flag lives there (found once per activation).
  const Animator* animator_ = nullptr;
  Animator::FlagSlot deadSlot_;
  float flashLeft_ = 0;
  float knockLeft_ = 0;
  float showLeft_ = 0;
  float burstLeft_ = 0;
  Vec3 knockAway_;
  Vec3 burstFrom_;
  bool dead_ = false;
  std::uint32_t hidByDeath_ = 0;  // bit i: the death hid hideOnDeath[i] (it was shown)
  int hits_ = 0;
};

}  // namespace vel
