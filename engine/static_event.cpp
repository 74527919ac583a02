// Static events: handler lists that share storage, so that a herd of animals subscribing on
// activation and unsubscribing on deactivation costs linear time and, once warm, no allocation.
//
// A list covers the first `size` slots of a block. Slots are written once, when a subscription
// claims them, and never again while any list refers to the block; a removal does not move
// anything but marks its slot with the epoch (the list's sequence number) of the list that
// removed it, so a list counts a slot as removed exactly when the mark is not newer than the
// list itself. Every published list therefore keeps the handlers it had, whatever happens to
// later lists. The list that removes a slot carries the removal itself (`removing`) and the
// next change, made by whichever thread, writes the mark before it publishes, so no thread
// writes a slot that a raise may be reading without the marks telling it apart.
//
// Each block also has an index from a handler to its latest slot, with each slot linking to the
// previous slot holding an equal handler, so finding the last equal handler does not search
// the list. When removed slots outnumber the handlers left, or the block is full, the handlers
// are copied into a fresh block; the copies are paid for by the changes since the last one.
//
// Lists and blocks come from pools that keep released storage for the next one, so a change
// in steady state allocates nothing.
#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <mutex>
#include <new>
#include <thread>

#include "platform/event.h"

namespace vel {

namespace {

constexpr std::uint32_t kNone = UINT32_MAX;
constexpr std::uint64_t kNever = UINT64_MAX;
constexpr std::uint32_t kSmallestBlock = 16;

// Guards a pool's free list for one push or pop; trivially destructible, so a pool stays usable
// while static objects are destroyed at exit.
class SpinLock {
 public:
  void lock() {
    while (flag_.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
  }
  void unlock() { flag_.clear(std::memory_order_release); }

 private:
  std::atomic_flag flag_;
};

// Storage of one fixed size that is kept, once released, for the next request of that size.
// `Keep` bounds how many released pieces wait (beyond it they go back to the system).
struct FreePiece {
  FreePiece* next;
};

template <std::size_t Keep>
class StoragePool {
 public:
  constexpr StoragePool(std::size_t bytes) : bytes_(bytes) {}
  void* take() {
    {
      std::lock_guard<SpinLock> hold(lock_);
      if (FreePiece* p = free_) {
        free_ = p->next;
        --waiting_;
        return p;
      }
    }
    return ::operator new(bytes_);
  }
  void give(void* storage) {
    {
      std::lock_guard<SpinLock> hold(lock_);
      if (waiting_ < Keep) {
        free_ = new (storage) FreePiece{free_};
        ++waiting_;
        return;
      }
    }
    ::operator delete(storage);
  }

