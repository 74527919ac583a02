#include "platform/components/orbit_camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/engine.h"
#include "engine/physics/motion.h"
#include "engine/physics/view_obstacles.h"
#include "platform/components/mesh_renderer.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/time.h"

namespace vel {

const ClassBinding& OrbitCamera::bindings() {
  static const ClassBinding table = BindingBuilder<OrbitCamera>("OrbitCamera")
                                        .field("target", &OrbitCamera::target)
                                        .field("horizontalAxis", &OrbitCamera::horizontalAxis)
                                        .field("verticalAxis", &OrbitCamera::verticalAxis)
                                        .field("distance", &OrbitCamera::distance)
                                        .field("height", &OrbitCamera::height)
                                        .field("followRate", &OrbitCamera::followRate)
                                        .field("trail", &OrbitCamera::trail)
                                        .field("lookHold", &OrbitCamera::lookHold)
                                        .field("clearance", &OrbitCamera::clearance)
                                        .field("obstacleLayer", &OrbitCamera::obstacleLayer)
                                        .op("setHorizontalAxis", &OrbitCamera::setHorizontalAxis)
                                        .build();
  return table;
}

namespace {

constexpr float kMinPitch = 5, kMaxPitch = 70;
constexpr float kMovingSpeed = 0.5f;  // units per second: slower counts as standing
constexpr float kPullOut = 2;         // per second: the share of the way out regained
const std::vector<Component*> kNone;

float wrap360(float d) {
  d = std::fmod(d, 360.0f);
  return d < 0 ? d + 360.0f : d;
}

}  // namespace

void OrbitCamera::orbit(float yawDegrees, float pitchDegrees) {
  if (!std::isfinite(yawDegrees) || !std::isfinite(pitchDegrees)) return;
  if (yawDegrees == 0 && pitchDegrees == 0) return;
  // The pitch to go back to is the one before the player's looking began.
  if (!pitchReturning_) restPitch_ = verticalAxis;
  horizontalAxis = wrap360(horizontalAxis + yawDegrees);
  verticalAxis = std::clamp(verticalAxis + pitchDegrees, kMinPitch, kMaxPitch);
  holdLeft_ = std::max(lookHold, 0.0f);
  returning_ = true;
  pitchReturning_ = std::isfinite(restPitch_);
}

// Behind the target: while it moves the view trails it as on a lead, turned by the angle the
// target's sideways step makes seen from the view, so a runner draws the view in behind it and
// a run straight toward the view backs it up instead of spinning it; standing after an orbit,
// it turns straight back.
void OrbitCamera::ease(float deltaTime, Vec3 step, bool jumped) {
  if (deltaTime <= 0 || !std::isfinite(followRate) || followRate <= 0) return;
  if (holdLeft_ > 0) {
    holdLeft_ -= deltaTime;
    return;
  }
  const bool moving = !jumped && std::hypot(step.x, step.z) > kMovingSpeed * deltaTime;
  Vec3 facing = target->forward();
  facing.y = 0;
  if (facing.dot(facing) < 1e-8f) return;
  const float diff = physics_detail::wrapDegrees(physics_detail::yawOf(facing) - horizontalAxis);
  const float share = std::min(1.0f, deltaTime * followRate);
  float turn = 0;  // of the straight return
  if (moving) {
    const Vec3 right = Quat::fromEuler({0, horizontalAxis, 0}).rotate({1, 0, 0});
    const float reach =
        std::max(distance * std::cos(verticalAxis / physics_detail::kDegreesPerRadian), 0.5f);
    const float lateral =
        (step.x * right.x + step.z * right.z) * (std::isfinite(trail) ? trail : 0);
    horizontalAxis =
        wrap360(horizontalAxis + std::atan2(lateral, reach) * physics_detail::kDegreesPerRadian);
    returning_ = false;
  } else if (returning_) {
    turn = diff;
    if (std::abs(diff) < 1) returning_ = false;
  }
  if (pitchReturning_) {
    verticalAxis += (restPitch_ - verticalAxis) * share;
    if (std::abs(verticalAxis - restPitch_) < 0.05f) pitchReturning_ = false;
  }
  if (turn != 0 && std::isfinite(turn)) horizontalAxis = wrap360(horizontalAxis + turn * share);
}

// Along the line from the point looked at to `place`, as far as no tree or rock is in the
// way, and above the ground. It comes in at once and goes back out over half a second, so
// passing trees do not jerk it about.
Vec3 OrbitCamera::keptClear(Vec3 focus, Vec3 place, float deltaTime, bool jumped) {
  const float r = std::isfinite(clearance) ? std::max(clearance, 0.0f) : 0.0f;
  float t = 1;
  ViewObstacles* land = Engine::hasCurrent() ? &Engine::current().viewObstacles() : nullptr;
  if (land != nullptr) t = land->cast(focus, place, r);
  // The scene's own trees and rocks: its shown drawn things on `obstacleLayer`, looked up each
  // time (scene data may hide, show or remove them).
  for (const Component* c :
       obstacleLayer < 0 ? kNone : scene::componentsOf(MeshRenderer::bindings())) {
    const GameObject& o = c->object();
    if (o.layer() != obstacleLayer || !c->isActiveAndEnabled() || o.destroyed()) continue;
    t = std::min(t, castUpright(uprightOf(o), focus, place, r));
  }
  if (!jumped && deltaTime > 0) t = std::min(t, reach_ + deltaTime * kPullOut);
  reach_ = t;
  Vec3 p = focus + (place - focus) * t;
  const float ground = (land != nullptr ? land->ground(p.x, p.z) : 0.0f) + r;
  if (std::isfinite(ground) && p.y < ground) p.y = ground;
  return p;
}

// A camera without a target yet (the scene sets it later) simply stays where it is.
void OrbitCamera::onLateUpdate() {
  if (target == nullptr || target->destroyed()) return;
  const float dt = time::deltaTime();
  const Vec3 step = havePlace_ ? target->position() - lastPlace_ : Vec3{};
  // A step longer than the view's distance is a jump (the level start placing the animal),
  // not a run to trail; the view takes its new place at once.
  const bool jumped = !havePlace_ || std::hypot(step.x, step.z) >= std::max(distance, 1.0f);
  ease(dt, step, jumped);
  lastPlace_ = target->position();
  havePlace_ = true;
  const Vec3 focus = target->position() + Vec3{0, height, 0};
  // Yaw about the world's up, pitch down toward the target: the view a player would look
  // along, with the camera `distance` back from the target along it.
  const Quat turn = Quat::fromEuler({verticalAxis, horizontalAxis, 0});
  object().setPosition(keptClear(focus, focus - turn.forward() * distance, dt, jumped));
  // At distance 0 there is no direction to look along; keep the orbit's own turn then.
  if (distance > 0) {
    object().lookAt(focus);
  } else {
    object().setRotation(turn);
  }
}

}  // namespace vel
