// A map of the surroundings on a UI Image: every shown MinimapMarker around an animal, north
// up, `range` metres from the animal to the map's edge (markers further away sit on the
// edge). It centres on the animal a shown Joystick steers, else on `centre`; while a level is
// played (a Joystick is shown) it also draws the edge arrows towards targets out of view.
#pragma once

#include "platform/component.h"

namespace vel {

class Minimap final : public Component {
  VEL_COMPONENT(Minimap)
 public:
  GameObject* centre = nullptr;
  float range = 60;
};

}  // namespace vel
