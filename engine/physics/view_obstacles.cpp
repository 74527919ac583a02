/*
 * Tells how far a ball can go along a segment before it touches an upright cylinder, as a share of
 * the way where 1 means nothing stops it. setUprights files each cylinder under the grid cell of
 * its centre, and cast keeps the smallest share castUpright gives for those in nearby cells. The
 * cylinders are copies of numbers, so one whose object moves must be set again.
 */
#include "engine/physics/view_obstacles.h"

#include <algorithm>
#include <cmath>

#include "platform/object.h"

namespace vel {

Upright uprightOf(const GameObject& o) {
  // Scale (2, 3, -4) at height 1 gives radius 2, top 2.5 and bottom -0.5.
  const Vec3 at = o.position(), size = o.lossyScale();
  return {at.x, at.z, std::max(std::abs(size.x), std::abs(size.z)) * 0.5f,
          at.y + std::abs(size.y) * 0.5f, at.y - std::abs(size.y) * 0.5f};
}

float castUpright(const Upright& u, Vec3 from, Vec3 to, float radius) {
  // The shares of the way inside the circle (seen from above) and inside the band of heights;
  // the ball touches where both have begun.
  const float reach = u.radius + radius;
  const float fx = from.x - u.x, fz = from.z - u.z;
  const float dx = to.x - from.x, dz = to.z - from.z;
  const float a = dx * dx + dz * dz, b = fx * dx + fz * dz, c = fx * fx + fz * fz - reach * reach;
  float in0 = 0, in1 = 1;
  if (a > 1e-12f) {
    const float disc = b * b - a * c;
    if (!(disc >= 0)) return 1;
    const float root = std::sqrt(disc);
    // From x = -3 to 3 past a centre at 0 with reach 1: a = 36, b = -18, c = 8, root = 6, so the
    // ball is inside from 1/3 to 2/3.
    in0 = (-b - root) / a;
    in1 = (-b + root) / a;
  } else if (!(c < 0)) {
    // With no sideways motion the circle holds the ball for the whole way or not at all.
    return 1;
  }
  const float lo = u.bottom - radius, hi = u.top + radius, dy = to.y - from.y;
  float v0 = 0, v1 = 1;
  if (std::abs(dy) > 1e-9f) {
    v0 = std::min((lo - from.y) / dy, (hi - from.y) / dy);
    v1 = std::max((lo - from.y) / dy, (hi - from.y) / dy);
  } else if (!(from.y >= lo && from.y <= hi)) {
    return 1;
  }
  const float enter = std::max({in0, v0, 0.0f}), leave = std::min({in1, v1, 1.0f});
  if (!(enter <= leave) || enter <= 0) return 1;  // clear, or it holds the start already
  return enter;
}

void ViewObstacles::setUprights(std::vector<Upright> uprights) {
  uprights_ = std::move(uprights);
  cells_.clear();
  widest_ = 0;
  for (std::uint32_t k = 0; k < uprights_.size(); ++k) {
    const Upright& u = uprights_[k];
    // One infinite radius would make `widest_` infinite, and cast would then answer 1 for
    // everything.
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
  // An upright is listed only in its centre's cell, so the search must reach out by the widest
  // radius to find one that leans in from a neighbouring cell.
  const float x0 = std::min(from.x, to.x) - grow, x1 = std::max(from.x, to.x) + grow;
  const float z0 = std::min(from.z, to.z) - grow, z1 = std::max(from.z, to.z) + grow;
  // Beyond 64 cells on either axis the answer is 1 with no upright tested, which bounds the cells
  // visited.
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
