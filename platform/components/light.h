// The scene's sun: a directional light shining along its object's forward direction. The
// renderer lights and shadows the world by the first one (shown or hidden) when it points
// downwards, else by a late-morning sun of its own.
#pragma once

#include "platform/component.h"

namespace vel {

class Light final : public Component {
  VEL_COMPONENT(Light)
};

}  // namespace vel
