/*
 * Binds the type name alone, with no fields or operations.
 */
#include "game/wildlife/cheetha_script.h"

const vel::ClassBinding& CheethaScript::bindings() {
  static const vel::ClassBinding table =
      vel::BindingBuilder<CheethaScript>("CheethaScript").build();
  return table;
}
