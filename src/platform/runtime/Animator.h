// A small animator: named float, bool and trigger parameters, and named states whose clips
// are code (a function posing transforms at a normalised time). States have a length and a
// speed, events at normalised times, and an end notification.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/runtime/Component.h"

namespace engine {

class Animator : public Component {
 public:
  struct Event {
    float normalizedTime = 1;  // 0…1 within the state
    std::function<void()> fn;
  };
  struct State {
    float length = 1;  // seconds at speed 1
    float speed = 1;
    bool loop = false;
    std::function<void(float normalizedTime)> clip;  // poses the rig
    std::vector<Event> events;
    std::function<void()> onEnd;
    std::string next;  // state to enter when a non-looping state ends ("" stays on the last pose)
  };

  Animator() { executionOrder = 50; }  // after the behaviours that set its parameters

  void AddState(const std::string& name, State state);
  bool HasState(const std::string& name) const { return states_.count(name) != 0; }
  // Plays a state from a normalised time; an unknown name is logged once and ignored.
  void Play(const std::string& name, float normalizedTime = 0);
  const std::string& CurrentState() const { return current_; }
  float NormalizedTime() const { return normalized_; }
  bool IsPlaying(const std::string& name) const { return current_ == name; }

  float speed = 1;  // overall playback speed

  void SetFloat(const std::string& name, float v) { floats_[name] = v; }
  float GetFloat(const std::string& name) const;
  void SetBool(const std::string& name, bool v) { bools_[name] = v; }
  bool GetBool(const std::string& name) const;
  void SetTrigger(const std::string& name) { triggers_[name] = true; }
  void ResetTrigger(const std::string& name) { triggers_[name] = false; }
  // True once per SetTrigger: reading consumes it.
  bool ConsumeTrigger(const std::string& name);

  void Update() override;
  // Advances by dt seconds (used by Update with the frame time, and by tests).
  void Advance(float dt);

 private:
  std::unordered_map<std::string, State> states_;
  std::unordered_map<std::string, float> floats_;
  std::unordered_map<std::string, bool> bools_;
  std::unordered_map<std::string, bool> triggers_;
  std::string current_;
  float normalized_ = 0;
};

}  // namespace engine
