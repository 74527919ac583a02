/*
 * Chooses the scene's current camera and gives the draw distance of each layer. Activation stamps
 * a camera from a counter shared by all cameras, and current() takes the highest stamp among those
 * active and enabled, so reactivating an older camera brings it back to the front.
 */
#include "platform/components/camera.h"

#include <algorithm>
#include <cstddef>

#include "platform/scene.h"

namespace vel {

namespace {
constexpr std::size_t kLayers = 32;
std::uint64_t g_activations = 0;  // orders the cameras by when they went live
}  // namespace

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
  // A shorter list leaves the remaining layers at 0, which drawDistance() reads as no limit of
  // their own; entries past 32 are dropped.
  std::copy_n(distances.begin(), std::min(distances.size(), kLayers), layerCullDistances.begin());
}

float Camera::drawDistance(int layer) const {
  if (layer < 0 || static_cast<std::size_t>(layer) >= layerCullDistances.size()) return farClip;
  float d = layerCullDistances[static_cast<std::size_t>(layer)];
  // With farClip 100, a layer distance of 40 gives 40, while 250 or 0 gives 100.
  return d > 0 ? std::min(d, farClip) : farClip;
}

}  // namespace vel

namespace vel {

void Camera::onActivate() {
  liveSince_ = ++g_activations;
}

// Null when no camera is active and enabled.
Camera* Camera::current() {
  Camera* best = nullptr;
  for (Component* c : scene::componentsOf(bindings())) {
    auto* cam = static_cast<Camera*>(c);
    if (cam->isActiveAndEnabled() && (!best || cam->liveSince_ > best->liveSince_)) best = cam;
  }
  return best;
}

}  // namespace vel
