// Static events: an ordered handler list that belongs to a class and outlives scene loads.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

namespace vel {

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
  void* target_;
  Thunk thunk_;
};

// The handler list is immutable and replaced as a whole with a compare-and-swap loop, so a
// change made concurrently from another thread is never lost. Raising reads the list once.
class StaticEvent {
 public:
  using List = std::vector<Delegate>;

  StaticEvent() : list_(std::make_shared<const List>()) {}

  // Appends `d` to the end of the list.
  void subscribe(const Delegate& d) {
    update([&](List& l) { l.push_back(d); });
  }
  // Removes the last handler equal to `d`; does nothing when there is none.
  void unsubscribe(const Delegate& d) {
    update([&](List& l) {
      for (auto it = l.rbegin(); it != l.rend(); ++it) {
        if (*it == d) {
          l.erase(std::next(it).base());
          return;
        }
      }
    });
  }
  // Calls every handler of the list as it was when the raise began, in order, once.
  void raise() const {
    std::shared_ptr<const List> l = list_.load(std::memory_order_acquire);
    for (const Delegate& d : *l) d();
  }
  std::size_t size() const { return list_.load(std::memory_order_acquire)->size(); }
  std::shared_ptr<const List> snapshot() const { return list_.load(std::memory_order_acquire); }
  void clear() { list_.store(std::make_shared<const List>(), std::memory_order_release); }

 private:
  template <class Change>
  void update(Change change) {
    std::shared_ptr<const List> seen = list_.load(std::memory_order_acquire);
    for (;;) {
      auto next = std::make_shared<List>(*seen);
      change(*next);
      std::shared_ptr<const List> proposed = std::move(next);
      if (list_.compare_exchange_weak(seen, proposed, std::memory_order_acq_rel,
                                      std::memory_order_acquire))
        return;
    }
  }
  std::atomic<std::shared_ptr<const List>> list_;
};

}  // namespace vel
