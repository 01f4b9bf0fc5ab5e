#pragma once
// Timed routines: C++20 coroutines that a component starts and the world resumes.
//
//   Routine Countdown() {
//     for (int i = 30; i > 0; --i) { show(i); co_await Seconds(1.0f); }
//     start();
//   }
//   component.startRoutine(Countdown());
//
// A routine is lazy: nothing runs until it is started, then it runs at once up to its
// first wait. The world resumes it in the frame (after the every-frame calls) when its
// wait is over. It ends when its owner's object is deactivated or destroyed or its
// owning component is destroyed; disabling the component does not end it.

#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace skirmish {

enum class WaitKind {
  Frame,        // resume next frame
  Seconds,      // scaled game time
  RealSeconds,  // unscaled time
  PhysicsStep,  // after the next fixed physics step
  Until,        // first frame the condition holds
};

struct RoutineWait {
  WaitKind kind = WaitKind::Frame;
  double amount = 0.0;  // seconds for the timed kinds
  std::function<bool()> condition;
};

class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    std::exception_ptr error;

    Routine get_return_object() { return Routine{std::coroutine_handle<promise_type>::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { reset(); }

  bool valid() const { return static_cast<bool>(handle_); }
  // The scheduler takes the frame over; the Routine is empty afterwards.
  Handle release() { return std::exchange(handle_, {}); }

 private:
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

namespace detail {
struct WaitAwaiter {
  RoutineWait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) { h.promise().wait = std::move(wait); }
  void await_resume() const noexcept {}
};
}  // namespace detail

// Scaled by the world's time scale.
inline detail::WaitAwaiter Seconds(float s) { return {RoutineWait{WaitKind::Seconds, static_cast<double>(s), {}}}; }
// Not scaled: keeps running while game time is stopped (an interstitial ad).
inline detail::WaitAwaiter RealSeconds(float s) {
  return {RoutineWait{WaitKind::RealSeconds, static_cast<double>(s), {}}};
}
inline detail::WaitAwaiter NextFrame() { return {RoutineWait{WaitKind::Frame, 0.0, {}}}; }
inline detail::WaitAwaiter NextPhysicsStep() { return {RoutineWait{WaitKind::PhysicsStep, 0.0, {}}}; }
inline detail::WaitAwaiter Until(std::function<bool()> condition) {
  return {RoutineWait{WaitKind::Until, 0.0, std::move(condition)}};
}

}  // namespace skirmish
