// The animation state machine's parameters: boolean flags and floats by name ("Moving",
// "Dead", "Fighting", "Attack", "Rest", "Walk", "Sniff", "Death", "Idle", "Vertical").
//
// Code that sets the same flag every frame holds an AnimatorFlag (or, when it keeps its
// animator itself, a FlagSlot): the name is looked up once per animator, and later sets go
// straight to the flag's slot.
#pragma once

#include <array>
#include <cstddef>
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
  // Where one flag lives on one animator, for code that reads or sets it every frame: its name
  // is looked up once, and a flag never set is looked for again by a reader only once the
  // animator has gained a flag. Keep one per animator and flag name (reset it when either
  // changes).
  class FlagSlot {
   public:
    void reset() { *this = FlagSlot(); }

   private:
    friend class Animator;
    static constexpr std::uint32_t kNone = ~std::uint32_t{0};
    std::uint32_t slot_ = kNone;
    std::uint32_t flagsSearched_ = kNone;  // the flags the animator had at the last vain search
  };
  // The same through a slot: after the first read of a set flag, no name is compared.
  // (The name is taken by reference, so that a read through a found slot never touches it.)
  bool getBool(const std::string& name, FlagSlot& at) const {
    if (at.slot_ < names_.size()) return valueAt(at.slot_);
    return findBool(name, at);
  }
  // Sets a flag through its slot: the name is looked up on the first set only (a flag never
  // set before is added, as setBool adds it). The name is read only then.
  void setBool(std::string_view name, bool value, FlagSlot& at) {
    if (at.slot_ < names_.size()) return setBoolAt(at.slot_, value);
    at.slot_ = setBoolSlot(name, value);
  }
  void setFloat(std::string_view name, float value);
  float getFloat(std::string_view name) const;  // 0 when never set

  // One flag as flags() lists it.
  struct FlagEntry {
    std::string_view first;  // the name
    bool second;             // the value
  };
  // The flags in the order they were first set.
  class FlagList {
   public:
    class Iterator {
     public:
      Iterator(const Animator* a, std::size_t i) : a_(a), i_(i) {}
      FlagEntry operator*() const { return {a_->names_[i_], a_->valueAt(i_)}; }
      Iterator& operator++() {
        ++i_;
        return *this;
      }
      friend bool operator==(const Iterator&, const Iterator&) = default;

     private:
      const Animator* a_;
      std::size_t i_;
    };
    explicit FlagList(const Animator& a) : a_(&a) {}
    std::size_t size() const { return a_->names_.size(); }
    FlagEntry operator[](std::size_t i) const { return *Iterator(a_, i); }
    Iterator begin() const { return {a_, 0}; }
    Iterator end() const { return {a_, size()}; }

   private:
    const Animator* a_;
  };
  FlagList flags() const { return FlagList(*this); }
  const std::vector<std::pair<std::string, float>>& floats() const { return floats_; }

  // Sets a flag by name and returns its slot, which stays the flag's for the animator's life.
  std::uint32_t setBoolSlot(std::string_view name, bool value);
  // Sets the flag at a slot returned by setBoolSlot (a slot out of range does nothing). Setting
  // the value a flag holds changes nothing, costs no write and counts no change.
  void setBoolAt(std::uint32_t slot, bool value) {
    if (slot >= names_.size()) return;
    std::uint8_t& held =
        slot < kInlineFlags ? firstValues_[slot] : moreValues_[slot - kInlineFlags];
    if (held == static_cast<std::uint8_t>(value)) return;
    held = value;
    ++flagChanges_;
  }
  // How many times a flag of any animator took a new value, counted for all animators together:
  // code that remembers the values it set on an animator knows them while this count holds, and
  // need not read the animator to set them again (in a herd, flags seldom change).
  static std::uint64_t flagChanges() { return flagChanges_; }

 private:
  // The values of the first flags sit at the front of the animator, so that setting them by
  // slot touches one cache line; names and later values live apart.
  static constexpr std::size_t kInlineFlags = 8;
  bool findBool(std::string_view name, FlagSlot& at) const;
  bool valueAt(std::size_t slot) const {
    return (slot < kInlineFlags ? firstValues_[slot] : moreValues_[slot - kInlineFlags]) != 0;
  }
  std::array<std::uint8_t, kInlineFlags> firstValues_{};
  std::vector<std::string> names_;
  std::vector<std::uint8_t> moreValues_;
  std::vector<std::pair<std::string, float>> floats_;
  inline static std::uint64_t flagChanges_ = 0;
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
