/*
 * Registers the component and its one link, `nextcheck`, under the names scene data uses, and adds
 * no behaviour.
 */
#include "game/levels/checkpoints.h"

#include "platform/object.h"

const vel::ClassBinding& Checkpoints::bindings() {
  static const vel::ClassBinding table = vel::BindingBuilder<Checkpoints>("Checkpoints")
                                             .field("nextcheck", &Checkpoints::nextcheck)
                                             .build();
  return table;
}
