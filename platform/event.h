// Static events: an ordered handler list that belongs to a class and outlives scene loads.
#pragma once

#include <cstddef>
#include <memory>

namespace vel {

class StaticEvent;
namespace detail {
struct EventLists;  // engine side
}  // namespace detail

// A handler with no arguments and no result: a target object and one of its operations.
// Two delegates are equal when they name the same target and the same operation.
class Delegate {
 public:
  template <auto Member, class T>
  static Delegate bind(T* target) {
    return Delegate(target, [](void* t) { (static_cast<T*>(t)->*Member)(); });
  }
  void operator()() const { thunk_(target_); }
  const void* target() const { return target_; }
  friend bool operator==(const Delegate& a, const Delegate& b) {
    return a.target_ == b.target_ && a.thunk_ == b.thunk_;
  }

 private:
  using Thunk = void (*)(void*);
  Delegate(void* target, Thunk thunk) : target_(target), thunk_(thunk) {}
  void* target_ = nullptr;
  Thunk thunk_ = nullptr;
};

// The handler list belongs to the game loop's thread. Raising reads the list once: it calls
// the handlers of the list as it was when the raise began, in subscription order, so a handler
// that subscribes or unsubscribes during a raise changes the next raise, not this one.
//
// Subscribing and unsubscribing cost amortised constant time and, once the event's storage has
// grown to its largest list, allocate nothing (see engine/static_event.cpp).
class StaticEvent {
 public:
  StaticEvent() noexcept;
  ~StaticEvent();
  StaticEvent(const StaticEvent&) = delete;
  StaticEvent& operator=(const StaticEvent&) = delete;

  // Appends `d` to the end of the list.
  void subscribe(const Delegate& d);
  // Removes the last handler equal to `d`; does nothing when there is none.
  void unsubscribe(const Delegate& d);
  // Calls every handler of the list as it was when the raise began, in order, once.
  void raise() const;
  std::size_t size() const;
  void clear();

 private:
  std::unique_ptr<detail::EventLists> lists_;  // made by the first subscription
};

}  // namespace vel
