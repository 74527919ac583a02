// A scrolling texture (water): every frame the main texture of its own renderer is offset by
// (-scrollSpeed x t, 0), t being the scaled game time since the game started.
#pragma once

#include "platform/component.h"

namespace vel {
class MeshRenderer;
}

class textureoffset : public vel::Component {
  VEL_COMPONENT(textureoffset)

 public:
  float scrollSpeed = 0.5f;           // texture widths per second
  vel::MeshRenderer* rend = nullptr;  // the renderer of its own object, found on start

  void onStart() override;
  void onUpdate() override;
};
