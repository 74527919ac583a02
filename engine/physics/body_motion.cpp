// Rigid bodies in the physics phase: a dynamic body moves by its velocity, falls under gravity
// when it uses it, and stops on the ground plane or on the top of a solid collider under it.
#include <cmath>

#include "engine/physics/motion.h"
#include "engine/physics/physics_world.h"
#include "platform/components/collider.h"
#include "platform/components/rigid_body.h"
#include "platform/object.h"

namespace vel::physics_detail {

namespace {

constexpr float kGravity = 9.81f;

bool finite(const Vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

void moveBody(Component& component, PhysicsStep& step) {
  auto& body = static_cast<RigidBody&>(component);
  if (body.isKinematic) return;
  step.holdSupports();
  GameObject& o = body.object();
  const float dt = step.deltaTime();

  // The body's extent is that of its first solid collider, else of any, else its origin.
  const Collider* own = nullptr;
  for (const auto& c : o.components()) {
    auto* collider = dynamic_cast<const Collider*>(c.get());
    if (collider == nullptr || !collider->isActiveAndEnabled()) continue;
    if (own == nullptr || (own->isTrigger() && !collider->isTrigger())) own = collider;
  }
  Vec3 bmin = o.position(), bmax = bmin;
  if (own != nullptr) own->worldBounds(bmin, bmax);

  if (body.useGravity) body.velocity.y -= kGravity * dt;
  Vec3 delta = body.velocity * dt;
  if (!finite(delta) || !finite(bmin) || !finite(bmax)) return;

  const float bottom = bmin.y;
  if (delta.y < 0 || bottom < 0) {
    const float ground = step.groundUnder(o, bmin, bmax, bottom);
    if (bottom + delta.y <= ground) {
      delta.y = ground - bottom;
      if (body.velocity.y < 0) body.velocity.y = 0;
    }
  }
  o.setPosition(o.position() + delta);
}

}  // namespace vel::physics_detail
