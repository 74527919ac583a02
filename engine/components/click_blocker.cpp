/*
 * Turns off the listed buttons while this component is active and turns them on again when it
 * deactivates, whatever their state was before; null entries are skipped.
 */
#include "platform/components/click_blocker.h"

#include "platform/components/button.h"

namespace vel {

const ClassBinding& ClickBlocker::bindings() {
  static const ClassBinding table =
      BindingBuilder<ClickBlocker>("ClickBlocker").field("blocked", &ClickBlocker::blocked).build();
  return table;
}

void ClickBlocker::onActivate() {
  setBlocked(true);
}

void ClickBlocker::onDeactivate() {
  setBlocked(false);
}

void ClickBlocker::setBlocked(bool on) {
  for (Button* b : blocked)
    if (b != nullptr) b->interactable = !on;
}

}  // namespace vel
