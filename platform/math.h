// Small vector and rotation types the game uses; no third-party math in game code.
#pragma once

#include <cmath>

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
  friend bool operator==(const Quat&, const Quat&) = default;
};

}  // namespace vel
