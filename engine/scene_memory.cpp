// Scene objects and components are allocated in creation order from large blocks, so the
// objects and components of one animal lie next to each other in memory whatever the heap has
// been through, and a frame walks them with few cache misses. A block is freed when the last
// allocation in it is.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>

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

namespace vel {

#if VEL_SCENE_MEMORY
namespace {

constexpr std::size_t kBlockSize = 1 << 20;
constexpr std::size_t kAlign = alignof(std::max_align_t);
constexpr std::size_t kHeader = (sizeof(void*) + kAlign - 1) / kAlign * kAlign;

struct Block {
  std::size_t used;  // bytes handed out, from the start of the block
  std::size_t live;  // allocations not yet freed
};
constexpr std::size_t kBlockHeader = (sizeof(Block) + kAlign - 1) / kAlign * kAlign;

class SceneMemory {
 public:
  void* take(std::size_t size) {
    const std::size_t need = kHeader + (size + kAlign - 1) / kAlign * kAlign;
    if (need + kBlockHeader > kBlockSize) return standalone(need);
    std::lock_guard lock(mutex_);
    if (!current_ || current_->used + need > kBlockSize) {
      if (current_ && current_->live == 0) std::free(current_);
      current_ = newBlock();
      if (!current_) throw std::bad_alloc();
    }
    auto* base = reinterpret_cast<unsigned char*>(current_);
    unsigned char* p = base + current_->used;
    current_->used += need;
    ++current_->live;
    *reinterpret_cast<Block**>(p) = current_;
    return p + kHeader;
  }

  void give(void* p) {
    if (!p) return;
    unsigned char* start = static_cast<unsigned char*>(p) - kHeader;
    Block* b = *reinterpret_cast<Block**>(start);
    if (!b) {  // a standalone allocation
      std::free(start);
      return;
    }
    std::lock_guard lock(mutex_);
    if (--b->live == 0 && b != current_) std::free(b);
  }

 private:
  static Block* newBlock() {
    void* m = std::aligned_alloc(kAlign, kBlockSize);
    if (!m) return nullptr;
    auto* b = static_cast<Block*>(m);
    b->used = kBlockHeader;
    b->live = 0;
    return b;
  }
  static void* standalone(std::size_t need) {
    void* m = std::aligned_alloc(kAlign, (need + kAlign - 1) / kAlign * kAlign);
    if (!m) throw std::bad_alloc();
    *static_cast<Block**>(m) = nullptr;
    return static_cast<unsigned char*>(m) + kHeader;
  }

  std::mutex mutex_;
  Block* current_ = nullptr;
};

SceneMemory& memory() {
  static SceneMemory* m = new SceneMemory;  // never destroyed: objects may outlive statics
  return *m;
}

}  // namespace

void* GameObject::operator new(std::size_t size) {
  return memory().take(size);
}
void GameObject::operator delete(void* p) noexcept {
  memory().give(p);
}
void* Component::operator new(std::size_t size) {
  return memory().take(size);
}
void Component::operator delete(void* p) noexcept {
  memory().give(p);
}
#else
void* GameObject::operator new(std::size_t size) {
  return ::operator new(size);
}
void GameObject::operator delete(void* p) noexcept {
  ::operator delete(p);
}
void* Component::operator new(std::size_t size) {
  return ::operator new(size);
}
void Component::operator delete(void* p) noexcept {
  ::operator delete(p);
}
#endif

}  // namespace vel
