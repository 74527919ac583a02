// The view that follows its target from behind; the horizontal axis value is its yaw in
// degrees. It looks at the point `height` above the target's origin (an animal's origin is at
// its feet), from `distance` back along the view. While the target moves the view eases in
// behind it; orbit() (the mouse or the right stick) turns it, and `lookHold` seconds after the
// last turn it eases back. It stops short of trees and rocks between the target and itself and
// never goes under the ground.
#pragma once

#include <cstdint>

#include "platform/component.h"
#include "platform/math.h"

namespace vel {

class OrbitCamera : public Component {
  VEL_COMPONENT(OrbitCamera)
 public:
  GameObject* target = nullptr;
  float horizontalAxis = 0;  // degrees
  float verticalAxis = 20;   // degrees
  float distance = 6;
  float height = 0;        // of the point looked at, above the target
  float followRate = 3;    // per second: the share of the way back after a look eased
  float trail = 1;         // how hard a moving target draws the view round (1: as on a lead)
  float lookHold = 1.5f;   // seconds an orbit holds before the view eases back
  float clearance = 0.3f;  // how far the view keeps off trees, rocks and the ground
  // The layer of the scene's own trees and rocks (shown objects with a MeshRenderer), which the
  // view keeps out of too (-1: none).
  std::int32_t obstacleLayer = -1;
  void setHorizontalAxis(float degrees) { horizontalAxis = degrees; }
  // Turns the view by a player's look input (degrees), the pitch kept between 5 and 70.
  void orbit(float yawDegrees, float pitchDegrees);
  void onLateUpdate() override;  // follows the target

 private:
  void ease(float deltaTime, Vec3 step, bool jumped);
  Vec3 keptClear(Vec3 focus, Vec3 place, float deltaTime, bool jumped);
  float restPitch_ = 20;
  float holdLeft_ = 0;
  bool returning_ = false;
  bool pitchReturning_ = false;
  bool havePlace_ = false;
  float reach_ = 1;  // the share of `distance` the view stands at
  Vec3 lastPlace_;
};

}  // namespace vel
