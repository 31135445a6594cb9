/*
 * Builds the wait descriptions a coroutine leaves in its promise when it suspends, for the runtime
 * to read and resume it by. Awaiting another sequence hands the child to the runtime, and an
 * escaped exception is logged and ends the sequence.
 */
#include "platform/runtime/Sequence.h"

#include <exception>

#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Time.h"

namespace engine {

// Rethrows to recover the exception's type. Returning normally takes the coroutine to its final
// suspend point, so nothing reaches the code that resumed it.
void Sequence::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error("sequence stopped by an exception: {}", e.what());
  } catch (...) {
    Log::Error("sequence stopped by an unknown exception");
  }
  finished = true;
}

bool Sequence::ChildAwaiter::await_suspend(Handle parent) {
  Runtime* rt = Runtime::Current();
  if (!rt) {
    // Release() took the frame away from its Sequence, so it has to be freed here.
    child.destroy();
    return false;
  }
  childId = rt->AdoptChild(child, parent);
  if (childId == 0) return false;  // the child ran to its end at once: carry on
  // Drops the clock or condition left from the parent's previous wait.
  parent.promise().wait = WaitState{};
  parent.promise().wait.kind = WaitKind::Child;
  parent.promise().wait.child = childId;
  return true;
}

detail::WaitAwaiter WaitSeconds(float seconds) {
  WaitState w;
  w.kind = WaitKind::GameSeconds;
  // The deadline is fixed when the call is made: 1.5 s asked for at 10 s ends at 11.5 s.
  w.until = Time::TimeSinceStart() + static_cast<double>(seconds);
  return {std::move(w)};
}

detail::WaitAwaiter WaitRealSeconds(float seconds) {
  WaitState w;
  w.kind = WaitKind::RealSeconds;
  w.until = Time::RealtimeSinceStartup() + static_cast<double>(seconds);
  return {std::move(w)};
}

detail::WaitAwaiter WaitClock(float seconds, std::function<float()> frameSeconds) {
  WaitState w;
  w.kind = WaitKind::Clock;
  w.remaining = seconds;
  w.clock = std::move(frameSeconds);
  return {std::move(w)};
}

detail::WaitAwaiter NextFrame() {
  WaitState w;
  w.kind = WaitKind::NextFrame;
  return {std::move(w)};
}

detail::WaitAwaiter NextFixedStep() {
  WaitState w;
  w.kind = WaitKind::NextFixedStep;
  return {std::move(w)};
}

detail::WaitAwaiter WaitUntil(std::function<bool()> condition) {
  WaitState w;
  w.kind = WaitKind::Condition;
  w.condition = std::move(condition);
  return {std::move(w)};
}

}  // namespace engine
