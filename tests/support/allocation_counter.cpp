// Every form of the global operator new, counting, over malloc; the matching deletes free.
#include "tests/support/allocation_counter.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

// Constant-initialized, so allocations made by static constructors before main are counted too.
std::atomic<std::uint64_t> g_allocations{0};

// Shared by the throwing and nothrow forms: failure comes back as null and the caller decides what
// to do with it. The request is counted before it is tried, so a failed one counts as well.
void* allocate(std::size_t size, std::size_t alignment) {
  // Relaxed order is enough because no other data is published through the counter; only the
  // increment has to be atomic.
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which allocateOrThrow would take for a failure.
  if (size == 0) size = 1;
  void* p = nullptr;
  // The forms without an alignment pass 0 and land here, as malloc already aligns for
  // std::max_align_t. A larger alignment rounds the size up: 100 bytes at alignment 64 become 163
  // / 64 * 64 = 128.
  if (alignment <= alignof(std::max_align_t)) {
    p = std::malloc(size);
  } else {
    // aligned_alloc wants the size to be a multiple of the alignment.
    p = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
  }
  return p;
}

void* allocateOrThrow(std::size_t size, std::size_t alignment) {
  void* p = allocate(size, alignment);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

namespace test_support {

// The total is never reset, so the cost of a stretch of code is the difference between two
// readings.
std::uint64_t allocationCount() {
  return g_allocations.load(std::memory_order_relaxed);
}

}  // namespace test_support

void* operator new(std::size_t size) {
  return allocateOrThrow(size, 0);
}
void* operator new[](std::size_t size) {
  return allocateOrThrow(size, 0);
}
// Calls allocate directly, since an exception leaving a noexcept function would end the program.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size, 0);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size, 0);
}
void* operator new(std::size_t size, std::align_val_t a) {
  return allocateOrThrow(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a) {
  return allocateOrThrow(size, static_cast<std::size_t>(a));
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocate(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocate(size, static_cast<std::size_t>(a));
}

// free accepts memory from both malloc and aligned_alloc, so the delete forms below can ignore
// size and alignment.
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(p);
}
