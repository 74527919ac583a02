// The skin of the selected animal: on activation the renderer of its own object takes entry
// n - 1 of `mat`, n being the stored "SelectedBus" (1..5). The renderer is the object's
// SkinnedMeshRenderer, or its MeshRenderer when the model is a plain mesh. A stored number
// with no entry in `mat` leaves the material as it is, with a warning.
#pragma once

#include <string>
#include <vector>

#include "platform/component.h"

class TextureChangeScript : public vel::Component {
  VEL_COMPONENT(TextureChangeScript)

 public:
  std::vector<std::string> mat;  // scene data: the skin of animal n at entry n - 1

  void onActivate() override;
};
