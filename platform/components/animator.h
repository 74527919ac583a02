// The animation state machine's parameters: boolean flags and floats by name ("Moving",
// "Dead", "Fighting", "Attack", "Rest", "Walk", "Sniff", "Death", "Idle", "Vertical").
//
// Code that sets the same flag every frame holds an AnimatorFlag: the name is looked up once
// per animator, and later sets go straight to the flag's slot.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/component.h"

namespace vel {

class Animator final : public Component {
  VEL_COMPONENT(Animator)
 public:
  std::string controller;  // name of the state machine (for the renderer)

  void setBool(std::string_view name, bool value);
  bool getBool(std::string_view name) const;  // false when never set
  // The same, trying the flag at `hint` first and leaving the flag's slot there: a caller that
  // reads one flag every frame keeps its hint and compares one name instead of searching.
  bool getBool(std::string_view name, std::uint32_t& hint) const;
  void setFloat(std::string_view name, float value);
  float getFloat(std::string_view name) const;  // 0 when never set
  const std::vector<std::pair<std::string, bool>>& flags() const { return flags_; }
  const std::vector<std::pair<std::string, float>>& floats() const { return floats_; }

  // Sets a flag by name and returns its slot, which stays the flag's for the animator's life.
  std::uint32_t setBoolSlot(std::string_view name, bool value);
  // Sets the flag at a slot returned by setBoolSlot (a slot out of range does nothing). Setting
  // the value a flag holds changes nothing and costs no write.
  void setBoolAt(std::uint32_t slot, bool value) {
    if (slot < flags_.size() && flags_[slot].second != value) flags_[slot].second = value;
  }

 private:
  std::vector<std::pair<std::string, bool>> flags_;
  std::vector<std::pair<std::string, float>> floats_;
};

// One named flag of whichever animator it is set on; resolved to a slot on its first set on
// an animator, and again only when set on another one.
class AnimatorFlag {
 public:
  explicit constexpr AnimatorFlag(std::string_view name) : name_(name) {}
  // Sets the flag on `animator`; does nothing when `animator` is null.
  void set(Animator* animator, bool value) {
    if (animator == nullptr) return;
    if (animator == animator_) {
      animator->setBoolAt(slot_, value);
      return;
    }
    slot_ = animator->setBoolSlot(name_, value);
    animator_ = animator;
  }
  // Forgets the animator it was set on (call it when that animator may have gone).
  void reset() { animator_ = nullptr; }
  std::string_view name() const { return name_; }

 private:
  std::string_view name_;
  Animator* animator_ = nullptr;
  std::uint32_t slot_ = 0;
};

}  // namespace vel
