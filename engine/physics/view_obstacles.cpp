#include "engine/physics/view_obstacles.h"

#include <algorithm>
#include <cmath>

namespace vel {

float castUpright(const Upright& u, Vec3 from, Vec3 to, float radius) {
  const float reach = u.radius + radius;
  const float fx = from.x - u.x, fz = from.z - u.z;
  const float c = fx * fx + fz * fz - reach * reach;
  if (!(c > 0)) return 1;  // starts inside (or the numbers are not finite)
  const float dx = to.x - from.x, dz = to.z - from.z;
  const float a = dx * dx + dz * dz;
  const float b = fx * dx + fz * dz;
  if (a <= 1e-12f || b >= 0) return 1;  // not moving across, or moving away
  const float disc = b * b - a * c;
  if (disc < 0) return 1;
  const float t = (-b - std::sqrt(disc)) / a;
  if (t < 0 || t > 1) return 1;
  // Over the top of a rock the way is clear.
  const float y = from.y + (to.y - from.y) * t;
  return y > u.top + radius ? 1.0f : t;
}

void ViewObstacles::setUprights(std::vector<Upright> uprights) {
  uprights_ = std::move(uprights);
  cells_.clear();
  widest_ = 0;
  for (std::uint32_t k = 0; k < uprights_.size(); ++k) {
    const Upright& u = uprights_[k];
    if (!std::isfinite(u.x) || !std::isfinite(u.z) || !std::isfinite(u.radius)) continue;
    widest_ = std::max(widest_, u.radius);
    const int i = static_cast<int>(std::floor(u.x / kCell));
    const int j = static_cast<int>(std::floor(u.z / kCell));
    cells_[cellKey(i, j)].push_back(k);
  }
}

float ViewObstacles::cast(Vec3 from, Vec3 to, float radius) const {
  float t = 1;
  if (cells_.empty()) return t;
  // The cells the segment's box touches, grown by the widest upright and the ball.
  const float grow = widest_ + radius;
  const float x0 = std::min(from.x, to.x) - grow, x1 = std::max(from.x, to.x) + grow;
  const float z0 = std::min(from.z, to.z) - grow, z1 = std::max(from.z, to.z) + grow;
  if (!std::isfinite(x0 + x1 + z0 + z1) || x1 - x0 > 64 * kCell || z1 - z0 > 64 * kCell) return t;
  for (int i = static_cast<int>(std::floor(x0 / kCell));
       i <= static_cast<int>(std::floor(x1 / kCell)); ++i)
    for (int j = static_cast<int>(std::floor(z0 / kCell));
         j <= static_cast<int>(std::floor(z1 / kCell)); ++j) {
      auto it = cells_.find(cellKey(i, j));
      if (it == cells_.end()) continue;
      for (std::uint32_t k : it->second)
        t = std::min(t, castUpright(uprights_[k], from, to, radius));
    }
  return t;
}

}  // namespace vel
