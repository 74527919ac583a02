// Draws a primitive shape (for the window) with a material; the material's main-texture
// offset can be set by property name ("_MainTex"). How it is shaded is scene data: lit, glowing
// (unlit), water (with the texture offset), a soft shadow blob, or the ground (the renderer's
// land is drawn in its place); and its alpha (below 1: translucent).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/binding.h"
#include "platform/component.h"
#include "platform/math.h"

namespace vel {

enum class Shading : std::int32_t { Lit = 0, Glow, Water, Blob, Ground };

class MeshRenderer final : public Component {
  VEL_COMPONENT(MeshRenderer)
 public:
  std::string material;
  std::string shape = "box";  // box, sphere, capsule, plane
  Vec3 colour{0.8f, 0.8f, 0.8f};
  Vec3 textureOffset;  // of "_MainTex" (x, y used)
  Shading shading = Shading::Lit;
  float alpha = 1;

  // Sets the texture offset of a material property; only "_MainTex" is known, others log.
  void setTextureOffset(std::string_view property, Vec2 offset);
};

}  // namespace vel

// The names scene files give the shading kinds: "lit", "glow", "water", "blob", "ground".
template <>
const vel::EnumNames& vel::enumNames<vel::Shading>();
