/*
 * Builds the binding table that exposes the material and colour fields by name, once on the first
 * call, and returns that same table afterwards.
 */
#include "platform/components/skinned_mesh_renderer.h"

namespace vel {

const ClassBinding& SkinnedMeshRenderer::bindings() {
  static const ClassBinding table = BindingBuilder<SkinnedMeshRenderer>("SkinnedMeshRenderer")
                                        .field("material", &SkinnedMeshRenderer::material)
                                        .field("colour", &SkinnedMeshRenderer::colour)
                                        .build();
  return table;
}

}  // namespace vel
