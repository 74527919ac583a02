/*
 * Registers the component under its name, with no fields or operations.
 */
#include "game/levels/common_on_screen_control.h"

const vel::ClassBinding& CommonOnScreenControl::bindings() {
  static const vel::ClassBinding table =
      vel::BindingBuilder<CommonOnScreenControl>("CommonOnScreenControl").build();
  return table;
}
