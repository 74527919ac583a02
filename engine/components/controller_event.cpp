/*
 * Sends a named boolean to the active listeners in the scene that carry the same event name. The
 * count and last value are recorded before delivery, so a listener's reaction already sees them.
 */
#include "platform/components/controller_event.h"

#include "platform/components/controller_event_listener.h"
#include "platform/scene.h"

namespace vel {

const ClassBinding& ControllerEvent::bindings() {
  static const ClassBinding table = BindingBuilder<ControllerEvent>("ControllerEvent")
                                        .field("eventName", &ControllerEvent::eventName)
                                        .op("raise", &ControllerEvent::raise)
                                        .build();
  return table;
}

void ControllerEvent::raise(bool value) {
  ++raiseCount;
  lastValue = value;
  // By index: a listener's reaction may add components and grow the list.
  const auto& listeners = scene::componentsOf(ControllerEventListener::bindings());
  // The size is read on each pass, so a listener appended by a reaction is reached within the same
  // raise.
  for (std::size_t i = 0; i < listeners.size(); ++i) {
    auto* listener = static_cast<ControllerEventListener*>(listeners[i]);
    if (listener->isActiveAndEnabled() && listener->eventName == eventName)
      listener->deliver(eventName, value);
  }
}

}  // namespace vel
