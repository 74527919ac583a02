#include "platform/components/camera.h"

#include <algorithm>
#include <cstddef>

namespace vel {

namespace {
constexpr std::size_t kLayers = 32;
}

const ClassBinding& Camera::bindings() {
  static const ClassBinding table = BindingBuilder<Camera>("Camera")
                                        .field("farClip", &Camera::farClip)
                                        .field("fieldOfView", &Camera::fieldOfView)
                                        .field("layerCullDistances", &Camera::layerCullDistances)
                                        .build();
  return table;
}

void Camera::setLayerCullDistances(const std::vector<float>& distances) {
  // Scene data may have bound a list of another length; the camera always keeps 32.
  layerCullDistances.assign(kLayers, 0.0f);
  std::copy_n(distances.begin(), std::min(distances.size(), kLayers), layerCullDistances.begin());
}

float Camera::drawDistance(int layer) const {
  if (layer < 0 || static_cast<std::size_t>(layer) >= layerCullDistances.size()) return farClip;
  float d = layerCullDistances[static_cast<std::size_t>(layer)];
  return d > 0 ? std::min(d, farClip) : farClip;
}

}  // namespace vel
