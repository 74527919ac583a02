#pragma once

#include <string>

#include "platform/component.h"

namespace vel {

class AnimalController;

class ControllerEventListener : public Component {
  VEL_COMPONENT(ControllerEventListener)
 public:
  std::string eventName;
  AnimalController* controller = nullptr;  // receives the events; default: its own object's
  void deliver(const std::string& name, bool value);
};

}  // namespace vel
