#include "engine/physics/collider_geometry.h"

#include <algorithm>
#include <cmath>

#include "platform/components/box_collider.h"
#include "platform/components/sphere_collider.h"
#include "platform/object.h"

namespace vel::physics_detail {

OrientedBox orientedBox(const BoxCollider& box) {
  const GameObject& o = box.object();
  const Quat r = o.rotation();
  const Vec3 s = o.lossyScale();
  OrientedBox b;
  b.center = o.position() + r.rotate(box.center().mul(s));
  b.axes[0] = r.rotate({1, 0, 0});
  b.axes[1] = r.rotate({0, 1, 0});
  b.axes[2] = r.rotate({0, 0, 1});
  const Vec3 size = box.size();
  // Mirrored scales still give non-negative halves: size 2 at scale -3 becomes 3.
  b.half = {std::fabs(size.x * s.x) * 0.5f, std::fabs(size.y * s.y) * 0.5f,
            std::fabs(size.z * s.z) * 0.5f};
  return b;
}

WorldSphere worldSphere(const SphereCollider& sphere) {
  const GameObject& o = sphere.object();
  const Vec3 s = o.lossyScale();
  const float largest = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
  WorldSphere w;
  w.center = o.position() + o.rotation().rotate(sphere.center().mul(s));
  w.radius = std::fabs(sphere.radius()) * largest;
  const float arc = sphere.arc();
  if (std::isfinite(arc) && arc < 360) {
    const Vec3 f = o.forward();
    const float flat = std::hypot(f.x, f.z);
    // A sector whose object looks straight up or down has no forward about the up axis: it is
    // taken whole rather than as nothing.
    if (flat > 1e-4f) {
      w.halfArc = std::max(arc, 0.0f) / 2;
      w.forward = {f.x / flat, 0, f.z / flat};
    }
  }
  return w;
}

namespace {

// Squared distance from `at` to the box (its centre's frame), the full-sphere test.
float squaredDistanceToBox(Vec3 at, const OrientedBox& b) {
  const Vec3 d = at - b.center;
  const float half[3] = {b.half.x, b.half.y, b.half.z};
  float outside = 0;
  for (int i = 0; i < 3; ++i) {
    const float excess = std::fabs(d.dot(b.axes[i])) - half[i];
    if (excess > 0) outside += excess * excess;
  }
  return outside;
}

// A box as seen from above: a rectangle about `center` with unit axes `u`, `w` (x and z of the
// plane) and half sizes `hu`, `hw`, standing between heights `low` and `high`.
struct Footprint {
  float cx, cz, ux, uz, wx, wz, hu, hw, low, high;
};

Footprint footprintOf(const OrientedBox& b) {
  Footprint f{};
  f.cx = b.center.x;
  f.cz = b.center.z;
  float up = 0;
  const float half[3] = {b.half.x, b.half.y, b.half.z};
  for (int i = 0; i < 3; ++i) up += std::fabs(b.axes[i].y) * half[i];
  f.low = b.center.y - up;
  f.high = b.center.y + up;
  const float ul = std::hypot(b.axes[0].x, b.axes[0].z), wl = std::hypot(b.axes[2].x, b.axes[2].z);
  if (ul > 0.99f && wl > 0.99f) {  // upright, as the boxes of animals are
    f = {f.cx,
         f.cz,
         b.axes[0].x / ul,
         b.axes[0].z / ul,
         b.axes[2].x / wl,
         b.axes[2].z / wl,
         b.half.x,
         b.half.z,
         f.low,
         f.high};
    return f;
  }
  // Tilted: its extent along the world's axes.
  float ex = 0, ez = 0;
  for (int i = 0; i < 3; ++i) {
    ex += std::fabs(b.axes[i].x) * half[i];
    ez += std::fabs(b.axes[i].z) * half[i];
  }
  return {f.cx, f.cz, 1, 0, 0, 1, ex, ez, f.low, f.high};
}

// The point of the footprint nearest (x, z), as an offset from (x, z).
void nearestOffset(const Footprint& f, float x, float z, float& dx, float& dz) {
  const float ox = x - f.cx, oz = z - f.cz;
  const float u = std::clamp(ox * f.ux + oz * f.uz, -f.hu, f.hu);
  const float w = std::clamp(ox * f.wx + oz * f.wz, -f.hw, f.hw);
  dx = f.cx + u * f.ux + w * f.wx - x;
  dz = f.cz + u * f.uz + w * f.wz - z;
}

// Where the ray from (x, z) along (dx, dz) first meets the footprint: its length, or a
// negative value when it misses.
float rayEntry(const Footprint& f, float x, float z, float dx, float dz) {
  const float ox = x - f.cx, oz = z - f.cz;
  const float origin[2] = {ox * f.ux + oz * f.uz, ox * f.wx + oz * f.wz};
  const float along[2] = {dx * f.ux + dz * f.uz, dx * f.wx + dz * f.wz};
  const float half[2] = {f.hu, f.hw};
  float enter = 0, leave = 1e30f;
  for (int i = 0; i < 2; ++i) {
    if (std::fabs(along[i]) < 1e-9f) {
      if (std::fabs(origin[i]) > half[i]) return -1;
      continue;
    }
    float t1 = (-half[i] - origin[i]) / along[i], t2 = (half[i] - origin[i]) / along[i];
    if (t1 > t2) std::swap(t1, t2);
    enter = std::max(enter, t1);
    leave = std::min(leave, t2);
  }
  return enter <= leave ? enter : -1;
}

}  // namespace

bool sphereOverlapsBox(const WorldSphere& s, const OrientedBox& b) {
  const float r2 = s.radius * s.radius;
  if (!(squaredDistanceToBox(s.center, b) < r2)) return false;
  if (s.whole()) return true;

  // The nearest point of the box within the arc: the box's nearest point when it lies in the
  // arc, else a point on one of the arc's two edges (the box is convex).
  const Footprint f = footprintOf(b);
  const float gap = std::max({0.0f, f.low - s.center.y, s.center.y - f.high});
  float dx, dz;
  nearestOffset(f, s.center.x, s.center.z, dx, dz);
  const float flat2 = dx * dx + dz * dz;
  const float cosHalf = std::cos(s.halfArc * 3.14159265f / 180);
  const float along = dx * s.forward.x + dz * s.forward.z;
  if (flat2 < 1e-12f || along >= cosHalf * std::sqrt(flat2)) return flat2 + gap * gap < r2;
  const float sinHalf = std::sin(s.halfArc * 3.14159265f / 180);
  for (const float side : {-1.0f, 1.0f}) {
    // The forward direction turned by the half arc to each side about the up axis.
    const float ex = s.forward.x * cosHalf + side * s.forward.z * sinHalf;
    const float ez = s.forward.z * cosHalf - side * s.forward.x * sinHalf;
    const float t = rayEntry(f, s.center.x, s.center.z, ex, ez);
    if (t >= 0 && t * t + gap * gap < r2) return true;
  }
  return false;
}

bool sphereOverlapsSphere(const WorldSphere& s, const WorldSphere& t) {
  const float reach = s.radius + t.radius;
  const Vec3 d = t.center - s.center;
  if (!(d.dot(d) < reach * reach)) return false;
  if (s.whole()) return true;
  const float flat = std::hypot(d.x, d.z);
  if (flat <= t.radius) return true;  // the other sphere stands over the centre
  // Its centre's direction within the arc widened by the angle the sphere spans.
  const float spread = std::asin(std::min(1.0f, t.radius / flat)) * 180 / 3.14159265f;
  const float cosine = std::clamp((d.x * s.forward.x + d.z * s.forward.z) / flat, -1.0f, 1.0f);
  return std::acos(cosine) * 180 / 3.14159265f <= s.halfArc + spread;
}

}  // namespace vel::physics_detail
