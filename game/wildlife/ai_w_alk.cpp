/*
 * Moves an ambient animal by two flags that other code sets. The start looks up the object's parts
 * once, and each frame's update then steps the animal forward while Walk is set and keeps it
 * sniffing while Sniff is set. A missing part costs one warning and its own effect, not the rest
 * of the frame.
 */
#include "game/wildlife/ai_w_alk.h"

#include <string>

#include "game/wildlife/forward_step.h"
#include "platform/components/animator.h"
#include "platform/components/audio_source.h"
#include "platform/log.h"
#include "platform/object.h"

namespace {
// One warning per missing part for the component's life, not one per frame.
void warnOnce(bool& warned, const vel::GameObject& o, const char* what) {
  if (vel::once(warned)) vel::logWarning("AiWAlk on " + o.path() + ": " + what);
}
}  // namespace

const vel::ClassBinding& AiWAlk::bindings() {
  static const vel::ClassBinding table = vel::BindingBuilder<AiWAlk>("AiWAlk")
                                             .field("Walk", &AiWAlk::Walk)
                                             .field("Sniff", &AiWAlk::Sniff)
                                             .field("Gp", &AiWAlk::Gp)
                                             .op("walk", &AiWAlk::walk)
                                             .build();
  return table;
}

void AiWAlk::onStart() {
  // Values given to the flags before the start, by scene data or code, are dropped here.
  Walk = false;
  Sniff = false;
  animator_ = object().get<vel::Animator>();
  ownSound_ = object().get<vel::AudioSource>();
}

void AiWAlk::onUpdate() {
  walk();
}

void AiWAlk::walk() {
  if (Walk) {
    if (animator_ != nullptr)
      animator_->setBool("Walk", true);
    else
      warnOnce(warnedNoAnimator_, object(), "no Animator");
    wildlife::stepForward(object());
  }
  if (Sniff) {
    // This block repeats every frame while Sniff stays set, so a Walk set again meanwhile yields
    // one step before it is cleared.
    Walk = false;
    if (Gp != nullptr)
      Gp->pause();
    else
      warnOnce(warnedNoGp_, object(), "no Gp");
    if (ownSound_ != nullptr)
      ownSound_->setEnabled(true);
    else
      warnOnce(warnedNoSound_, object(), "no AudioSource");
    if (animator_ != nullptr)
      animator_->setBool("Sniff", true);
    else
      warnOnce(warnedNoAnimator_, object(), "no Animator");
  }
}
