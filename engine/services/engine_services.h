// The engine's side of the platform services: what the engine itself calls on a service
// beyond what the game calls. Real devices (the window's input, a mixer) and the recorders of
// headless runs both implement these.
#pragma once

#include "platform/services.h"

namespace vel {

// Input as the engine drives it: polled once at the start of every frame (the input phase),
// after which `axis` and `key` answer with the values latched for that whole frame.
class InputService : public Input {
 public:
  virtual void poll() = 0;
};

// Both analytics services in one object (a real analytics library serves both).
class Analytics : public ProgressionAnalytics, public EventAnalytics {
 public:
  using EventAnalytics::record;
  using ProgressionAnalytics::record;
};

}  // namespace vel