 private:
  std::size_t bytes_;
  SpinLock lock_;
  FreePiece* free_ = nullptr;
  std::size_t waiting_ = 0;
};

// The pool of one node type, shared by every event; as many nodes wait as lists were ever alive
// at once.
template <std::size_t Bytes>
StoragePool<SIZE_MAX>& nodePool() {
  static constinit StoragePool<SIZE_MAX> pool(Bytes);
  return pool;
}

// The allocator of the lists' shared pointers (their node holds the list and its counts).
template <class T>
struct PooledAllocator {
  using value_type = T;
  static_assert(sizeof(T) >= sizeof(FreePiece) && alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
  PooledAllocator() = default;
  template <class U>
  PooledAllocator(const PooledAllocator<U>&) {}  // NOLINT: rebinding converts implicitly
  T* allocate(std::size_t n) {
    assert(n == 1);
    (void)n;
    return static_cast<T*>(nodePool<sizeof(T)>().take());
  }
  void deallocate(T* p, std::size_t) { nodePool<sizeof(T)>().give(p); }
  template <class U>
  bool operator==(const PooledAllocator<U>&) const {
    return true;
  }
};

struct Slot {
  explicit Slot(const Delegate& d) : handler(d) {}
  Delegate handler;
  std::atomic<std::uint64_t> removedAt{kNever};  // epoch of the list that removed it
  std::uint32_t previousEqual = kNone;           // the slot before it with an equal handler
};

// A block of `capacity` slots (a power of two) and its index of 2 × capacity buckets, each
// holding a slot number + 1 (0: empty). One piece of storage, reference counted by the lists.
class alignas(alignof(Slot)) Block {
 public:
  static Block* make(std::uint32_t atLeast) {
    const std::uint32_t capacity = std::bit_ceil(std::max(atLeast, kSmallestBlock));
    void* storage = pool(capacity).take();
    return new (storage) Block(capacity);
  }
  void retain() { refs_.fetch_add(1, std::memory_order_relaxed); }
  void release() {
    if (refs_.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    const std::uint32_t capacity = capacity_;
    this->~Block();
    pool(capacity).give(this);
  }

  std::uint32_t capacity() const { return capacity_; }
  // Hands out slot `end` when no list has taken it yet: the caller alone then writes it.
  bool claim(std::uint32_t end) {
    return end < capacity_ &&
           claimed_.compare_exchange_strong(end, end + 1, std::memory_order_acq_rel);
  }
  const Slot& slot(std::uint32_t i) const { return slots()[i]; }
  void markRemoved(std::uint32_t i, std::uint64_t epoch) {
    slots()[i].removedAt.store(epoch, std::memory_order_relaxed);
  }

  // Writes `d` into slot `i` (claimed by the caller, or in a block not yet published) and
  // makes it the latest slot of its handler in the index.
  void put(std::uint32_t i, const Delegate& d) {
    Slot* s = new (&slots()[i]) Slot(d);
    std::atomic<std::uint32_t>* b = buckets();
    for (std::size_t k = home(d);; k = (k + 1) & mask()) {
      const std::uint32_t e = b[k].load(std::memory_order_relaxed);
      if (e == 0 || slots()[e - 1].handler == d) {
        s->previousEqual = e == 0 ? kNone : e - 1;
        b[k].store(i + 1, std::memory_order_release);  // the slot is complete before it is found
        return;
      }
    }
  }
  // Asks for the index entry where `d` is looked for (in a large block, a cache miss).
  void prefetchHome(const Delegate& d) const { __builtin_prefetch(buckets() + home(d)); }
  // The latest slot written with a handler equal to `d`, or kNone.
  std::uint32_t latest(const Delegate& d) const {
    const std::atomic<std::uint32_t>* b = buckets();
    for (std::size_t k = home(d);; k = (k + 1) & mask()) {
      const std::uint32_t e = b[k].load(std::memory_order_acquire);
      if (e == 0) return kNone;
      if (slots()[e - 1].handler == d) return e - 1;
    }
  }
  void setClaimed(std::uint32_t n) { claimed_.store(n, std::memory_order_relaxed); }

 private:
  explicit Block(std::uint32_t capacity) : capacity_(capacity) {
    std::atomic<std::uint32_t>* b = buckets();
    for (std::size_t k = 0; k < 2 * std::size_t{capacity}; ++k)
      new (&b[k]) std::atomic<std::uint32_t>(0);
  }
  static constexpr std::size_t bytesFor(std::uint32_t capacity) {
    return sizeof(Block) + capacity * sizeof(Slot) + 2 * capacity * sizeof(std::uint32_t);
  }
  // One pool per capacity; two released blocks of each wait, enough for a list that is copied
  // back and forth between blocks of one size.
  static StoragePool<2>& pool(std::uint32_t capacity) {
    static constinit StoragePool<2> pools[32] = {
        bytesFor(1u << 0),  bytesFor(1u << 1),  bytesFor(1u << 2),  bytesFor(1u << 3),
        bytesFor(1u << 4),  bytesFor(1u << 5),  bytesFor(1u << 6),  bytesFor(1u << 7),
        bytesFor(1u << 8),  bytesFor(1u << 9),  bytesFor(1u << 10), bytesFor(1u << 11),
        bytesFor(1u << 12), bytesFor(1u << 13), bytesFor(1u << 14), bytesFor(1u << 15),
        bytesFor(1u << 16), bytesFor(1u << 17), bytesFor(1u << 18), bytesFor(1u << 19),
        bytesFor(1u << 20), bytesFor(1u << 21), bytesFor(1u << 22), bytesFor(1u << 23),
        bytesFor(1u << 24), bytesFor(1u << 25), bytesFor(1u << 26), bytesFor(1u << 27),
        bytesFor(1u << 28), bytesFor(1u << 29), bytesFor(1u << 30), bytesFor(1u << 31)};
    return pools[std::countr_zero(capacity)];
  }
  Slot* slots() { return reinterpret_cast<Slot*>(this + 1); }
  const Slot* slots() const { return reinterpret_cast<const Slot*>(this + 1); }
  std::atomic<std::uint32_t>* buckets() {
    return reinterpret_cast<std::atomic<std::uint32_t>*>(slots() + capacity_);
  }
  const std::atomic<std::uint32_t>* buckets() const {
    return reinterpret_cast<const std::atomic<std::uint32_t>*>(slots() + capacity_);
  }
  std::size_t mask() const { return 2 * std::size_t{capacity_} - 1; }
  // Where `d`'s entry starts looking. In a block too large to stay cached, handlers on the
  // same 4 KiB page of targets (a herd's scripts, created side by side and subscribed in
  // that order) get neighbouring entries, so that a herd's changes walk the index rather
  // than miss it at every step; the pages themselves are spread at random. A page packed
  // full of targets makes a run of up to 256 entries, which costs probing only where two
  // pages' runs meet.
  std::size_t home(const Delegate& d) const {
    const auto h = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(d.target()));
    if (capacity_ < kLocalIndexFrom)
      return static_cast<std::size_t>((h * 0x9E3779B97F4A7C15ull) >> 32) & mask();
    const std::uint64_t page = h >> 12;
    return static_cast<std::size_t>(((page * 0x9E3779B97F4A7C15ull) >> 32) + ((h >> 4) & 255)) &
           mask();
  }
  static constexpr std::uint32_t kLocalIndexFrom = 1u << 14;  // slots: an index of 128 KiB

