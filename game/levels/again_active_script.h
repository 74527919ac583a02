// Timed re-appearance: each time the component becomes active it asks for "Active" after a
// whole number of seconds drawn from 15 to 19; `Active` shows child 0 of its object and
// disables the component, so each enabling gives exactly one re-appearance.
#pragma once

#include "platform/component.h"

class AgainActiveScript : public vel::Component {
  VEL_COMPONENT(AgainActiveScript)

 public:
  void Active();

  void onActivate() override;
};
