/*
 * Holds a material name and a colour, tan by default, as plain fields without setters.
 */
#pragma once

#include <string>

#include "platform/component.h"
#include "platform/math.h"

namespace vel {

class SkinnedMeshRenderer : public Component {
  VEL_COMPONENT(SkinnedMeshRenderer)
 public:
  std::string material;
  Vec3 colour{0.8f, 0.6f, 0.3f};
};

}  // namespace vel
