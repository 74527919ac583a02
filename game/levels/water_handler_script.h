// Raises the static event `Water` once after every frame, calling its subscribers in the order
// they subscribed. The event belongs to the class and outlives scene loads: a subscriber adds
// itself on activation and removes itself on deactivation.
#pragma once

#include "platform/component.h"
#include "platform/event.h"

class WaterHandlerScript : public vel::Component {
  VEL_COMPONENT(WaterHandlerScript)

 public:
  using WaterOffset = vel::Delegate;  // no arguments, no result
  static inline vel::StaticEvent Water;

  void onLateUpdate() override;
};
