// Timed sequences: C++20 coroutines that wait in scaled game time.
//
//   vel::Sequence GameplayHandlerScript::blacktext() {
//     show(blackscreenText);
//     co_await vel::waitSeconds(8);
//   }
//
// Starting one (Component::startSequence) runs it at once up to its first wait. It resumes in
// the sequence phase of the first frame whose scaled time has reached the wait's end (a wait
// of 0 s or `nextFrame()` resumes next frame). It belongs to its component's object and stops
// for good when that object leaves the hierarchy or is destroyed.
#pragma once

#include <coroutine>
#include <cstddef>
#include <utility>

namespace vel {

class Sequence {
 public:
  struct promise_type {
    double resumeAt = 0;  // scaled time at which the sequence continues
    // The coroutine's frame comes from the engine's pool of sequence frames: once a frame of
    // its size has been used and freed, starting a sequence allocates nothing.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;
    Sequence get_return_object() {
      return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;  // logs the fault; the sequence ends
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) : handle_(h) {}
  Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() { reset(); }

  // Hands the coroutine over to the scheduler.
  Handle release() { return std::exchange(handle_, {}); }
  explicit operator bool() const { return static_cast<bool>(handle_); }

 private:
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// Scaled seconds since the game started, as the scheduler sees it (double precision).
double sequenceClock();

struct WaitSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const noexcept {
    h.promise().resumeAt = sequenceClock() + (seconds > 0 ? seconds : 0);
  }
  void await_resume() const noexcept {}
};

inline WaitSeconds waitSeconds(double seconds) {
  return {seconds};
}
inline WaitSeconds nextFrame() {
  return {0};
}

}  // namespace vel
