/*
 * Keeps, for each occupied grid cell, a linked list of volume numbers, found through a hash table
 * keyed by the cell's coordinates. Inserting a volume adds one node per covered cell, and removing
 * it must use the same range, or nodes stay behind. A slot counts as occupied only through its
 * list head, so the table and the node pool have to change together.
 */
#include "engine/physics/contact_grid.h"

namespace vel::physics_detail {

void ContactGrid::reset(float cellSize) {
  inverseCellSize_ = 1 / cellSize;
  for (Slot& s : slots_) s.head = kNone;
  used_ = 0;
  nodes_.clear();
  freeNode_ = kNone;
}

void ContactGrid::reserve(std::size_t memberships) {
  nodes_.reserve(memberships);
  std::size_t slots = 16;
  while (slots < 2 * memberships) slots *= 2;
  // The table only grows here: 10 memberships need 32 slots, since 16 is less than 20.
  if (slots > slots_.size()) resize(slots);
}

bool ContactGrid::cells(float minX, float minZ, float maxX, float maxZ, CellRange& out) const {
  out.lo[0] = cellOf(minX);
  out.lo[1] = cellOf(minZ);
  out.hi[0] = cellOf(maxX);
  out.hi[1] = cellOf(maxZ);
  // Widened first, because clamped cells can lie 2^31 apart, too far for 32 bits.
  const std::int64_t nx = std::int64_t{out.hi[0]} - out.lo[0] + 1;
  const std::int64_t nz = std::int64_t{out.hi[1]} - out.lo[1] + 1;
  return nx * nz <= kMaxCells;
}

std::uint32_t ContactGrid::find(std::uint64_t k) const {
  // Also covers a table without slots, where the mask would be meaningless.
  if (used_ == 0) return kNone;
  const std::uint64_t mask = slots_.size() - 1;
  // Ends because at most half the slots are used, so a probe meets an empty one.
  for (std::uint64_t s = home(k);; ++s) {
    const Slot& slot = slots_[s & mask];
    if (slot.head == kNone) return kNone;
    if (slot.key == k) return static_cast<std::uint32_t>(s & mask);
  }
}

std::uint32_t ContactGrid::findOrAdd(std::uint64_t k) {
  // Grows before probing, so the returned index stays valid: with 16 slots, the ninth cell doubles
  // them.
  if (2 * (used_ + 1) > slots_.size()) resize(slots_.empty() ? 16 : 2 * slots_.size());
  const std::uint64_t mask = slots_.size() - 1;
  for (std::uint64_t s = home(k);; ++s) {
    Slot& slot = slots_[s & mask];
    if (slot.head == kNone) {
      slot.key = k;
      ++used_;
      return static_cast<std::uint32_t>(s & mask);  // the caller gives it its first node
    }
    if (slot.key == k) return static_cast<std::uint32_t>(s & mask);
  }
}

// Linear probing's deletion: later slots of the same probe run move back into the hole, so
// lookups never need markers for removed cells.
void ContactGrid::eraseSlot(std::uint32_t hole) {
  const std::uint64_t mask = slots_.size() - 1;
  slots_[hole].head = kNone;
  --used_;
  for (std::uint64_t j = (hole + 1) & mask;; j = (j + 1) & mask) {
    if (slots_[j].head == kNone) return;
    // With 16 slots, hole 14 and j 1, an entry of home 15 stays, while one of home 14 moves back.
    const std::uint64_t h = home(slots_[j].key) & mask;
    // The slot stays when its home lies cyclically in (hole, j].
    const bool stays = hole <= j ? (hole < h && h <= j) : (hole < h || h <= j);
    if (stays) continue;
    slots_[hole] = slots_[j];
    slots_[j].head = kNone;
    hole = static_cast<std::uint32_t>(j);
  }
}

void ContactGrid::resize(std::size_t slots) {
  std::vector<Slot> old;
  old.swap(slots_);
  slots_.assign(slots, Slot{0, kNone});
  shift_ = 64;
  for (std::size_t n = slots; n > 1; n /= 2) --shift_;
  used_ = 0;
  const std::uint64_t mask = slots - 1;
  // Node indices are unaffected, so moving the heads carries whole lists over.
  for (const Slot& s : old) {
    if (s.head == kNone) continue;
    std::uint64_t j = home(s.key);
    while (slots_[j & mask].head != kNone) ++j;
    slots_[j & mask] = s;
    ++used_;
  }
}

void ContactGrid::insert(std::uint32_t volume, const CellRange& r) {
  for (std::int32_t x = r.lo[0]; x <= r.hi[0]; ++x)
    for (std::int32_t z = r.lo[1]; z <= r.hi[1]; ++z) {
      std::uint32_t n = freeNode_;
      if (n != kNone) {
        freeNode_ = nodes_[n].next;
      } else {
        n = static_cast<std::uint32_t>(nodes_.size());
        nodes_.push_back({});
      }
      const std::uint32_t s = findOrAdd(key(x, z));
      // A new slot's head is still kNone, which ends the list.
      nodes_[n] = {volume, slots_[s].head};
      slots_[s].head = n;
    }
}

void ContactGrid::remove(std::uint32_t volume, const CellRange& r) {
  for (std::int32_t x = r.lo[0]; x <= r.hi[0]; ++x)
    for (std::int32_t z = r.lo[1]; z <= r.hi[1]; ++z) {
      const std::uint32_t s = find(key(x, z));
      if (s == kNone) continue;
      // `link` addresses either the head or a `next` field, so unlinking the first node needs no
      // special case.
      for (std::uint32_t* link = &slots_[s].head; *link != kNone; link = &nodes_[*link].next) {
        const std::uint32_t n = *link;
        if (nodes_[n].volume != volume) continue;
        *link = nodes_[n].next;
        nodes_[n].next = freeNode_;
        freeNode_ = n;
        break;
      }
      // An emptied list would otherwise read as a free slot and cut off later entries of its probe
      // run.
      if (slots_[s].head == kNone) eraseSlot(s);
    }
}

}  // namespace vel::physics_detail
