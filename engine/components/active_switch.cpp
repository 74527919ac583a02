/*
 * Lets bound data show or hide the component's own object by operation name. All three operations
 * end in GameObject::setActive, and the table that names them is built once, on the first
 * bindings() call.
 */
#include "platform/components/active_switch.h"

#include "platform/object.h"

namespace vel {

const ClassBinding& ActiveSwitch::bindings() {
  static const ClassBinding table = BindingBuilder<ActiveSwitch>("ActiveSwitch")
                                        .op("show", &ActiveSwitch::show)
                                        .op("hide", &ActiveSwitch::hide)
                                        .op("setActive", &ActiveSwitch::setActive)
                                        .build();
  return table;
}

void ActiveSwitch::show() {
  object().setActive(true);
}

void ActiveSwitch::hide() {
  object().setActive(false);
}

void ActiveSwitch::setActive(bool active) {
  object().setActive(active);
}

}  // namespace vel
