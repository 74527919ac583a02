// What the renderer's pass files share (renderer.h's member functions are spread over
// renderer*.cpp): the shading modes, the light's colours and uniform helpers.
#pragma once

#include <epoxy/gl.h>

#include "engine/render/mat4.h"

namespace vel {
class GameObject;
}

namespace vel::render {

// How a draw is shaded (the program variant, and the unlit program's uMode).
enum Mode { kLit = 0, kGround = 1, kWater = 2, kGlow = 3, kBlob = 4, kRing = 5 };

// The light of the world.
constexpr Vec3 kSunColour{1.05f, 0.97f, 0.85f};
constexpr Vec3 kSkyAmbient{0.42f, 0.5f, 0.62f};
constexpr Vec3 kGroundAmbient{0.25f, 0.24f, 0.2f};
constexpr Vec3 kHorizon{0.72f, 0.8f, 0.86f};
constexpr Vec3 kZenith{0.3f, 0.5f, 0.8f};
constexpr Vec3 kFogColour{0.68f, 0.75f, 0.8f};

// The object a skinned model's ground speed is measured on: its animator's (renderer_skinned.cpp).
const GameObject& moverFor(const GameObject& o);

inline GLint loc(GLuint program, const char* name) {
  return glGetUniformLocation(program, name);
}

inline void setVec3(GLuint p, const char* n, Vec3 v) {
  glUniform3f(loc(p, n), v.x, v.y, v.z);
}

}  // namespace vel::render
