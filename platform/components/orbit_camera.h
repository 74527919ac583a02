// A free-look camera that orbits its target; the horizontal axis value is its yaw in degrees.
// It looks at the point `height` above the target's origin (an animal's origin is at its
// feet), from `distance` back along the view.
#pragma once

#include "platform/component.h"

namespace vel {

class OrbitCamera : public Component {
  VEL_COMPONENT(OrbitCamera)
 public:
  GameObject* target = nullptr;
  float horizontalAxis = 0;  // degrees
  float verticalAxis = 20;   // degrees
  float distance = 6;
  float height = 0;  // of the point looked at, above the target
  void setHorizontalAxis(float degrees) { horizontalAxis = degrees; }
  void onLateUpdate() override;  // follows the target
};

}  // namespace vel
