// Shows and hides its own object on request, so scene data can wire a control to open or close
// a panel: a button binding {"target": PANEL, "component": "ActiveSwitch", "operation": "show"}.
// The operations work while the object is hidden (that is what they are for).
#pragma once

#include "platform/component.h"

namespace vel {

class ActiveSwitch : public Component {
  VEL_COMPONENT(ActiveSwitch)
 public:
  void show();
  void hide();
  void setActive(bool active);
};

}  // namespace vel
