// Scene objects and components are allocated in creation order from large blocks, so the
// objects and components of one animal lie next to each other in memory whatever the heap has
// been through, and a frame walks them with few cache misses. A block is freed when the last
// allocation in it is.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>

#include "engine/scene.h"
#include "platform/component.h"
#include "platform/object.h"

// Under the address sanitizer every object gets its own heap block, so that a use after free is
// still caught.
#if defined(__SANITIZE_ADDRESS__)
#define VEL_SCENE_MEMORY 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEL_SCENE_MEMORY 0
#endif
#endif
#ifndef VEL_SCENE_MEMORY
#define VEL_SCENE_MEMORY 1
#endif

#if VEL_SCENE_MEMORY && defined(__linux__)
#include <sys/mman.h>
#endif
#if VEL_SCENE_MEMORY && defined(__linux__) && defined(MADV_HUGEPAGE)
#define VEL_HUGE_BLOCKS 1
#else
#define VEL_HUGE_BLOCKS 0
#endif

namespace vel {

#if VEL_SCENE_MEMORY
namespace {

constexpr std::size_t kAlign = alignof(std::max_align_t);
constexpr std::size_t kLine = 64;  // blocks start on a cache line
constexpr std::size_t kHeader = (sizeof(void*) + kAlign - 1) / kAlign * kAlign;

}  // namespace

// A run of blocks that hands out memory in creation order. The scene's objects share one; each
// component class declared with VEL_COMPONENT has its own, so that a pass over one class's
// components walks one dense stream instead of striding over everything else an object has.
class ScenePool {
 public:
  // `firstBlock`: the size of the first block; each later one is twice the last, up to 2 MiB
  // (a class with a few components holds a small block, a herd's classes large ones).
  explicit ScenePool(std::size_t firstBlock) : nextBlock_(firstBlock) {}

  // `align`: kAlign or kLine.
  void* take(std::size_t size, std::size_t align) {
    const std::size_t need = kHeader + (size + kAlign - 1) / kAlign * kAlign;
    if (need + kBlockHeader + align > kMaxBlock) return standalone(need, align);
    std::lock_guard lock(mutex_);
    // The padding that puts the allocation (after its header) on `align`.
    const auto padFor = [&](const Block* b) {
      return (align - (b->used + kHeader) % align) % align;
    };
    if (!current_ || current_->used + padFor(current_) + need > current_->size) {
      if (current_ && current_->live == 0) release(current_);
      current_ = newBlock(need + kBlockHeader + align);
      if (!current_) throw std::bad_alloc();
    }
    current_->used += padFor(current_);
    auto* base = reinterpret_cast<unsigned char*>(current_);
    unsigned char* p = base + current_->used;
    current_->used += need;
    ++current_->live;
    *reinterpret_cast<Block**>(p) = current_;
    return p + kHeader;
  }

  static void give(void* p) {
    if (!p) return;
    unsigned char* start = static_cast<unsigned char*>(p) - kHeader;
    Block* b = *reinterpret_cast<Block**>(start);
    if (!b) {  // a standalone allocation
      std::free(start - *reinterpret_cast<std::size_t*>(start + sizeof(Block*)));
      return;
    }
    ScenePool& pool = *b->pool;
    std::lock_guard lock(pool.mutex_);
    if (--b->live == 0 && b != pool.current_) release(b);
  }

 private:
  struct Block {
    ScenePool* pool;
    std::size_t size;  // bytes, this header included
    std::size_t used;  // bytes handed out, from the start of the block
    std::size_t live;  // allocations not yet freed
    bool mapped;       // a huge-page block of its own mapping, not from the heap
  };
  static constexpr std::size_t kBlockHeader = (sizeof(Block) + kLine - 1) / kLine * kLine;
  // The largest block: one huge page, where the system has them, so that a pass over a large
  // herd (an object every few kilobytes) does not miss the address translation at every step.
  static constexpr std::size_t kMaxBlock = std::size_t{2} << 20;

