/*
 * Plays a timed wake-up as a coroutine: onStart hands the sequence to the engine, which resumes it
 * after each wait.
 */
#include "game/wildlife/botanima.h"

#include "game/wildlife/forward_step.h"
#include "platform/components/animator.h"
#include "platform/log.h"
#include "platform/object.h"

const vel::ClassBinding& botanima::bindings() {
  static const vel::ClassBinding table =
      vel::BindingBuilder<botanima>("botanima").sequence("walk", &botanima::walk).build();
  return table;
}

void botanima::onStart() {
  startSequence(walk());
}

vel::Sequence botanima::walk() {
  // Looked up once and kept across both waits; when null, the waits and the step still happen and
  // only the flags are skipped.
  vel::Animator* animator = object().get<vel::Animator>();
  if (animator == nullptr) vel::logWarning("botanima on " + object().path() + ": no Animator");
  co_await vel::waitSeconds(2);
  if (animator != nullptr) animator->setBool("Rest", false);
  co_await vel::waitSeconds(2);
  if (animator != nullptr) animator->setBool("Walk", true);
  wildlife::stepForward(object());
}
