/*
 * Lets scene data set a joystick's animal and knobSprite by name, through one table built on the
 * first call and then shared.
 */
#include "platform/components/joystick.h"

#include "platform/object.h"

namespace vel {

const ClassBinding& Joystick::bindings() {
  static const ClassBinding table = BindingBuilder<Joystick>("Joystick")
                                        .field("animal", &Joystick::animal)
                                        .field("knobSprite", &Joystick::knobSprite)
                                        .build();
  return table;
}

}  // namespace vel
