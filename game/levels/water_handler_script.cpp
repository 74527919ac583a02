/*
 * Calls `Water.raise()` on every late update; its binding table registers no fields or operations.
 */
#include "game/levels/water_handler_script.h"

const vel::ClassBinding& WaterHandlerScript::bindings() {
  static const vel::ClassBinding table =
      vel::BindingBuilder<WaterHandlerScript>("WaterHandlerScript").build();
  return table;
}

void WaterHandlerScript::onLateUpdate() {
  Water.raise();
}
