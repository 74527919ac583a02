/*
 * Applies the stored animal's skin to a renderer on each activation. The number is checked against
 * `mat` before any lookup, and both failure paths warn without touching a material.
 */
#include "game/levels/texture_change_script.h"

#include "game/profile/profile_keys.h"
#include "platform/components/mesh_renderer.h"
#include "platform/components/skinned_mesh_renderer.h"
#include "platform/log.h"
#include "platform/object.h"

const vel::ClassBinding& TextureChangeScript::bindings() {
  static const vel::ClassBinding table =
      vel::BindingBuilder<TextureChangeScript>("TextureChangeScript")
          .field("mat", &TextureChangeScript::mat)
          .build();
  return table;
}

void TextureChangeScript::onActivate() {
  const std::int32_t n = keys::read(keys::SelectedBus);
  const std::string where = "TextureChangeScript on " + object().path() + ": ";
  // With 5 entries, 1 to 5 pass. The n < 1 test is needed because 0 would pass the size test and n
  // - 1 would then index before the first entry.
  if (n < 1 || static_cast<std::size_t>(n) > mat.size()) {
    vel::logWarning(where + "no entry of mat for animal " + std::to_string(n) + " (" +
                    std::to_string(mat.size()) + " entries)");
    return;
  }
  const std::string& skin = mat[static_cast<std::size_t>(n - 1)];
  if (auto* skinned = object().get<vel::SkinnedMeshRenderer>()) {
    skinned->material = skin;
  } else if (auto* mesh = object().get<vel::MeshRenderer>()) {
    mesh->material = skin;
  } else {
    vel::logWarning(where + "no renderer");
  }
}
