/*
 * Stores named booleans and floats in two separate lists, each in the order the names were first
 * set. A boolean's index in names_ is its slot, and setBoolSlot hands it out so that a caller can
 * reach the flag again without a search. Reading a name that was never set gives false or 0 and
 * adds nothing.
 */
#include "platform/components/animator.h"

namespace vel {

const ClassBinding& Animator::bindings() {
  static const ClassBinding table =
      BindingBuilder<Animator>("Animator").field("controller", &Animator::controller).build();
  return table;
}

namespace {

// Parameters are few per animator, so a linear search beats a map and, once a name is known,
// setting it again never allocates.
template <class T>
T* findParam(std::vector<std::pair<std::string, T>>& params, std::string_view name) {
  for (auto& p : params)
    if (p.first == name) return &p.second;
  return nullptr;
}

template <class T>
const T* findParam(const std::vector<std::pair<std::string, T>>& params, std::string_view name) {
  for (const auto& p : params)
    if (p.first == name) return &p.second;
  return nullptr;
}

}  // namespace

void Animator::setBool(std::string_view name, bool value) {
  setBoolSlot(name, value);
}

std::uint32_t Animator::setBoolSlot(std::string_view name, bool value) {
  for (std::size_t i = 0; i < names_.size(); ++i) {
    if (names_[i] == name) {
      setBoolAt(static_cast<std::uint32_t>(i), value);
      return static_cast<std::uint32_t>(i);
    }
  }
  names_.emplace_back(name);
  // Only flags beyond the first kInlineFlags have an entry in moreValues_. It must grow before
  // setBoolAt writes the new slot.
  if (names_.size() > kInlineFlags) moreValues_.push_back(false);
  const auto slot = static_cast<std::uint32_t>(names_.size() - 1);
  setBoolAt(slot, value);
  return slot;
}

bool Animator::getBool(std::string_view name) const {
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == name) return valueAt(i);
  return false;
}

// Returns the flag's value, not whether it exists; `at` gets a slot only when the name is found. A
// miss stores the number of names searched: after a miss among 5 names, calls return at once until
// a sixth is added. Keep one FlagSlot per name and animator, since the stored count says nothing
// about another name.
bool Animator::findBool(std::string_view name, FlagSlot& at) const {
  if (at.flagsSearched_ == names_.size()) return false;  // no flag was added since
  for (std::size_t i = 0; i < names_.size(); ++i) {
    if (names_[i] == name) {
      at.slot_ = static_cast<std::uint32_t>(i);
      return valueAt(i);
    }
  }
  at.flagsSearched_ = static_cast<std::uint32_t>(names_.size());
  return false;
}

void Animator::setFloat(std::string_view name, float value) {
  if (float* v = findParam(floats_, name)) {
    *v = value;
    return;
  }
  floats_.emplace_back(std::string(name), value);
}

float Animator::getFloat(std::string_view name) const {
  const float* v = findParam(floats_, name);
  return v != nullptr ? *v : 0.0f;
}

}  // namespace vel
