#include "platform/components/collider.h"

namespace vel {

// Volumes that only touch do not overlap, so a body resting on a floor is no contact.
bool Collider::overlaps(const Collider& other) const {
  Vec3 amin, amax, bmin, bmax;
  worldBounds(amin, amax);
  other.worldBounds(bmin, bmax);
  return amin.x < bmax.x && bmin.x < amax.x && amin.y < bmax.y && bmin.y < amax.y &&
         amin.z < bmax.z && bmin.z < amax.z;
}

}  // namespace vel
