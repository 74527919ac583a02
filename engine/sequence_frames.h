// The pool that timed sequences' coroutine frames come from. Frames are kept by size class
// (multiples of 64 bytes up to 2 KiB) on free lists and reused, so a sequence started in a
// frame of play allocates nothing once one of its size has run before; the first 256 KiB of
// blocks are in the program image, so the first sequences of a run need no allocation either.
// Larger frames, and blocks beyond the pool's chunks, come from operator new. Blocks are never
// returned to the system (a game has a bounded number of sequences at once).
//
// Under AddressSanitizer a free block is poisoned, so a use after the sequence ended is still
// reported until the block is handed out again.
#pragma once

#include <cstddef>

namespace vel::sequence_frames {

void* allocate(std::size_t size);
void release(void* frame, std::size_t size) noexcept;

struct Stats {
  std::size_t inUse = 0;    // blocks handed out and not yet released
  std::size_t chunks = 0;   // chunks allocated beyond the one in the program image
  std::size_t outside = 0;  // frames too large for the pool, allocated by operator new
};
Stats stats();

}  // namespace vel::sequence_frames
