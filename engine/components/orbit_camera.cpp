#include "platform/components/orbit_camera.h"

#include "platform/object.h"

namespace vel {

const ClassBinding& OrbitCamera::bindings() {
  static const ClassBinding table = BindingBuilder<OrbitCamera>("OrbitCamera")
                                        .field("target", &OrbitCamera::target)
                                        .field("horizontalAxis", &OrbitCamera::horizontalAxis)
                                        .field("verticalAxis", &OrbitCamera::verticalAxis)
                                        .field("distance", &OrbitCamera::distance)
                                        .field("height", &OrbitCamera::height)
                                        .op("setHorizontalAxis", &OrbitCamera::setHorizontalAxis)
                                        .build();
  return table;
}

// A camera without a target yet (the scene sets it later) simply stays where it is.
void OrbitCamera::onLateUpdate() {
  if (target == nullptr || target->destroyed()) return;
  const Vec3 focus = target->position() + Vec3{0, height, 0};
  // Yaw about the world's up, pitch down toward the target: the view a player would look
  // along, with the camera `distance` back from the target along it.
  const Quat turn = Quat::fromEuler({verticalAxis, horizontalAxis, 0});
  object().setPosition(focus - turn.forward() * distance);
  // At distance 0 there is no direction to look along; keep the orbit's own turn then.
  if (distance > 0) {
    object().lookAt(focus);
  } else {
    object().setRotation(turn);
  }
}

}  // namespace vel
