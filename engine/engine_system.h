// Engine systems: the parts of a frame that are not game code (physics, audio, rendering, the
// bot). The app composes them as one ordered list; each runs in the frame phase it names, in
// list order among the systems of that phase:
//
//   Input    phase 2, before the input service is polled (the window's queued events are
//            handed to the UI and the game's controls here; the bot sets its input)
//   Physics  phase 4, after the pending starts and before the every-frame hooks
//   Present  phase 11, after the end of frame: once per displayed frame (audio, rendering,
//            the UI), also when the window's accumulator ran no step
#pragma once

#include <string_view>

namespace vel {

class Engine;

enum class SystemPhase { Input, Physics, Present };

class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual std::string_view name() const = 0;
  virtual SystemPhase phase() const = 0;
  // One run in its phase. Physics systems run only while a scene is loaded.
  virtual void run(Engine& engine) = 0;
};

// The engine's default physics system: bodies, agents and animal controllers move, then
// trigger contacts are delivered.
class PhysicsSystem : public EngineSystem {
 public:
  std::string_view name() const override { return "physics"; }
  SystemPhase phase() const override { return SystemPhase::Physics; }
  void run(Engine& engine) override;
};

}  // namespace vel
