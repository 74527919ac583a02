// The pool of sequence frames: a coroutine started again after one of its size ended takes the
// freed block (no allocation), blocks in use are never handed out twice, and frames too large
// for the pool still work.
#include "engine/sequence_frames.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <set>

#include "platform/sequence.h"
#include "tests/support/allocation_counter.h"

namespace vel {
namespace {

// Sequences are members, as the game's are.
struct Runner {
  int steps = 0;
  Sequence waitsOnce() {
    ++steps;
    co_await waitSeconds(1);
    ++steps;
  }
  // A frame larger than the pool's largest block: the buffer lives across the wait (volatile,
  // so that no compiler keeps less of it). Not inlined, so that no optimiser puts the frame on
  // the caller's stack instead of asking for it.
  [[gnu::noinline]] Sequence holdsALot() {
    volatile char scratch[4096];
    for (std::size_t i = 0; i < sizeof scratch; ++i) scratch[i] = static_cast<char>(i);
    co_await waitSeconds(1);
    steps += scratch[4095];
  }
};

TEST(SequenceFrames, AFrameEndedIsReusedWithoutAllocating) {
  Runner runner;
  { Sequence warm = runner.waitsOnce(); }  // the first frame of this size may carve a block
  const auto before = sequence_frames::stats().inUse;
  const std::uint64_t allocations = test_support::allocationCount();
  for (int i = 0; i < 100; ++i) {
    Sequence s = runner.waitsOnce();
    ASSERT_TRUE(s);
  }
  EXPECT_EQ(test_support::allocationCount(), allocations);
  EXPECT_EQ(sequence_frames::stats().inUse, before);
}

TEST(SequenceFrames, BlocksInUseAreDistinctAndEachSizeClassIsKeptApart) {
  std::set<void*> live;
  std::array<void*, 64> blocks{};
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const std::size_t size = 40 + 30 * (i % 8);  // several size classes
    blocks[i] = sequence_frames::allocate(size);
    std::memset(blocks[i], 0xAB, size);  // the whole block is writable
    EXPECT_TRUE(live.insert(blocks[i]).second) << "block " << i << " handed out twice";
  }
  for (std::size_t i = 0; i < blocks.size(); ++i)
    sequence_frames::release(blocks[i], 40 + 30 * (i % 8));
  // Freed blocks come back for their own size only.
  void* again = sequence_frames::allocate(40);
  EXPECT_TRUE(live.count(again));
  sequence_frames::release(again, 40);
}

TEST(SequenceFrames, FramesTooLargeForThePoolStillRun) {
  Runner runner;
  const auto outside = sequence_frames::stats().outside;
  {
    Sequence s = runner.holdsALot();
    EXPECT_EQ(sequence_frames::stats().outside, outside + 1);
  }
  EXPECT_EQ(sequence_frames::stats().outside, outside);
}

}  // namespace
}  // namespace vel
