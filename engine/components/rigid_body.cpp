#include "platform/components/rigid_body.h"

namespace vel {

// The body's motion is the physics world's work; the component holds its state.
const ClassBinding& RigidBody::bindings() {
  static const ClassBinding table = BindingBuilder<RigidBody>("RigidBody")
                                        .field("isKinematic", &RigidBody::isKinematic)
                                        .field("useGravity", &RigidBody::useGravity)
                                        .field("velocity", &RigidBody::velocity)
                                        .build();
  return table;
}

}  // namespace vel
