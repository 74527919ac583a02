/*
 * Opens a renderer's look to scene data: its fields by name and its shading by word.
 * setTextureOffset() is a second way to textureOffset, through a material property name.
 */
#include "platform/components/mesh_renderer.h"

#include <string>

#include "platform/log.h"
#include "platform/object.h"

template <>
const vel::EnumNames& vel::enumNames<vel::Shading>() {
  // These numbers stand for the Shading values, so a change to that enum's order must be made here
  // too.
  static const EnumNames names = {
      {"lit", 0}, {"glow", 1}, {"water", 2}, {"blob", 3}, {"ground", 4}};
  return names;
}

namespace vel {

const ClassBinding& MeshRenderer::bindings() {
  static const ClassBinding table = BindingBuilder<MeshRenderer>("MeshRenderer")
                                        .field("material", &MeshRenderer::material)
                                        .field("shape", &MeshRenderer::shape)
                                        .field("colour", &MeshRenderer::colour)
                                        .field("textureOffset", &MeshRenderer::textureOffset)
                                        .field("shading", &MeshRenderer::shading)
                                        .field("alpha", &MeshRenderer::alpha)
                                        .build();
  return table;
}

void MeshRenderer::setTextureOffset(std::string_view property, Vec2 offset) {
  // Any other property name leaves the offset as it was and logs a warning with the object's path.
  if (property == "_MainTex") {
    textureOffset.x = offset.x;
    textureOffset.y = offset.y;
    return;
  }
  logWarning("MeshRenderer on " + object().path() + ": unknown material property \"" +
             std::string(property) + "\"");
}

}  // namespace vel
