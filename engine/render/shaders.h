// The renderer's GLSL programs. The sources are written in the common subset of GLSL 3.30 core
// and GLSL ES 3.00; `compileProgram` puts the version line (and ES precision) in front.
#pragma once

#include <epoxy/gl.h>

#include <string>

namespace vel::render {

// What every scene and depth program reads, uploaded once a frame (std140 layout; the
// renderer's FrameUniforms mirrors it).
inline constexpr const char* kFrameBlock = R"(
layout(std140) uniform Frame {
  mat4 uViewProj;
  mat4 uLightViewProj;
  vec4 uSunDir;
  vec4 uSunColour;
  vec4 uSkyColour;
  vec4 uGroundColour;
  vec4 uEye;
  vec4 uFogColour;
  vec4 uFog;  // start, end, time, 0
  vec4 uGroundRect;
};
)";

// The scene's programs are built in variants by the defines in front of the sources, since a
// software rasterizer pays for every branch of a shader whichever it takes:
//   SKINNED              the vertex blends four joints;
//   DEPTH                the sun's depth map (no shading, no outputs);
//   GROUND, WATER, UNLIT how a fragment is shaded (else lit by the sun and the sky);
//   SHADOW_TAPS 1 or 4   filtered look-ups into the sun's depth map (0 or undefined: none).
// Vertex inputs: 0 position, 1 normal, 2 colour, 3 uv, 4 joints, 5 weights; per instance
// 6..9 the model matrix and 10 a colour tint.
inline constexpr const char* kSceneVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColour;
layout(location = 3) in vec2 aUv;
layout(location = 6) in mat4 iModel;
layout(location = 10) in vec4 iTint;
uniform mat4 uFit;
#ifdef SKINNED
layout(location = 4) in uvec4 aJoints;
layout(location = 5) in vec4 aWeights;
uniform mat4 uJoints[48];
#endif
#ifndef DEPTH
out vec3 vNormal;
out vec3 vWorld;
#ifndef GROUND
out vec4 vColour;
out vec2 vUv;
#endif
#if SHADOW_TAPS > 0
out vec4 vLight;
#endif
#endif
void main() {
  vec4 p = vec4(aPos, 1.0);
  vec3 n = aNormal;
#ifdef SKINNED
  if (aWeights.x + aWeights.y + aWeights.z + aWeights.w > 0.0) {
    mat4 s = aWeights.x * uJoints[aJoints.x] + aWeights.y * uJoints[aJoints.y] +
             aWeights.z * uJoints[aJoints.z] + aWeights.w * uJoints[aJoints.w];
    p = s * p;
    n = mat3(s) * n;
  }
#endif
  mat4 m = iModel * uFit;
  vec4 world = m * p;
#ifdef DEPTH
  gl_Position = uLightViewProj * world;
#else
  vWorld = world.xyz;
  // Normals of a non-uniformly scaled model: the inverse transpose, built from the columns.
  mat3 a = mat3(m);
  vec3 c0 = cross(a[1], a[2]), c1 = cross(a[2], a[0]), c2 = cross(a[0], a[1]);
  vNormal = mat3(c0, c1, c2) * n;
#ifndef GROUND
  vColour = aColour * iTint;
  vUv = aUv;
#endif
#if SHADOW_TAPS > 0
  vLight = uLightViewProj * world;
#endif
  gl_Position = uViewProj * world;
#endif
}
)";

