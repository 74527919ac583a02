/*
 * Gives Light a binding table without fields or operations.
 */
#include "platform/components/light.h"

namespace vel {

const ClassBinding& Light::bindings() {
  static const ClassBinding table = BindingBuilder<Light>("Light").build();
  return table;
}

}  // namespace vel
