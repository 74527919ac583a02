// The ambient animal of level 11's closing scene. The closing sequence finds it by a
// scene-wide search, sets `Walk` (it walks straight ahead) and later clears `Walk` and sets
// `Sniff` (it stands and sniffs: the scene's sound `Gp` pauses and the animal's own audio
// source is switched on). The animation flag "Walk" is never cleared here.
//
// Its own object carries an Animator and an AudioSource; a missing one, or an empty `Gp`,
// is reported once and that part is skipped.
#pragma once

#include "platform/component.h"

namespace vel {
class Animator;
class AudioSource;
}  // namespace vel

class AiWAlk : public vel::Component {
  VEL_COMPONENT(AiWAlk)

 public:
  bool Walk = false;               // while true the animal walks forward
  bool Sniff = false;              // while true the animal stands and sniffs
  vel::AudioSource* Gp = nullptr;  // scene data: paused when sniffing starts

  // One frame of walking and sniffing; runs every frame. The forward step of a frame with both
  // flags set comes before sniffing ends the walk.
  void walk();

  void onStart() override;
  void onUpdate() override;

 private:
  vel::Animator* animator_ = nullptr;
  vel::AudioSource* ownSound_ = nullptr;
  bool warnedNoAnimator_ = false;
  bool warnedNoSound_ = false;
  bool warnedNoGp_ = false;
};
