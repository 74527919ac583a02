/*
 * Binds a minimap marker's fields and its switch operation for scene data, and decides whether the
 * marker is to be shown.
 */
#include "platform/components/minimap_marker.h"

namespace vel {

const ClassBinding& MinimapMarker::bindings() {
  static const ClassBinding table = BindingBuilder<MinimapMarker>("MinimapMarker")
                                        .field("markerActive", &MinimapMarker::markerActive)
                                        .field("colour", &MinimapMarker::colour)
                                        .field("edgeArrow", &MinimapMarker::edgeArrow)
                                        .op("setMarkerActive", &MinimapMarker::setMarkerActive)
                                        .build();
  return table;
}

// Both conditions must hold, so a marker on an inactive object is not shown although markerActive
// keeps its value.
bool MinimapMarker::shown() const {
  return markerActive && isActiveAndEnabled();
}

}  // namespace vel
