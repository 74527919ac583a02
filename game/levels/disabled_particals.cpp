/*
 * Hides the object a fixed time after activation; because the timer starts on activation and not
 * on start, each new showing gets its own 2 seconds.
 */
#include "game/levels/disabled_particals.h"

#include "platform/object.h"

const vel::ClassBinding& DisabledParticals::bindings() {
  static const vel::ClassBinding table =
      vel::BindingBuilder<DisabledParticals>("DisabledParticals")
          .op("DisabledPartical", &DisabledParticals::DisabledPartical)
          .build();
  return table;
}

void DisabledParticals::onActivate() {
  invokeAfter("DisabledPartical", 2);
}

void DisabledParticals::DisabledPartical() {
  object().setActive(false);
}
