// Draws a primitive shape (for the window) with a material; the material's main-texture
// offset can be set by property name ("_MainTex").
#pragma once

#include <string>
#include <string_view>

#include "platform/component.h"
#include "platform/math.h"

namespace vel {

class MeshRenderer final : public Component {
  VEL_COMPONENT(MeshRenderer)
 public:
  std::string material;
  std::string shape = "box";  // box, sphere, capsule, plane
  Vec3 colour{0.8f, 0.8f, 0.8f};
  Vec3 textureOffset;  // of "_MainTex" (x, y used)

  // Sets the texture offset of a material property; only "_MainTex" is known, others log.
  void setTextureOffset(std::string_view property, Vec2 offset);
};

}  // namespace vel
