// What the renderer's pass files share (renderer.h's member functions are spread over
// renderer*.cpp): the scene program's shading modes and uniform helpers.
#pragma once

#include <epoxy/gl.h>

#include "engine/render/mat4.h"

namespace vel::render {

// The scene program's uMode: how a draw is shaded.
enum Mode { kLit = 0, kGround = 1, kWater = 2, kGlow = 3, kBlob = 4, kRing = 5 };

inline GLint loc(GLuint program, const char* name) {
  return glGetUniformLocation(program, name);
}

inline void setVec3(GLuint p, const char* n, Vec3 v) {
  glUniform3f(loc(p, n), v.x, v.y, v.z);
}

}  // namespace vel::render
