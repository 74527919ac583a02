// A free-fly camera for developers: the mouse axes turn it, "Vertical" and "Horizontal" fly it
// along its own forward and right directions. The axes are read raw (not scaled by frame time)
// for turning, and the accumulated angles are neither wrapped nor clamped, so a large `Y`
// turns the camera past straight up or down.
#pragma once

#include "platform/component.h"

class CameraMove : public vel::Component {
  VEL_COMPONENT(CameraMove)

 public:
  float rSpeed = 3;   // degrees per unit of mouse-axis input
  float mSpeed = 20;  // world units per second at full axis input
  float X = 0;        // accumulated turn about the up axis, degrees
  float Y = 0;        // accumulated turn about the left axis, degrees

  void onUpdate() override;
};
