// Column-major 4x4 matrices for the renderer (the layout OpenGL uniforms take).
#pragma once

#include <array>
#include <cmath>

#include "platform/math.h"

namespace vel::render {

// Normalised linear interpolation of two rotations, along the shorter way.
inline Quat nlerp(const Quat& a, Quat b, float t) {
  if (a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z < 0) b = Quat{-b.w, -b.x, -b.y, -b.z};
  return Quat{a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
              a.z + (b.z - a.z) * t}
      .normalized();
}

inline Vec3 lerp(const Vec3& a, const Vec3& b, float t) {
  return a + (b - a) * t;
}

struct Mat4 {
  std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  float& operator()(int row, int col) { return m[static_cast<std::size_t>(col * 4 + row)]; }
  float operator()(int row, int col) const { return m[static_cast<std::size_t>(col * 4 + row)]; }
  const float* data() const { return m.data(); }

  Mat4 operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
      for (int row = 0; row < 4; ++row) {
        float s = 0;
        for (int k = 0; k < 4; ++k) s += (*this)(row, k) * o(k, c);
        r(row, c) = s;
      }
    return r;
  }
  Vec3 point(Vec3 p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
            m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
  }

  // Translation, rotation and scale, applied scale first.
  static Mat4 trs(Vec3 t, Quat q, Vec3 s) {
    Mat4 r;
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float c[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w)},
                           {2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w)},
                           {2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y)}};
    const float sc[3] = {s.x, s.y, s.z};
    for (int col = 0; col < 3; ++col)
      for (int row = 0; row < 3; ++row) r(row, col) = c[col][row] * sc[col];
    r(0, 3) = t.x;
    r(1, 3) = t.y;
    r(2, 3) = t.z;
    return r;
  }

  // The view of a camera at `eye` turned by `q` (forward +z, up +y in a left-handed world),
  // mapped into OpenGL's right-handed eye space, which looks down -z.
  static Mat4 view(Vec3 eye, Quat q) {
    const Quat inv = q.inverse();
    Mat4 r = trs({}, inv, {1, 1, 1});
    const Vec3 t = inv.rotate(eye * -1.0f);
    r(0, 3) = t.x;
    r(1, 3) = t.y;
    r(2, 3) = t.z;
    for (int c = 0; c < 4; ++c) r(2, c) = -r(2, c);
    return r;
  }

  static Mat4 perspective(float fovYDegrees, float aspect, float zNear, float zFar) {
    Mat4 r;
    const float f = 1.0f / std::tan(fovYDegrees * 3.14159265f / 360.0f);
    r.m = {};
    r(0, 0) = f / aspect;
    r(1, 1) = f;
    r(2, 2) = (zFar + zNear) / (zNear - zFar);
    r(2, 3) = 2 * zFar * zNear / (zNear - zFar);
    r(3, 2) = -1;
    return r;
  }

  static Mat4 ortho(float l, float r_, float b, float t, float n, float f) {
    Mat4 r;
    r(0, 0) = 2 / (r_ - l);
    r(1, 1) = 2 / (t - b);
    r(2, 2) = -2 / (f - n);
    r(0, 3) = -(r_ + l) / (r_ - l);
    r(1, 3) = -(t + b) / (t - b);
    r(2, 3) = -(f + n) / (f - n);
    return r;
  }
};

}  // namespace vel::render
