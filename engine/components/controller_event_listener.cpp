/*
 * Hands a delivered event to an animal controller: the one bound in `controller`, or else one on
 * the listener's own object. If neither exists, the event is dropped with a warning.
 */
#include "platform/components/controller_event_listener.h"

#include "platform/components/animal_controller.h"
#include "platform/format.h"
#include "platform/log.h"
#include "platform/object.h"

namespace vel {

const ClassBinding& ControllerEventListener::bindings() {
  static const ClassBinding table =
      BindingBuilder<ControllerEventListener>("ControllerEventListener")
          .field("eventName", &ControllerEventListener::eventName)
          .field("controller", &ControllerEventListener::controller)
          .build();
  return table;
}

void ControllerEventListener::deliver(const std::string& name, bool value) {
  // Looked up at each delivery, so a controller added to the object later is still found.
  AnimalController* target = controller ? controller : object().get<AnimalController>();
  if (target == nullptr) {
    FixedText<256> line;
    line << "ControllerEventListener on " << object().path() << ": no animal controller for \""
         << name << "\"";
    logWarning(line.view());
    return;
  }
  target->onControllerEvent(name, value);
}

}  // namespace vel
