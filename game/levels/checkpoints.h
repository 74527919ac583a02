// A checkpoint's link to the next one on its route; data for the designer, read by no script.
#pragma once

#include "platform/component.h"

class Checkpoints : public vel::Component {
  VEL_COMPONENT(Checkpoints)

 public:
  vel::GameObject* nextcheck = nullptr;  // scene data
};
