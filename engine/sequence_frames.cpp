#include "engine/sequence_frames.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define VEL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEL_ASAN 1
#endif
#endif
#ifdef VEL_ASAN
#include <sanitizer/asan_interface.h>
#define VEL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define VEL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define VEL_POISON(p, n) ((void)(p), (void)(n))
#define VEL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace vel::sequence_frames {

namespace {

constexpr std::size_t kGranule = 64;
constexpr std::size_t kClasses = 32;  // blocks of 64, 128, ... 2048 bytes
constexpr std::size_t kLargest = kGranule * kClasses;
constexpr std::size_t kChunkBytes = 256 * 1024;

struct FreeBlock {
  FreeBlock* next;
};

// A chunk's blocks are carved from its front as they are first needed.
struct Chunk {
  unsigned char* begin = nullptr;
  std::size_t used = 0;
};

struct Pool {
  std::mutex mutex;
  std::array<FreeBlock*, kClasses> free{};
  Chunk current;
  bool firstTaken = false;
  // The chunks beyond the first, each holding the one before in its first word, so that they
  // stay reachable for the leak checker.
  unsigned char* lastChunk = nullptr;
  Stats stats;
};

alignas(kGranule) unsigned char g_firstChunk[kChunkBytes];
constinit Pool g_pool;

std::size_t classOf(std::size_t size) {
  return (size + kGranule - 1) / kGranule - 1;
}

// A fresh block of class `c` from the current chunk, starting a new chunk when it is full.
void* carve(Pool& pool, std::size_t c) {
  const std::size_t bytes = (c + 1) * kGranule;
  if (!pool.firstTaken) {
    pool.firstTaken = true;
    pool.current = {g_firstChunk, 0};
    VEL_POISON(g_firstChunk, kChunkBytes);
  }
  if (pool.current.used + bytes > kChunkBytes) {
    // The rest of a full chunk is left unused: it is less than one block of the largest class.
    auto* chunk =
        static_cast<unsigned char*>(::operator new (kChunkBytes, std::align_val_t{kGranule}));
    *reinterpret_cast<unsigned char**>(chunk) = pool.lastChunk;
    pool.lastChunk = chunk;
    VEL_POISON(chunk + kGranule, kChunkBytes - kGranule);
    pool.current = {chunk, kGranule};
    ++pool.stats.chunks;
  }
  void* block = pool.current.begin + pool.current.used;
  pool.current.used += bytes;
  return block;
}

}  // namespace

void* allocate(std::size_t size) {
  if (size == 0 || size > kLargest) {
    std::lock_guard lock(g_pool.mutex);
    ++g_pool.stats.outside;
    return ::operator new(size);
  }
  const std::size_t c = classOf(size);
  std::lock_guard lock(g_pool.mutex);
  void* block;
  if (FreeBlock* head = g_pool.free[c]) {
    VEL_UNPOISON(head, sizeof(FreeBlock));
    g_pool.free[c] = head->next;
    block = head;
  } else {
    block = carve(g_pool, c);
  }
  VEL_UNPOISON(block, (c + 1) * kGranule);
  ++g_pool.stats.inUse;
  return block;
}

void release(void* frame, std::size_t size) noexcept {
  if (frame == nullptr) return;
  if (size == 0 || size > kLargest) {
    {
      std::lock_guard lock(g_pool.mutex);
      --g_pool.stats.outside;
    }
    ::operator delete(frame);
    return;
  }
  const std::size_t c = classOf(size);
  std::lock_guard lock(g_pool.mutex);
  auto* block = static_cast<FreeBlock*>(frame);
  block->next = g_pool.free[c];
  g_pool.free[c] = block;
  VEL_POISON(frame, (c + 1) * kGranule);
  --g_pool.stats.inUse;
}

Stats stats() {
  std::lock_guard lock(g_pool.mutex);
  return g_pool.stats;
}

}  // namespace vel::sequence_frames
