// Static events: an ordered handler list that belongs to a class and outlives scene loads.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <utility>

namespace vel {

class StaticEvent;
namespace detail {
struct EventList;  // engine side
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
  friend class StaticEvent;
  using Thunk = void (*)(void*);
  Delegate() = default;  // an empty slot of an event's storage, never called
  Delegate(void* target, Thunk thunk) : target_(target), thunk_(thunk) {}
  void* target_ = nullptr;
  Thunk thunk_ = nullptr;
};

// An atomic shared pointer: the standard library's where it has one, else the free atomic
// functions on a plain shared pointer (older libraries).
template <class T>
class AtomicSharedPtr {
 public:
  explicit AtomicSharedPtr(std::shared_ptr<T> p) : p_(std::move(p)) {}
#if defined(__cpp_lib_atomic_shared_ptr)
  std::shared_ptr<T> load() const {
    return p_.load(std::memory_order_acquire);
  }
  void store(std::shared_ptr<T> p) {
    p_.store(std::move(p), std::memory_order_release);
  }
  // Replaces the pointer by `desired` when it still is `expected`; else loads it into `expected`.
  bool compareExchange(std::shared_ptr<T>& expected, std::shared_ptr<T> desired) {
    return p_.compare_exchange_strong(expected, std::move(desired), std::memory_order_acq_rel,
                                      std::memory_order_acquire);
  }

 private:
  std::atomic<std::shared_ptr<T>> p_;
#else
  std::shared_ptr<T> load() const {
    return std::atomic_load_explicit(&p_, std::memory_order_acquire);
  }
  void store(std::shared_ptr<T> p) {
    std::atomic_store_explicit(&p_, std::move(p), std::memory_order_release);
  }
  bool compareExchange(std::shared_ptr<T>& expected, std::shared_ptr<T> desired) {
    return std::atomic_compare_exchange_strong_explicit(
        &p_, &expected, std::move(desired), std::memory_order_acq_rel, std::memory_order_acquire);
  }

 private:
  std::shared_ptr<T> p_;
#endif
};

// The handler list is immutable and replaced as a whole with a compare-and-swap loop, so a
// change made concurrently from another thread is never lost. Raising reads the list once: it
// calls the handlers of the list as it was when the raise began, in subscription order.
//
// Successive lists share one block of slots and differ only in how many slots they cover and
// which of those they count as removed, so subscribing and unsubscribing cost amortised
// constant time and, once the storage pools are warm, allocate nothing (see
// engine/static_event.cpp).
class StaticEvent {
 public:
  StaticEvent();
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
  AtomicSharedPtr<const detail::EventList> list_;
};

}  // namespace vel
