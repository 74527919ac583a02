// A short-lived effect: 2 s after it is shown it hides its own object again ("DisabledPartical").
#pragma once

#include "platform/component.h"

class DisabledParticals : public vel::Component {
  VEL_COMPONENT(DisabledParticals)

 public:
  void DisabledPartical();

  void onActivate() override;
};
