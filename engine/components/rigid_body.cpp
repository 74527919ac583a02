/*
 * Makes a body's settings and velocity available to scene data and ties the class to its motion.
 * The table puts it in the Bodies group with moveBody as its mover, so no update method is defined
 * here.
 */
#include "platform/components/rigid_body.h"

#include "engine/physics/motion.h"

namespace vel {

// The component holds the body's state; its motion is in engine/physics/body_motion.cpp.
const ClassBinding& RigidBody::bindings() {
  static const ClassBinding table = BindingBuilder<RigidBody>("RigidBody")
                                        .field("isKinematic", &RigidBody::isKinematic)
                                        .field("useGravity", &RigidBody::useGravity)
                                        .field("velocity", &RigidBody::velocity)
                                        .moves(MotionGroup::Bodies, &physics_detail::moveBody)
                                        .build();
  return table;
}

}  // namespace vel
