// Small vector and rotation types the game uses; no third-party math in game code.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace vel {

struct Vec2 {
  float x = 0, y = 0;
  friend bool operator==(const Vec2&, const Vec2&) = default;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;

  Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vec3& operator+=(const Vec3& o) { return *this = *this + o; }
  Vec3& operator-=(const Vec3& o) { return *this = *this - o; }
  friend bool operator==(const Vec3&, const Vec3&) = default;

  float dot(const Vec3& o) const { return x * o.x + y * o.y + z * o.z; }
  Vec3 cross(const Vec3& o) const {
    return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
  }
  float length() const { return std::sqrt(dot(*this)); }
  Vec3 normalized() const {
    float l = length();
    return l > 1e-12f ? *this / l : Vec3{};
  }
  Vec3 mul(const Vec3& o) const { return {x * o.x, y * o.y, z * o.z}; }
};

inline float distance(const Vec3& a, const Vec3& b) {
  return (a - b).length();
}

// The least squared length whose square root (as std::sqrt rounds it) is `limit` or more, so
// that `v.dot(v) < shorterThanSquared(limit)` decides exactly what `v.length() < limit` does,
// without the root. `limit` must be positive, finite and normal.
constexpr float shorterThanSquared(float limit) {
  // The root rounds to `limit` or more exactly when the true root reaches the midpoint m
  // between `limit` and the float below it (never a tie: m squared is no float). In double, m
  // and m * m are exact; the answer is the least float at or above m * m.
  const float below = std::bit_cast<float>(std::bit_cast<std::uint32_t>(limit) - 1);
  const double m = (static_cast<double>(below) + static_cast<double>(limit)) / 2;
  const double m2 = m * m;
  const float f = static_cast<float>(m2);
  return static_cast<double>(f) >= m2 ? f
                                      : std::bit_cast<float>(std::bit_cast<std::uint32_t>(f) + 1);
}

// Unit quaternion. Euler angles are in degrees, applied as roll (z), then pitch (x), then
// yaw (y): the convention of a y-up world whose forward axis is +z.
struct Quat {
  float w = 1, x = 0, y = 0, z = 0;

  static Quat identity() { return {}; }
  static Quat axisAngle(const Vec3& axis, float degrees);
  static Quat fromEuler(const Vec3& degrees);
  // Rotation whose forward (+z) points along `forward`, with `up` as up.
  static Quat lookRotation(const Vec3& forward, const Vec3& up = {0, 1, 0});

  Quat operator*(const Quat& o) const {
    return {w * o.w - x * o.x - y * o.y - z * o.z, w * o.x + x * o.w + y * o.z - z * o.y,
            w * o.y - x * o.z + y * o.w + z * o.x, w * o.z + x * o.y - y * o.x + z * o.w};
  }
  Vec3 rotate(const Vec3& v) const {
    Vec3 u{x, y, z};
    Vec3 t = u.cross(v) * 2.0f;
    return v + t * w + u.cross(t);
  }
  Quat inverse() const { return {w, -x, -y, -z}; }
  Quat normalized() const {
    float l = std::sqrt(w * w + x * x + y * y + z * z);
    return l > 1e-12f ? Quat{w / l, x / l, y / l, z / l} : Quat{};
  }
  // Euler angles in degrees, each in [0, 360).
  Vec3 euler() const;
  Vec3 forward() const { return rotate({0, 0, 1}); }
  // The rotated +z and +x axes, by the products rotate() forms for them less those with a zero
  // factor: the values of forward() and rotate({1, 0, 0}) up to the sign of a zero component,
  // for code that only compares or measures them (a sign of zero matters to atan2).
  Vec3 forwardAxis() const {
    const float x2 = x * 2, y2 = y * 2;
    return {y2 * w - z * -x2, -x2 * w + z * y2, 1 + (x * -x2 - y * y2)};
  }
  Vec3 rightAxis() const {
    const float y2 = y * 2, z2 = z * 2;
    return {1 + (y * -y2 - z * z2), z2 * w - x * -y2, -y2 * w + x * z2};
  }
  friend bool operator==(const Quat&, const Quat&) = default;
};

}  // namespace vel