  std::uint32_t capacity_;
  std::atomic<std::uint32_t> claimed_{0};  // slots handed out, published or not
  std::atomic<std::uint32_t> refs_{1};
};

static_assert(alignof(Slot) <= alignof(Block) && sizeof(Block) % alignof(Slot) == 0);

}  // namespace

namespace detail {

struct EventList {
  EventList() = default;
  EventList(Block* b, std::uint32_t n, std::uint32_t handlers, std::uint64_t e, std::uint32_t r,
            std::uint32_t most)
      : block(b), size(n), live(handlers), epoch(e), removing(r), peak(std::max(most, handlers)) {}
  ~EventList() {
    if (block != nullptr) block->release();
  }
  EventList(const EventList&) = delete;
  EventList& operator=(const EventList&) = delete;

  // Whether slot `i` of the block is one of this list's handlers.
  bool has(std::uint32_t i) const {
    return i < size && i != removing &&
           block->slot(i).removedAt.load(std::memory_order_relaxed) > epoch;
  }
  // This list's last handler equal to `d`, or kNone.
  std::uint32_t lastEqual(const Delegate& d) const {
    if (block == nullptr) return kNone;
    for (std::uint32_t i = block->latest(d); i != kNone; i = block->slot(i).previousEqual)
      if (has(i)) return i;
    return kNone;
  }
  // Writes this list's own removal into its block, for the lists that follow it. Every thread
  // that publishes a list after this one does it first; they all write the same value.
  void settle() const {
    if (removing != kNone) block->markRemoved(removing, epoch);
  }

