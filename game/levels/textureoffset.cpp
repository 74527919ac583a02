/*
 * Looks up the renderer once at the start, then sets its texture offset from the clock each frame.
 * Nothing is accumulated, so uneven frame times add no drift.
 */
#include "game/levels/textureoffset.h"

#include "platform/components/mesh_renderer.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/time.h"

const vel::ClassBinding& textureoffset::bindings() {
  static const vel::ClassBinding table = vel::BindingBuilder<textureoffset>("textureoffset")
                                             .field("scrollSpeed", &textureoffset::scrollSpeed)
                                             .build();
  return table;
}

void textureoffset::onStart() {
  rend = object().get<vel::MeshRenderer>();
  if (rend == nullptr) vel::logWarning("textureoffset on " + object().path() + ": no MeshRenderer");
}

void textureoffset::onUpdate() {
  if (rend == nullptr) return;
  const float t = static_cast<float>(vel::time::now());
  // At speed 0.5 and t = 3 s the offset is -1.5 widths.
  rend->setTextureOffset("_MainTex", {-scrollSpeed * t, 0});
}
