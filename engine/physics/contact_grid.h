// The contact search's broad phase: a uniform grid over the ground (x and z) that is kept
// between steps, so only the volumes that moved leave and enter cells. Cells live in an
// open-addressing table (linear probing, emptied cells removed by shifting back), and each
// cell's volumes are a list of nodes from one pool: after the first steps nothing allocates,
// and no step walks every cell.
#pragma once

#include <cstdint>
#include <vector>

namespace vel::physics_detail {

// The cells a volume covers, inclusive on both ends.
struct CellRange {
  std::int32_t lo[2] = {0, 0};
  std::int32_t hi[2] = {0, 0};
  friend bool operator==(const CellRange&, const CellRange&) = default;
};

class ContactGrid {
 public:
  // A volume spanning more cells than this stays out of the grid (tested directly).
  static constexpr std::int64_t kMaxCells = 64;

  // Empties the grid and gives it a new cell width (positive), keeping its memory.
  void reset(float cellSize);
  // Room for this many volume-cell memberships without allocating.
  void reserve(std::size_t memberships);

  // The cell holding this coordinate: single precision and no branch (the clamp is a min and
  // a max, the floor a compare). Coordinates far out share the border cells.
  std::int32_t cellOf(float v) const {
    constexpr float kLimit = 1 << 30;
    float c = v * inverseCellSize_;
    c = c < -kLimit ? -kLimit : c;
    c = c > kLimit ? kLimit : c;
    const auto t = static_cast<std::int32_t>(c);
    return t - static_cast<std::int32_t>(c < static_cast<float>(t));
  }
  // The cells of the bounds [minX, maxX] x [minZ, maxZ]; false when too many for the grid.
  bool cells(float minX, float minZ, float maxX, float maxZ, CellRange& out) const;

  void insert(std::uint32_t volume, const CellRange& r);
  void remove(std::uint32_t volume, const CellRange& r);

  // Calls fn(x, z, volume) for every volume in every cell of the range.
  template <class Fn>
  void forEach(const CellRange& r, Fn&& fn) const {
    for (std::int32_t x = r.lo[0]; x <= r.hi[0]; ++x)
      for (std::int32_t z = r.lo[1]; z <= r.hi[1]; ++z) {
        const std::uint32_t s = find(key(x, z));
        if (s == kNone) continue;
        for (std::uint32_t n = slots_[s].head; n != kNone; n = nodes_[n].next)
          fn(x, z, nodes_[n].volume);
      }
  }

 private:
  static constexpr std::uint32_t kNone = ~std::uint32_t{0};
  struct Slot {
    std::uint64_t key;
    std::uint32_t head;  // first node of the cell's list; kNone: the slot is empty
  };
  struct Node {
    std::uint32_t volume;
    std::uint32_t next;
  };

  static std::uint64_t key(std::int32_t x, std::int32_t z) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) |
           static_cast<std::uint32_t>(z);
  }
  std::uint64_t home(std::uint64_t k) const { return (k * 0x9E3779B97F4A7C15ull) >> shift_; }
  std::uint32_t find(std::uint64_t k) const;
  std::uint32_t findOrAdd(std::uint64_t k);
  void eraseSlot(std::uint32_t s);
  void resize(std::size_t slots);

  float inverseCellSize_ = 1;
  std::vector<Slot> slots_;  // a power of two, at most half full
  std::size_t used_ = 0;
  unsigned shift_ = 60;  // 64 - log2(slot count): the hash takes the product's top bits
  std::vector<Node> nodes_;
  std::uint32_t freeNode_ = kNone;
};

}  // namespace vel::physics_detail
