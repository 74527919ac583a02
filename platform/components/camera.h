#pragma once

#include <cstdint>
#include <vector>

#include "platform/component.h"

namespace vel {

class Camera : public Component {
  VEL_COMPONENT(Camera)
 public:
  float farClip = 1000;
  float fieldOfView = 60;
  // 32 per-layer culling distances; 0 leaves a layer at the far clip plane.
  std::vector<float> layerCullDistances = std::vector<float>(32, 0.0f);

  // Copies up to 32 distances (a shorter list leaves the rest at 0).
  void setLayerCullDistances(const std::vector<float>& distances);
  // The distance to which layer `layer` is drawn.
  float drawDistance(int layer) const;

  // The camera the scene is seen through: of the cameras whose hooks run (enabled, on a shown
  // object), the one that went live last. The game switches cameras by showing and hiding
  // their objects, so showing a cut-scene camera makes it current and hiding it again hands
  // back to the one before. Null when no camera is live.
  static Camera* current();

  void onActivate() override;

 private:
  std::uint64_t liveSince_ = 0;
};

}  // namespace vel
