/*
 * Plays one named state at a time by moving a normalised time forward and handing it to the
 * state's clip function. Update feeds the frame time to Advance, which fires events, poses the
 * clip and then wraps or ends the state. Event and end callbacks may call Play themselves, so
 * Advance checks the current state after running them.
 */
#include "platform/runtime/Animator.h"

#include <algorithm>

#include "platform/runtime/GameObject.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Time.h"

namespace engine {

void Animator::AddState(const std::string& name, State state) { states_[name] = std::move(state); }

void Animator::Play(const std::string& name, float normalizedTime) {
  auto it = states_.find(name);
  if (it == states_.end()) {
    Log::Warn("animator on \"{}\": no state \"{}\"", gameObject() ? gameObject()->name : std::string("?"), name);
    return;
  }
  current_ = name;
  normalized_ = std::clamp(normalizedTime, 0.f, 1.f);
  // Poses at once, so the new state shows without waiting for the next Advance.
  if (it->second.clip) it->second.clip(normalized_);
}

float Animator::GetFloat(const std::string& name) const {
  auto it = floats_.find(name);
  return it == floats_.end() ? 0.f : it->second;
}

bool Animator::GetBool(const std::string& name) const {
  auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}

bool Animator::ConsumeTrigger(const std::string& name) {
  auto it = triggers_.find(name);
  if (it == triggers_.end() || !it->second) return false;
  it->second = false;
  return true;
}

void Animator::Update() { Advance(Time::DeltaTime()); }

void Animator::Advance(float dt) {
  if (current_.empty()) return;
  auto it = states_.find(current_);
  if (it == states_.end()) return;
  State& s = it->second;
  if (!s.loop && normalized_ >= 1.f) return;  // holding the last pose
  // The floor keeps a zero length from dividing by zero.
  const float length = std::max(1e-4f, s.length);
  const float before = normalized_;
  // With length 2, both speeds 1 and dt 0.1, time moves on by 0.05.
  float after = before + dt * speed * s.speed / length;
  // Events crossed this frame, in order.
  for (auto& e : s.events) {
    // The start is excluded and the end included, so an event exactly on a frame boundary fires in
    // one frame, not two.
    if (e.normalizedTime > before && e.normalizedTime <= std::min(after, 1.f) && e.fn) e.fn();
    if (current_ != it->first) return;  // an event switched state
  }
  if (after >= 1.f) {
    if (s.loop) {
      // Keeps the fraction past the end: 1.25 becomes 0.25.
      after -= static_cast<float>(static_cast<int>(after));
      normalized_ = after;
      if (s.clip) s.clip(normalized_);
      return;
    }
    normalized_ = 1.f;
    if (s.clip) s.clip(1.f);
    // A switch made by onEnd takes precedence over next.
    const std::string ended = current_;
    if (s.onEnd) s.onEnd();
    if (current_ == ended && !s.next.empty()) Play(s.next);
    return;
  }
  normalized_ = after;
  if (s.clip) s.clip(normalized_);
}

}  // namespace engine
