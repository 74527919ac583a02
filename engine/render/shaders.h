// The renderer's GLSL programs. The sources are written in the common subset of GLSL 3.30 core
// and GLSL ES 3.00; `compileProgram` puts the version line (and ES precision) in front.
#pragma once

#include <epoxy/gl.h>

#include <string>

namespace vel::render {

// Vertex inputs: 0 position, 1 normal, 2 colour, 3 uv, 4 joints, 5 weights; per instance
// 6..9 the model matrix and 10 a colour tint.
inline constexpr const char* kSceneVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColour;
layout(location = 3) in vec2 aUv;
layout(location = 4) in uvec4 aJoints;
layout(location = 5) in vec4 aWeights;
layout(location = 6) in mat4 iModel;
layout(location = 10) in vec4 iTint;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform mat4 uFit;
uniform int uSkinned;
uniform mat4 uJoints[48];
out vec3 vNormal;
out vec4 vColour;
out vec2 vUv;
out vec3 vWorld;
out vec4 vLight;
void main() {
  vec4 p = vec4(aPos, 1.0);
  vec3 n = aNormal;
  if (uSkinned == 1 && aWeights.x + aWeights.y + aWeights.z + aWeights.w > 0.0) {
    mat4 s = aWeights.x * uJoints[aJoints.x] + aWeights.y * uJoints[aJoints.y] +
             aWeights.z * uJoints[aJoints.z] + aWeights.w * uJoints[aJoints.w];
    p = s * p;
    n = mat3(s) * n;
  }
  mat4 m = iModel * uFit;
  vec4 world = m * p;
  vWorld = world.xyz;
  // Normals of a non-uniformly scaled model: the inverse transpose, built from the columns.
  mat3 a = mat3(m);
  vec3 c0 = cross(a[1], a[2]), c1 = cross(a[2], a[0]), c2 = cross(a[0], a[1]);
  vNormal = normalize(mat3(c0, c1, c2) * n);
  vColour = aColour * iTint;
  vUv = aUv;
  vLight = uLightViewProj * world;
  gl_Position = uViewProj * world;
}
)";

// uMode: 0 lit, 1 ground (grass and paths), 2 water, 3 glowing (unlit), 4 shadow blob,
// 5 a glowing ring on a plane.
inline constexpr const char* kSceneFragment = R"(
in vec3 vNormal;
in vec4 vColour;
in vec2 vUv;
in vec3 vWorld;
in vec4 vLight;
uniform sampler2D uTexture;
uniform sampler2D uShadow;
uniform int uMode;
uniform int uShadowOn;
uniform vec3 uSunDir;
uniform vec3 uSunColour;
uniform vec3 uSkyColour;
uniform vec3 uGroundColour;
uniform vec3 uEye;
uniform vec2 uFog;
uniform vec3 uFogColour;
uniform vec2 uOffset;
uniform float uTime;
uniform sampler2D uGround;
uniform vec4 uGroundRect;
out vec4 fragColour;

float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float noise(vec2 p) {
  vec2 i = floor(p), f = fract(p);
  f = f * f * (3.0 - 2.0 * f);
  return mix(mix(hash(i), hash(i + vec2(1, 0)), f.x), mix(hash(i + vec2(0, 1)), hash(i + vec2(1, 1)), f.x), f.y);
}
float shadowAt(vec3 n) {
  if (uShadowOn == 0) return 1.0;
  vec3 l = vLight.xyz / vLight.w * 0.5 + 0.5;
  if (l.x < 0.0 || l.x > 1.0 || l.y < 0.0 || l.y > 1.0 || l.z > 1.0) return 1.0;
  float bias = 0.0015 + 0.003 * (1.0 - max(dot(n, uSunDir), 0.0));
  vec2 texel = 1.0 / vec2(textureSize(uShadow, 0));
  float lit = 0.0;
  for (int x = -1; x <= 1; x += 2)
    for (int y = -1; y <= 1; y += 2)
      lit += (l.z - bias > texture(uShadow, l.xy + vec2(float(x), float(y)) * texel * 0.75).r) ? 0.0 : 1.0;
  return lit * 0.25;
}
void main() {
  vec3 n = normalize(vNormal);
  vec4 base = vColour * texture(uTexture, vUv);
  if (uMode == 1) {
    // The ground's grass and paths are baked into a map-sized texture; a small tiling texture
    // adds the detail up close. Steep slopes show rock, high hills snow.
    vec3 ground = texture(uGround, (vWorld.xz - uGroundRect.xy) / uGroundRect.zw).rgb;
    ground *= texture(uTexture, vWorld.xz * 0.2).rgb * 1.6;
    ground = mix(ground, vec3(0.45, 0.44, 0.42), smoothstep(0.55, 0.85, 1.0 - n.y));
    ground = mix(ground, vec3(0.9, 0.92, 0.95), smoothstep(38.0, 48.0, vWorld.y));
    base = vec4(ground, 1.0);
  } else if (uMode == 2) {
    vec2 p = vWorld.xz * 0.08 + uOffset + vec2(uTime * 0.02, uTime * 0.013);
    float w = noise(p * 6.0) * 0.5 + noise(p * 13.0 + 3.1) * 0.5;
    base = vec4(mix(vec3(0.1, 0.28, 0.36), vec3(0.3, 0.5, 0.6), w), 1.0);
    n = normalize(vec3((w - 0.5) * 0.3, 1.0, (noise(p * 9.0) - 0.5) * 0.3));
  }
  vec3 colour;
  if (uMode == 3) {
    colour = base.rgb;
  } else if (uMode == 5) {
    float r = length(vUv - 0.5);
    fragColour = vec4(base.rgb, base.a * smoothstep(0.34, 0.4, r) * (1.0 - smoothstep(0.44, 0.5, r)));
    return;
  } else if (uMode == 4) {
    vec2 d = vUv - 0.5;
    fragColour = vec4(0.0, 0.0, 0.0, 0.35 * (1.0 - smoothstep(0.25, 0.5, length(d))));
    return;
  } else {
    float sun = max(dot(n, uSunDir), 0.0) * shadowAt(n);
    vec3 ambient = mix(uGroundColour, uSkyColour, n.y * 0.5 + 0.5);
    colour = base.rgb * (ambient + uSunColour * sun);
    if (uMode == 2) {
      vec3 v = normalize(uEye - vWorld);
      vec3 h = normalize(v + uSunDir);
      colour += uSunColour * pow(max(dot(n, h), 0.0), 60.0) * 0.6;
      colour = mix(colour, uSkyColour, 0.25 * (1.0 - max(v.y, 0.0)));
    }
  }
  float d = length(vWorld - uEye);
  float fog = clamp((d - uFog.x) / max(uFog.y - uFog.x, 1.0), 0.0, 1.0);
  fragColour = vec4(mix(colour, uFogColour, fog * fog), base.a);
}
)";

inline constexpr const char* kShadowFragment = R"(
out vec4 fragColour;
void main() { fragColour = vec4(1.0); }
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

// Compiles and links a program; on failure returns 0 and `error` holds the compiler's log.
GLuint compileProgram(const char* vertex, const char* fragment, std::string& error);

}  // namespace vel::render
