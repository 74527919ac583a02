/*
 * Waits a random time after each activation, then shows the object's first child and switches the
 * component off.
 */
#include "game/levels/again_active_script.h"

#include "platform/object.h"
#include "platform/random.h"
#include "platform/scene.h"

const vel::ClassBinding& AgainActiveScript::bindings() {
  static const vel::ClassBinding table = vel::BindingBuilder<AgainActiveScript>("AgainActiveScript")
                                             .op("Active", &AgainActiveScript::Active)
                                             .build();
  return table;
}

void AgainActiveScript::onActivate() {
  invokeAfter("Active", static_cast<float>(vel::randomRange(15, 20)));
}

void AgainActiveScript::Active() {
  vel::show(vel::childAt(&object(), {0}));
  // Off until something enables it again, which is what starts the next wait.
  setEnabled(false);
}
