/*
 * Flies a camera from the input axes, once per frame: it adds mouse movement to two running
 * angles, sets the rotation from them, then moves along the directions that result.
 */
#include "game/levels/camera_move.h"

#include "platform/math.h"
#include "platform/object.h"
#include "platform/services.h"
#include "platform/time.h"

const vel::ClassBinding& CameraMove::bindings() {
  static const vel::ClassBinding table = vel::BindingBuilder<CameraMove>("CameraMove")
                                             .field("rSpeed", &CameraMove::rSpeed)
                                             .field("mSpeed", &CameraMove::mSpeed)
                                             .field("X", &CameraMove::X)
                                             .field("Y", &CameraMove::Y)
                                             .build();
  return table;
}

void CameraMove::onUpdate() {
  vel::Input& input = vel::input();
  X += input.axis("Mouse X") * rSpeed;
  Y += input.axis("Mouse Y") * rSpeed;

  // The rotation is rebuilt from both totals rather than turned further, so no roll builds up; the
  // first update also replaces the orientation set in the scene.
  vel::GameObject& self = object();
  // The turn about the up axis first, then the turn about the camera's own left axis.
  self.setLocalRotation(vel::Quat::axisAngle({0, 1, 0}, X) * vel::Quat::axisAngle({-1, 0, 0}, Y));

  // At 20 units per second, a frame of 0.02 s gives a step of 0.4.
  const float step = mSpeed * vel::time::deltaTime();
  // Read after the turn is set, so the movement follows this frame's heading.
  const vel::Quat facing = self.rotation();
  vel::Vec3 position = self.position();
  position += facing.rotate({0, 0, 1}) * (step * input.axis("Vertical"));
  position += facing.rotate({1, 0, 0}) * (step * input.axis("Horizontal"));
  self.setPosition(position);
}
