// A marker on the minimap. It is drawn while the component is enabled, its object is active
// in the hierarchy and the marker's own active flag is set. A marker with `edgeArrow` marks a
// target of the level's objective: while it is drawn and its object is out of view, the HUD
// points at it from the screen's edge.
#pragma once

#include "platform/component.h"

namespace vel {

class MinimapMarker final : public Component {
  VEL_COMPONENT(MinimapMarker)
 public:
  bool markerActive = true;
  Vec3 colour{1, 0.2f, 0.2f};
  bool edgeArrow = false;
  void setMarkerActive(bool on) { markerActive = on; }
  bool shown() const;
};

}  // namespace vel
