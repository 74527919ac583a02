/*
 * Builds quaternions from an axis, Euler angles or a viewing direction, and turns them back into
 * Euler angles. Angles go in and come out in degrees, with results wrapped to 0 up to but not
 * including 360. Components are ordered w, x, y, z.
 */
#include "platform/math.h"

#include <algorithm>
#include <cmath>

namespace vel {

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;

float wrapDegrees(float d) {
  float w = std::fmod(d, 360.0f);
  if (w < 0) w += 360.0f;
  // A tiny negative angle plus 360 can round to exactly 360, which this turns into 0.
  if (w >= 360.0f) w -= 360.0f;
  return w;
}
}  // namespace

Quat Quat::axisAngle(const Vec3& axis, float degrees) {
  Vec3 a = axis.normalized();
  float half = degrees * kDegToRad * 0.5f;
  float s = std::sin(half);
  return {std::cos(half), a.x * s, a.y * s, a.z * s};
}

Quat Quat::fromEuler(const Vec3& d) {
  // Roll about z first, then pitch about x, then yaw about y.
  return (axisAngle({0, 1, 0}, d.y) * axisAngle({1, 0, 0}, d.x) * axisAngle({0, 0, 1}, d.z))
      .normalized();
}

Vec3 Quat::euler() const {
  float m02 = 2 * (x * z + w * y);
  float m12 = 2 * (y * z - w * x);
  float m22 = 1 - 2 * (x * x + y * y);
  float m10 = 2 * (x * y + w * z);
  float m11 = 1 - 2 * (x * x + z * z);
  // m12 is minus the sine of the pitch; rounding can push it just past 1, where asin would return
  // NaN.
  float pitch = std::asin(std::clamp(-m12, -1.0f, 1.0f));
  float yaw, roll;
  // Within about 0.8 degrees of vertical, the atan2 arguments below shrink towards zero and no
  // longer separate yaw from roll.
  if (std::fabs(m12) < 0.9999f) {
    yaw = std::atan2(m02, m22);
    roll = std::atan2(m10, m11);
  } else {  // looking straight up or down: put all the turn into yaw
    float m00 = 1 - 2 * (y * y + z * z);
    float m20 = 2 * (x * z - w * y);
    yaw = std::atan2(-m20, m00);
    roll = 0;
  }
  return {wrapDegrees(pitch * kRadToDeg), wrapDegrees(yaw * kRadToDeg),
          wrapDegrees(roll * kRadToDeg)};
}

Quat Quat::lookRotation(const Vec3& forward, const Vec3& up) {
  Vec3 f = forward.normalized();
  if (f.length() < 1e-6f) return identity();
  Vec3 u = up.normalized();
  // An up vector parallel to the view gives no cross product to build on, so z replaces it, or x
  // when the view itself is near z.
  if (std::fabs(f.dot(u)) > 0.9999f) u = std::fabs(f.z) < 0.9f ? Vec3{0, 0, 1} : Vec3{1, 0, 0};
  Vec3 r = u.cross(f).normalized();
  Vec3 v = f.cross(r);
  // Columns r, v, f form the rotation matrix.
  float m00 = r.x, m01 = v.x, m02 = f.x;
  float m10 = r.y, m11 = v.y, m12 = f.y;
  float m20 = r.z, m21 = v.z, m22 = f.z;
  // Each branch divides by four times a component that is large enough, avoiding a near-zero
  // divisor. Looking along -z with y up gives trace -1 and m11 = 1, so the third branch gets s = 4
  // and y = 1, a half turn.
  float trace = m00 + m11 + m22;
  Quat q;
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2;
    q = {0.25f * s, (m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {(m21 - m12) / s, 0.25f * s, (m01 + m10) / s, (m02 + m20) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m02 - m20) / s, (m01 + m10) / s, 0.25f * s, (m12 + m21) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m10 - m01) / s, (m02 + m20) / s, (m12 + m21) / s, 0.25f * s};
  }
  return q.normalized();
}

}  // namespace vel