// UNLIT's uMode: 3 glowing, 4 a soft shadow blob, 5 a glowing ring on a plane.
inline constexpr const char* kSceneFragment = R"(
#ifdef DEPTH
void main() {}
#else
in vec3 vNormal;
in vec3 vWorld;
#ifndef GROUND
in vec4 vColour;
in vec2 vUv;
#endif
uniform sampler2D uTexture;
out vec4 fragColour;
#if SHADOW_TAPS > 0
in vec4 vLight;
uniform highp sampler2DShadow uShadow;
float shadowAt(vec3 n) {
  vec3 l = vLight.xyz / vLight.w * 0.5 + 0.5;
  if (l.x < 0.0 || l.x > 1.0 || l.y < 0.0 || l.y > 1.0 || l.z > 1.0) return 1.0;
  float ref = l.z - (0.0015 + 0.003 * (1.0 - max(dot(n, uSunDir.xyz), 0.0)));
#if SHADOW_TAPS == 1
  return texture(uShadow, vec3(l.xy, ref));
#else
  vec2 d = 0.75 / vec2(textureSize(uShadow, 0));
  return 0.25 * (texture(uShadow, vec3(l.xy + vec2(-d.x, -d.y), ref)) +
                 texture(uShadow, vec3(l.xy + vec2(d.x, -d.y), ref)) +
                 texture(uShadow, vec3(l.xy + vec2(-d.x, d.y), ref)) +
                 texture(uShadow, vec3(l.xy + vec2(d.x, d.y), ref)));
#endif
}
#else
float shadowAt(vec3 n) { return 1.0; }
#endif
#ifdef GROUND
uniform sampler2D uGround;
#endif
#ifdef WATER
float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float noise(vec2 p) {
  vec2 i = floor(p), f = fract(p);
  f = f * f * (3.0 - 2.0 * f);
  return mix(mix(hash(i), hash(i + vec2(1, 0)), f.x), mix(hash(i + vec2(0, 1)), hash(i + vec2(1, 1)), f.x), f.y);
}
uniform vec2 uOffset;
#endif
#ifdef UNLIT
uniform int uMode;
#endif
vec3 fogged(vec3 colour) {
  float d = length(vWorld - uEye.xyz);
  float fog = clamp((d - uFog.x) / max(uFog.y - uFog.x, 1.0), 0.0, 1.0);
  return mix(colour, uFogColour.rgb, fog * fog);
}
void main() {
#ifndef GROUND
  vec4 base = vColour * texture(uTexture, vUv);
#endif
#ifdef UNLIT
  if (uMode == 4) {
    fragColour = vec4(0.0, 0.0, 0.0, 0.35 * (1.0 - smoothstep(0.25, 0.5, length(vUv - 0.5))));
  } else if (uMode == 5) {
    float r = length(vUv - 0.5);
    fragColour = vec4(base.rgb, base.a * smoothstep(0.34, 0.4, r) * (1.0 - smoothstep(0.44, 0.5, r)));
  } else {
    fragColour = vec4(fogged(base.rgb), base.a);
  }
#else
  vec3 n = normalize(vNormal);
#ifdef GROUND
  // The ground's grass and paths are baked into a map-sized texture; a small tiling texture
  // adds the detail up close. Steep slopes show rock, high hills snow.
  vec3 ground = texture(uGround, (vWorld.xz - uGroundRect.xy) / uGroundRect.zw).rgb;
  ground *= texture(uTexture, vWorld.xz * 0.2).rgb * 1.6;
  ground = mix(ground, vec3(0.45, 0.44, 0.42), smoothstep(0.55, 0.85, 1.0 - n.y));
  ground = mix(ground, vec3(0.9, 0.92, 0.95), smoothstep(38.0, 48.0, vWorld.y));
  vec4 base = vec4(ground, 1.0);
#endif
#ifdef WATER
  vec2 p = vWorld.xz * 0.08 + uOffset + vec2(uFog.z * 0.02, uFog.z * 0.013);
  float w = noise(p * 6.0) * 0.5 + noise(p * 13.0 + 3.1) * 0.5;
  base = vec4(mix(vec3(0.1, 0.28, 0.36), vec3(0.3, 0.5, 0.6), w), 1.0);
  n = normalize(vec3((w - 0.5) * 0.3, 1.0, (noise(p * 9.0) - 0.5) * 0.3));
#endif
  float sun = max(dot(n, uSunDir.xyz), 0.0) * shadowAt(n);
  vec3 ambient = mix(uGroundColour.rgb, uSkyColour.rgb, n.y * 0.5 + 0.5);
  vec3 colour = base.rgb * (ambient + uSunColour.rgb * sun);
#ifdef WATER
  vec3 v = normalize(uEye.xyz - vWorld);
  vec3 h = normalize(v + uSunDir.xyz);
  colour += uSunColour.rgb * pow(max(dot(n, h), 0.0), 60.0) * 0.6;
  colour = mix(colour, uSkyColour.rgb, 0.25 * (1.0 - max(v.y, 0.0)));
#endif
  fragColour = vec4(fogged(colour), base.a);
#endif
}
#endif
)";

// A full-screen triangle; the direction of each pixel's ray gives the sky's colour.
inline constexpr const char* kSkyVertex = R"(
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 0.9999, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uSunDir;
uniform vec3 uHorizon;
uniform vec3 uZenith;
uniform vec3 uFogColour;
out vec4 fragColour;
void main() {
  vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
  vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
  float up = clamp(dir.y, 0.0, 1.0);
  vec3 sky = mix(uHorizon, uZenith, pow(up, 0.6));
  sky = mix(uFogColour, sky, smoothstep(-0.02, 0.12, dir.y));
  float s = max(dot(dir, uSunDir), 0.0);
  sky += vec3(1.0, 0.9, 0.7) * (pow(s, 600.0) * 1.5 + pow(s, 12.0) * 0.15);
  fragColour = vec4(sky, 1.0);
}
)";

// Text and flat rectangles in pixels (the frame-time overlay).
inline constexpr const char* kOverlayVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec4 aColour;
uniform vec2 uScreen;
out vec4 vColour;
void main() {
  vColour = aColour;
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

inline constexpr const char* kOverlayFragment = R"(
in vec4 vColour;
out vec4 fragColour;
void main() { fragColour = vColour; }
)";

// Compiles and links a program from `prelude` (defines and shared declarations, may be empty)
// followed by each source; on failure returns 0 and `error` holds the compiler's log.
GLuint compileProgram(const char* vertex, const char* fragment, std::string& error,
                      const std::string& prelude = {});

}  // namespace vel::render
