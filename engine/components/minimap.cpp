/*
 * Lets scene data set the minimap's centre and range by name, through one table built on the first
 * call.
 */
#include "platform/components/minimap.h"

#include "platform/object.h"

namespace vel {

const ClassBinding& Minimap::bindings() {
  static const ClassBinding table = BindingBuilder<Minimap>("Minimap")
                                        .field("centre", &Minimap::centre)
                                        .field("range", &Minimap::range)
                                        .build();
  return table;
}

}  // namespace vel
