// Static events: handler lists that a herd of animals can join on activation and leave on
// deactivation in linear time and, once warm, without allocating.
//
// A list keeps its handlers in subscription order; a removal only marks its slot, and the
// list drops its marked slots when they outnumber the handlers left. An index from a handler
// to its latest slot, each slot linking to the previous slot with an equal handler, finds
// the last equal handler without searching the list. Since only the latest equal handler
// ever goes, every slot of a chain is a handler of the list.
//
// A raise walks the list it began with. A change made while a list is being raised goes to
// a copy that becomes the event's list (the copy costs no more than the raise that forced it);
// the raised list is left as it was and is kept, once no raise reads it, for the next copy.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/event.h"

namespace vel {

namespace {

constexpr std::uint32_t kNone = UINT32_MAX;
constexpr std::uint32_t kSmallestList = 16;
constexpr std::uint32_t kLocalIndexFrom = 1u << 14;  // slots: an index of 128 KiB

}  // namespace

namespace detail {

class HandlerList {
 public:
  std::uint32_t handlers() const { return live_; }
  bool raising() const { return raises_ > 0; }

  void append(const Delegate& d) {
    if (slots_.size() == limit_)
      rebuild(std::max({kSmallestList, 2 * limit_, std::bit_ceil(peak_ + 1)}));
    Bucket& b = find(d);
    const auto i = static_cast<std::uint32_t>(slots_.size());
    slots_.push_back(Slot{d, b.latest, false});
    if (b.first == kNone) b.first = i;
    b.latest = i;
    ++live_;
    peak_ = std::max(peak_, live_);
  }

  // Removes the last handler equal to `d`, if any.
  void remove(const Delegate& d) {
    if (slots_.empty()) return;
    Bucket& b = find(d);
    if (b.latest == kNone) return;
    Slot& s = slots_[b.latest];
    s.removed = true;
    b.latest = s.previousEqual;
    --live_;
    const auto removed = static_cast<std::uint32_t>(slots_.size()) - live_;
    if (removed > live_ && removed >= kSmallestList) rebuild(limitFor(live_));
  }

  // Becomes a list of `from`'s handlers, in their order.
  void copy(const HandlerList& from) {
    slots_.clear();
    slots_.reserve(limitFor(from.live_ + 1));
    for (const Slot& s : from.slots_)
      if (!s.removed) slots_.push_back(s);
    live_ = from.live_;
    peak_ = from.peak_;
    reindex(limitFor(live_ + 1));
  }

  // Empties the list; a list that grows again starts small.
  void clear() {
    slots_.clear();
    live_ = 0;
    peak_ = 0;
    reindex(kSmallestList);
  }

  void raise() {
    // A raise never sees its list change: changes made meanwhile go to a copy.
    struct Reading {
      int& raises;
      explicit Reading(int& r) : raises(r) { ++raises; }
      ~Reading() { --raises; }
      Reading(const Reading&) = delete;
      Reading& operator=(const Reading&) = delete;
    } reading(raises_);
    const Slot* s = slots_.data();
    const std::size_t n = slots_.size();
    if (live_ == n) {  // nothing removed: every slot is a handler
      for (std::size_t i = 0; i < n; ++i) s[i].handler();
      return;
    }
    for (std::size_t i = 0; i < n; ++i)
      if (!s[i].removed) s[i].handler();
  }

 private:
  struct Slot {
    Delegate handler;
    std::uint32_t previousEqual;  // the slot before it with an equal handler, or kNone
    bool removed;
  };
  // One handler's entry: the first slot it had since the index was built (which holds the
  // handler the entry is for) and its latest slot that is still a handler.
  struct Bucket {
    std::uint32_t first = kNone;
    std::uint32_t latest = kNone;
  };

  // Room for twice the handlers, so that a list shown and hidden again is not rebuilt at once.
  static std::uint32_t limitFor(std::uint32_t handlers) {
    return std::bit_ceil(std::max(2 * handlers, kSmallestList));
  }

