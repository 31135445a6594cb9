// Timed sequences: step lists written as C++20 coroutines, resumed by the runtime.
//
//   engine::Sequence Countdown() {
//     for (int i = 3; i > 0; --i) { ShowDigit(i); co_await engine::WaitRealSeconds(1); }
//     co_await engine::WaitUntil([this] { return ready; });
//     co_await FadeOut();  // another sequence; this one continues when it ends
//   }
//   StartSequence(Countdown());
//
// A sequence starts at once and runs to its first wait. It is owned by the component that
// started it and stopped when that component is disabled, deactivated or destroyed.
// Write sequences as member functions (or free functions taking arguments by value):
// a lambda coroutine's captures die with the lambda.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace engine {

struct SequenceHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const SequenceHandle&) const = default;
};

enum class WaitKind : uint8_t {
  None,
  GameSeconds,  // scaled game time
  RealSeconds,  // real time, unaffected by the time scale
  Clock,        // a custom clock: a function returning this frame's elapsed seconds
  NextFrame,
  NextFixedStep,
  Condition,
  Child,        // another sequence
};

struct WaitState {
  WaitKind kind = WaitKind::None;
  double until = 0;       // GameSeconds / RealSeconds: resume when the clock reaches this
  double remaining = 0;   // Clock: seconds left
  std::function<float()> clock;
  std::function<bool()> condition;
  uint64_t child = 0;
};

class Sequence {
 public:
  struct promise_type {
    WaitState wait;
    bool finished = false;
    Sequence get_return_object() {
      return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept {
      finished = true;
      return {};
    }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) : handle_(h) {}
  Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() { Reset(); }

  bool Valid() const { return static_cast<bool>(handle_); }
  Handle Release() { return std::exchange(handle_, {}); }

  // co_await another sequence: it is started under the same owner and awaited.
  struct ChildAwaiter {
    Handle child;
    uint64_t childId = 0;
    bool await_ready() const noexcept { return !child; }
    bool await_suspend(Handle parent);
    void await_resume() const noexcept {}
  };
  ChildAwaiter operator co_await() && { return ChildAwaiter{Release()}; }

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

namespace detail {
struct WaitAwaiter {
  WaitState state;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) { h.promise().wait = std::move(state); }
  void await_resume() const noexcept {}
};
}  // namespace detail

detail::WaitAwaiter WaitSeconds(float seconds);      // scaled game time
detail::WaitAwaiter WaitRealSeconds(float seconds);  // real time
detail::WaitAwaiter WaitClock(float seconds, std::function<float()> frameSeconds);
detail::WaitAwaiter NextFrame();
detail::WaitAwaiter NextFixedStep();
detail::WaitAwaiter WaitUntil(std::function<bool()> condition);

}  // namespace engine
