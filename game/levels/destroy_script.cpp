/*
 * Schedules a single delayed call at start, which removes the whole object and not just this
 * component.
 */
#include "game/levels/destroy_script.h"

#include "platform/object.h"
#include "platform/scene.h"

const vel::ClassBinding& DestroyScript::bindings() {
  static const vel::ClassBinding table = vel::BindingBuilder<DestroyScript>("DestroyScript")
                                             .op("DestroyObject", &DestroyScript::DestroyObject)
                                             .build();
  return table;
}

void DestroyScript::onStart() {
  // The string must match the operation name registered in `bindings`.
  invokeAfter("DestroyObject", 1);
}

void DestroyScript::DestroyObject() {
  vel::scene::destroy(object());
}
