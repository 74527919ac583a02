// Components: the behaviour attached to scene objects, called by the engine through hooks.
//
// Hooks run only for enabled components of objects active in the hierarchy:
//   onActivate    when the component becomes enabled and active (after loading: for every
//                 such component in scene order, before any onStart)
//   onStart       once, before its first onUpdate (after loading: after every onActivate;
//                 during play: at the start of the next frame's update phase)
//   onUpdate      every frame, in the update phase
//   onLateUpdate  every frame, after the delayed calls and sequences
//   onDeactivate  when it stops being enabled and active (hidden, disabled, destroyed, unloaded)
//   onTriggerEnter / onTriggerExit  a trigger contact with `other` began / ended
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/binding.h"

namespace vel {

class Collider;
class ScenePool;
class GameObject;
struct EngineAccess;

// A component class's own run of scene memory (VEL_COMPONENT uses these: a pool per class).
ScenePool* newComponentPool();
void* takeFrom(ScenePool* pool, std::size_t size);

class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;
  // Components and objects come from the engine's scene memory, in creation order; a class
  // declared with VEL_COMPONENT has a pool of its own (see there).
  static void* operator new(std::size_t size);
  static void operator delete(void* p) noexcept;

  // The class's binding table (declare it with VEL_COMPONENT).
  virtual const ClassBinding& classBinding() const = 0;

  GameObject& object() const { return *object_; }
  bool enabled() const { return enabled_; }
  // Enabling an active component runs onActivate at once; disabling runs onDeactivate.
  void setEnabled(bool on);
  // Enabled and on an object active in the hierarchy: its hooks run (O(1) once started).
  bool isActiveAndEnabled() const;

  // Requests the delayed call `operation` (an operation of this component's binding table)
  // after `seconds` of scaled time. It runs in the delayed-call phase of the first frame whose
  // scaled time has reached it, never in the frame it was requested (so 0 s runs next frame).
  // It fires even if the object is hidden or the component disabled, and is dropped when the
  // component is destroyed. Each request is independent: three requests run three times.
  void invokeAfter(std::string_view operation, float seconds);
  // Delayed calls of `operation` requested by this component and not yet run.
  int pendingCalls(std::string_view operation) const;

  // Starts a timed sequence owned by this component's object; runs it up to its first wait.
  void startSequence(Sequence sequence);
  // Starts a sequence listed in the binding table; logs and returns false when unknown.
  bool startSequence(std::string_view name);

  // Calls an operation of the binding table by name; logs and returns false when unknown.
  bool callByName(std::string_view operation, const Arg& arg = {});

  virtual void onActivate() {}
  virtual void onStart() {}
  virtual void onUpdate() {}
  virtual void onLateUpdate() {}
  virtual void onDeactivate() {}
  virtual void onTriggerEnter(Collider& /*other*/) {}
  virtual void onTriggerExit(Collider& /*other*/) {}

 private:
  friend struct EngineAccess;
  GameObject* object_ = nullptr;
  bool enabled_ = true;
  bool live_ = false;     // onActivate ran and onDeactivate has not yet
  bool started_ = false;  // onStart ran
  bool startQueued_ = false;
  bool referencesNoted_ = false;  // its reference fields were noted when it first went live
  std::int32_t updateSlot_ = -1;  // place in the engine's every-frame list
  std::int32_t lateSlot_ = -1;    // place in the engine's after-every-frame list
};

}  // namespace vel