  Block* newBlock(std::size_t atLeast) {
    std::size_t size = nextBlock_;
    while (size < atLeast) size *= 2;
    if (nextBlock_ < kMaxBlock) nextBlock_ *= 2;
    bool mapped = false;
    void* m = size == kMaxBlock ? mapHugeBlock() : nullptr;
    if (m != nullptr) {
      mapped = true;
    } else {
      m = std::aligned_alloc(kLine, size);
      if (!m) return nullptr;
    }
    auto* b = static_cast<Block*>(m);
    b->pool = this;
    b->size = size;
    b->used = kBlockHeader;
    b->live = 0;
    b->mapped = mapped;
    return b;
  }
  static void release(Block* b) {
#if VEL_HUGE_BLOCKS
    if (b->mapped) {
      munmap(b, kMaxBlock);
      return;
    }
#endif
    std::free(b);
  }
  // A kMaxBlock mapping aligned to its size, asked to be backed by a huge page; nullptr where
  // that cannot be had (the heap's block then serves, with small pages).
  static void* mapHugeBlock() {
#if VEL_HUGE_BLOCKS
    void* m =
        mmap(nullptr, 2 * kMaxBlock, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) return nullptr;
    auto* start = static_cast<unsigned char*>(m);
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(start);
    unsigned char* aligned = start + ((kMaxBlock - at % kMaxBlock) % kMaxBlock);
    if (aligned > start) munmap(start, static_cast<std::size_t>(aligned - start));
    unsigned char* end = start + 2 * kMaxBlock;
    if (end > aligned + kMaxBlock) {
      munmap(aligned + kMaxBlock, static_cast<std::size_t>(end - (aligned + kMaxBlock)));
    }
    madvise(aligned, kMaxBlock, MADV_HUGEPAGE);
    return aligned;
#else
    return nullptr;
#endif
  }
  // On its own, the header in front of the allocation: `align` bytes of which the header
  // takes the last kHeader.
  static void* standalone(std::size_t need, std::size_t align) {
    const std::size_t lead = align - kHeader;
    void* m = std::aligned_alloc(align, (lead + need + align - 1) / align * align);
    if (!m) throw std::bad_alloc();
    unsigned char* start = static_cast<unsigned char*>(m) + lead;
    *reinterpret_cast<Block**>(start) = nullptr;
    *reinterpret_cast<std::size_t*>(start + sizeof(Block*)) = lead;
    return start + kHeader;
  }

  std::mutex mutex_;
  Block* current_ = nullptr;
  std::size_t nextBlock_;
};

namespace {

// Never destroyed: objects may outlive statics.
ScenePool& objectPool() {
  static ScenePool* pool = new ScenePool(std::size_t{2} << 20);
  return *pool;
}

}  // namespace

ScenePool* newComponentPool() {
  return new ScenePool(std::size_t{64} << 10);
}
void* takeFrom(ScenePool* pool, std::size_t size) {
  return pool->take(size, kAlign);
}

void prefetchObjectAhead(const GameObject& o, std::size_t distance) {
  // An object takes its header and its own lines, the next starting on a fresh line. Past the
  // end of its block the address may hold anything or nothing: a prefetch never faults.
  constexpr std::size_t kStride = (kHeader + sizeof(GameObject) + kLine - 1) / kLine * kLine;
  prefetchObjectLines(
      reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(&o) + distance * kStride));
}

void* GameObject::operator new(std::size_t size) {
  static_assert(alignof(GameObject) <= kLine);
  return objectPool().take(size, alignof(GameObject));
}
void GameObject::operator delete(void* p) noexcept {
  ScenePool::give(p);
}
void* Component::operator new(std::size_t size) {
  return objectPool().take(size, kAlign);
}
void Component::operator delete(void* p) noexcept {
  ScenePool::give(p);
}
#else
void prefetchObjectAhead(const GameObject& /*o*/, std::size_t /*distance*/) {}
ScenePool* newComponentPool() {
  return nullptr;
}
void* takeFrom(ScenePool* /*pool*/, std::size_t size) {
  return ::operator new(size);
}
void* GameObject::operator new(std::size_t size) {
  return ::operator new (size, std::align_val_t{alignof(GameObject)});
}
void GameObject::operator delete(void* p) noexcept {
  ::operator delete (p, std::align_val_t{alignof(GameObject)});
}
void* Component::operator new(std::size_t size) {
  return ::operator new(size);
}
void Component::operator delete(void* p) noexcept {
  ::operator delete(p);
}
#endif

}  // namespace vel
