// A named controller event raised with a boolean: every enabled listener of the scene with the
// same event name passes it on to its animal controller.
#pragma once

#include <cstdint>
#include <string>

#include "platform/component.h"

namespace vel {

class ControllerEvent : public Component {
  VEL_COMPONENT(ControllerEvent)
 public:
  std::string eventName;
  void raise(bool value);
  std::int32_t raiseCount = 0;
  bool lastValue = false;
};

}  // namespace vel
