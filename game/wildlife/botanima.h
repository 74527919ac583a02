// An animal resting in the scene that wakes a few seconds after it starts: its timed sequence
// `walk` clears the animation flag "Rest" after 2 s and, 2 s later, sets "Walk" and takes one
// frame's forward step. It runs once per start; hiding the object ends it for good.
#pragma once

#include "platform/component.h"
#include "platform/sequence.h"

class botanima : public vel::Component {
  VEL_COMPONENT(botanima)

 public:
  vel::Sequence walk();

  void onStart() override;
};