  // Drops the removed slots and makes room for `limit` slots.
  void rebuild(std::uint32_t limit) {
    std::erase_if(slots_, [](const Slot& s) { return s.removed; });
    reindex(limit);
  }

  // Builds the index of the slots (all of them handlers) with room for `limit` slots. The
  // vectors keep their storage, so a list that shrinks and grows again allocates nothing.
  void reindex(std::uint32_t limit) {
    limit_ = limit;
    slots_.reserve(limit_);
    index_.assign(2 * std::size_t{limit_}, Bucket{});
    for (std::uint32_t i = 0; i < slots_.size(); ++i) {
      Bucket& b = find(slots_[i].handler);
      slots_[i].previousEqual = b.latest;
      if (b.first == kNone) b.first = i;
      b.latest = i;
    }
  }

  // `d`'s entry, or the empty one where it would go. The index has twice as many entries as
  // the list has room for slots and each entry has a slot, so an empty entry is always found.
  Bucket& find(const Delegate& d) {
    const std::size_t mask = index_.size() - 1;
    for (std::size_t k = home(d, mask);; k = (k + 1) & mask) {
      Bucket& b = index_[k];
      if (b.first == kNone || slots_[b.first].handler == d) return b;
    }
  }

  // Where `d`'s entry starts looking. In an index too large to stay cached, handlers on the
  // same 4 KiB page of targets (a herd's scripts, created side by side and subscribed in that
  // order) get neighbouring entries, so that a herd's changes walk the index rather than miss
  // it at every step; the pages themselves are spread at random.
  std::size_t home(const Delegate& d, std::size_t mask) const {
    const auto h = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(d.target()));
    if (limit_ < kLocalIndexFrom)
      return static_cast<std::size_t>((h * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    const std::uint64_t page = h >> 12;
    return static_cast<std::size_t>(((page * 0x9E3779B97F4A7C15ull) >> 32) + ((h >> 4) & 255)) &
           mask;
  }

  std::vector<Slot> slots_;    // in subscription order, removed ones included
  std::vector<Bucket> index_;  // open addressing, 2 × limit_ entries
  std::uint32_t limit_ = 0;    // slots before the list is rebuilt
  std::uint32_t live_ = 0;     // handlers
  std::uint32_t peak_ = 0;     // the most handlers since the last clear: room to grow back to
  int raises_ = 0;             // raises walking this list now
};

struct EventLists {
  HandlerList* current = nullptr;
  std::vector<std::unique_ptr<HandlerList>> all;  // the current one, raised ones, spare ones

  // The current list, made safe to change: when a raise is walking it, a copy takes its place.
  HandlerList& writable() {
    if (!current->raising()) return *current;
    HandlerList* spare = nullptr;
    for (const auto& l : all)
      if (l.get() != current && !l->raising()) spare = l.get();
    if (spare == nullptr) spare = all.emplace_back(std::make_unique<HandlerList>()).get();
    spare->copy(*current);
    current = spare;
    return *current;
  }
};

}  // namespace detail

StaticEvent::StaticEvent() noexcept = default;
StaticEvent::~StaticEvent() = default;

void StaticEvent::subscribe(const Delegate& d) {
  if (!lists_) {
    lists_ = std::make_unique<detail::EventLists>();
    lists_->current = lists_->all.emplace_back(std::make_unique<detail::HandlerList>()).get();
  }
  lists_->writable().append(d);
}

void StaticEvent::unsubscribe(const Delegate& d) {
  if (lists_ && lists_->current->handlers() > 0) lists_->writable().remove(d);
}

void StaticEvent::raise() const {
  if (lists_ && lists_->current->handlers() > 0) lists_->current->raise();
}

std::size_t StaticEvent::size() const {
  return lists_ ? lists_->current->handlers() : 0;
}

void StaticEvent::clear() {
  if (lists_ && lists_->current->handlers() > 0) lists_->writable().clear();
}

}  // namespace vel
