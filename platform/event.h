// Static events: an ordered handler list that belongs to a class and outlives scene loads.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <utility>

namespace vel {

class StaticEvent;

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
// change made concurrently from another thread is never lost. Raising reads the list once.
//
// A list is a length over a block of slots that successive lists share: subscribing claims
// the slot after the list's end (one atomic step) and publishes a list one longer, so it costs
// amortised constant time; only when the block is full, or another list already claimed that
// slot, is the list copied into a block twice as large. Slots below a published length are
// never written again, which is what keeps every published list immutable.
class StaticEvent {
 public:
  StaticEvent() : list_(std::make_shared<const List>()) {}

  // Appends `d` to the end of the list.
  void subscribe(const Delegate& d) {
    std::shared_ptr<const List> seen = list_.load();
    for (;;) {
      std::shared_ptr<const List> next;
      Block* block = seen->block.get();
      std::size_t end = seen->size;
      if (block != nullptr && end < block->capacity &&
          block->claimed.compare_exchange_strong(end, end + 1, std::memory_order_acq_rel)) {
        block->slots[seen->size] = d;  // the claim made this slot ours alone
        next = std::make_shared<const List>(seen->block, seen->size + 1);
      } else {
        next = copied(*seen, seen->size, &d);
      }
      if (list_.compareExchange(seen, std::move(next))) return;
    }
  }
  // Removes the last handler equal to `d`; does nothing when there is none.
  void unsubscribe(const Delegate& d) {
    std::shared_ptr<const List> seen = list_.load();
    for (;;) {
      const Delegate* slots = seen->block ? seen->block->slots.get() : nullptr;
      std::size_t k = seen->size;
      while (k > 0 && !(slots[k - 1] == d)) --k;
      if (k == 0) return;
      // Dropping the last handler shares the block; any other is a copy without it.
      std::shared_ptr<const List> next =
          k == seen->size ? std::make_shared<const List>(seen->block, seen->size - 1)
                          : copied(*seen, k - 1, nullptr);
      if (list_.compareExchange(seen, std::move(next))) return;
    }
  }
  // Calls every handler of the list as it was when the raise began, in order, once.
  void raise() const {
    const std::shared_ptr<const List> l = list_.load();
    if (l->size == 0) return;
    const Delegate* slots = l->block->slots.get();
    for (std::size_t i = 0; i < l->size; ++i) slots[i]();
  }
  std::size_t size() const { return list_.load()->size; }
  void clear() { list_.store(std::make_shared<const List>()); }

 private:
  struct Block {
    explicit Block(std::size_t n) : slots(new Delegate[n]), capacity(n), claimed(0) {}
    std::unique_ptr<Delegate[]> slots;
    std::size_t capacity;
    std::atomic<std::size_t> claimed;  // slots handed out, published or not
  };
  struct List {
    List() = default;
    List(std::shared_ptr<Block> b, std::size_t n) : block(std::move(b)), size(n) {}
    std::shared_ptr<Block> block;
    std::size_t size = 0;
  };

  // `from` without its handler at `skip` (none when skip >= from.size), with `append` at the
  // end when given, in a block of its own with room to grow.
  static std::shared_ptr<const List> copied(const List& from, std::size_t skip,
                                            const Delegate* append) {
    const std::size_t kept = from.size - (skip < from.size ? 1 : 0);
    const std::size_t size = kept + (append != nullptr ? 1 : 0);
    auto block = std::make_shared<Block>(std::max<std::size_t>(16, 2 * size));
    const Delegate* src = from.block ? from.block->slots.get() : nullptr;
    std::size_t n = 0;
    for (std::size_t i = 0; i < from.size; ++i)
      if (i != skip) block->slots[n++] = src[i];
    if (append != nullptr) block->slots[n++] = *append;
    block->claimed.store(n, std::memory_order_relaxed);
    return std::make_shared<const List>(std::move(block), n);
  }

  AtomicSharedPtr<const List> list_;
};

}  // namespace vel