  Block* block = nullptr;  // holds one reference
  std::uint32_t size = 0;  // slots covered, removed ones included
  std::uint32_t live = 0;  // handlers
  std::uint64_t epoch = 0;
  std::uint32_t removing = kNone;  // the slot this list removed, not yet marked in the block
  std::uint32_t peak = 0;          // the most handlers of this list and those before it
};

}  // namespace detail

namespace {

using List = detail::EventList;
std::shared_ptr<const List> makeList(Block* b, std::uint32_t n, std::uint32_t handlers,
                                     std::uint64_t epoch, std::uint32_t removing,
                                     std::uint32_t peak) {
  return std::allocate_shared<List>(PooledAllocator<List>(), b, n, handlers, epoch, removing, peak);
}

// `from`'s handlers without slot `skip` (kNone: none skipped) and with `append` at the end
// when given, in a fresh block with room for half as many again. A list that grows gets room
// for as many as the event ever held: a herd hidden and shown again subscribes in one block,
// without copying its handlers at every doubling.
std::shared_ptr<const List> copied(const List& from, std::uint32_t skip, const Delegate* append) {
  const std::uint32_t handlers = from.live - (skip != kNone ? 1 : 0) + (append != nullptr ? 1 : 0);
  if (handlers == 0) return makeList(nullptr, 0, 0, from.epoch + 1, kNone, from.peak);
  const std::uint32_t room = handlers + handlers / 2 + 1;
  Block* block = Block::make(append != nullptr ? std::max(room, from.peak) : room);
  std::uint32_t n = 0;
  for (std::uint32_t i = 0; i < from.size; ++i)
    if (i != skip && from.has(i)) block->put(n++, from.block->slot(i).handler);
  if (append != nullptr) block->put(n++, *append);
  block->setClaimed(n);
  return makeList(block, n, n, from.epoch + 1, kNone, from.peak);
}

}  // namespace

StaticEvent::StaticEvent() : list_(makeList(nullptr, 0, 0, 0, kNone, 0)) {}
StaticEvent::~StaticEvent() = default;

void StaticEvent::subscribe(const Delegate& d) {
  std::shared_ptr<const List> seen = list_.load();
  // The index entry arrives while the slot is claimed.
  if (seen->block != nullptr) seen->block->prefetchHome(d);
  for (;;) {
    seen->settle();
    std::shared_ptr<const List> next;
    if (Block* block = seen->block; block != nullptr && block->claim(seen->size)) {
      block->put(seen->size, d);  // the claim made this slot ours alone
      block->retain();
      next = makeList(block, seen->size + 1, seen->live + 1, seen->epoch + 1, kNone, seen->peak);
    } else {
      next = copied(*seen, kNone, &d);
    }
    if (list_.compareExchange(seen, std::move(next))) return;
  }
}

void StaticEvent::unsubscribe(const Delegate& d) {
  std::shared_ptr<const List> seen = list_.load();
  for (;;) {
    const std::uint32_t k = seen->lastEqual(d);
    if (k == kNone) return;
    seen->settle();
    const std::uint32_t live = seen->live - 1;
    const std::uint32_t removed = seen->size - live;
    std::shared_ptr<const List> next;
    if (removed > live && removed >= kSmallestBlock) {
      next = copied(*seen, k, nullptr);
    } else {
      seen->block->retain();
      next = makeList(seen->block, seen->size, live, seen->epoch + 1, k, seen->peak);
    }
    if (list_.compareExchange(seen, std::move(next))) return;
  }
}

void StaticEvent::raise() const {
  const std::shared_ptr<const List> l = list_.load();
  if (l->live == 0) return;
  if (l->live == l->size) {  // nothing removed: every slot is a handler
    for (std::uint32_t i = 0; i < l->size; ++i) l->block->slot(i).handler();
    return;
  }
  for (std::uint32_t i = 0; i < l->size; ++i)
    if (l->has(i)) l->block->slot(i).handler();
}

std::size_t StaticEvent::size() const {
  return list_.load()->live;
}

void StaticEvent::clear() {
  for (;;) {
    std::shared_ptr<const List> seen = list_.load();
    if (list_.compareExchange(seen, makeList(nullptr, 0, 0, seen->epoch + 1, kNone, 0))) return;
  }
}

}  // namespace vel
