// Tweens: properties of objects (or any float) moved from their current value to a target
// over a duration with an ease. Started through the free functions below; the returned
// handle sets delay, ease, loops and callbacks:
//
//   engine::tween::MoveLocal(panel, {0, 40, 0}, 0.3f).SetEase(engine::Ease::OutBack).OnComplete(fn);
//
// A tween uses unscaled time when the time scale is ≤ 0.9 as it starts (menus during pause),
// scaled time otherwise; SetUnscaled overrides. Tweens of an object stop when it is
// deactivated or destroyed; starting a tween does not cancel others (use Cancel).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace engine {

class GameObject;

enum class Ease : uint8_t { Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutSine, OutBack, InBack };
enum class LoopType : uint8_t { Restart, PingPong };

float Evaluate(Ease ease, float t);  // t in [0,1]; OutBack/InBack overshoot

// Something with a transparency that a tween can fade (widgets, renderers).
class IAlphaTarget {
 public:
  virtual ~IAlphaTarget() = default;
  virtual float GetAlpha() const = 0;
  virtual void SetAlpha(float alpha) = 0;
};

enum class TweenProperty : uint8_t { LocalPosition, WorldPosition, Scale, Rotation, Alpha, Value };

class TweenManager;

class TweenHandle {
 public:
  TweenHandle() = default;
  TweenHandle(TweenManager* m, uint64_t id) : manager_(m), id_(id) {}
  TweenHandle& SetEase(Ease ease);
  TweenHandle& SetDelay(float seconds);
  TweenHandle& OnComplete(std::function<void()> fn);
  TweenHandle& SetLoops(int count, LoopType type = LoopType::Restart);  // -1 forever
  TweenHandle& SetUnscaled(bool unscaled);
  TweenHandle& SetFrom(const glm::vec3& from);  // start here instead of the current value
  TweenHandle& SetFrom(float from);
  void Cancel();
  bool IsActive() const;
  uint64_t Id() const { return id_; }
  explicit operator bool() const { return IsActive(); }

 private:
  TweenManager* manager_ = nullptr;
  uint64_t id_ = 0;
};

class TweenManager {
 public:
  struct Record {
    uint64_t id = 0;
    GameObject* target = nullptr;
    TweenProperty property = TweenProperty::Value;
    uint8_t axisMask = 7;  // for positions: which of x, y, z move
    glm::vec3 from{0}, to{0};
    glm::quat fromRot{1, 0, 0, 0}, toRot{1, 0, 0, 0};
    IAlphaTarget* alpha = nullptr;
    std::function<void(float)> onValue;
    std::function<void()> onComplete;
    float duration = 0, delay = 0, elapsed = 0;
    int loops = 1, loopsDone = 0;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::Linear;
    bool unscaled = false;
    bool started = false;
    bool hasFrom = false;
    bool dead = false;
  };

  TweenManager();
  TweenHandle Add(Record record);
  void Advance(float scaledDt, float unscaledDt);
  void Cancel(uint64_t id);
  void CancelAll(const GameObject* target);
  void CancelAllInHierarchy(const GameObject* root);
  void CancelEverything();
  bool IsActive(uint64_t id) const;
  Record* Find(uint64_t id);
  size_t ActiveCount() const;

 private:
  void Begin(Record& r);
  void Apply(Record& r, float t);
  std::vector<Record> records_;
  std::vector<Record> incoming_;  // added while advancing
  uint64_t nextId_ = 1;
  bool advancing_ = false;
};

namespace tween {
TweenHandle MoveLocal(GameObject* obj, const glm::vec3& to, float duration);
TweenHandle MoveLocalX(GameObject* obj, float to, float duration);
TweenHandle MoveLocalY(GameObject* obj, float to, float duration);
TweenHandle MoveLocalZ(GameObject* obj, float to, float duration);
TweenHandle Move(GameObject* obj, const glm::vec3& worldTo, float duration);
TweenHandle Scale(GameObject* obj, const glm::vec3& to, float duration);
TweenHandle RotateLocal(GameObject* obj, const glm::vec3& eulerTo, float duration);
TweenHandle RotateLocal(GameObject* obj, const glm::quat& to, float duration);
TweenHandle Alpha(GameObject* owner, IAlphaTarget* target, float to, float duration);
TweenHandle Value(GameObject* owner, float from, float to, float duration, std::function<void(float)> onValue);
// A delayed call: runs fn after the delay (scaled or unscaled by the same rule).
TweenHandle DelayedCall(GameObject* owner, float delay, std::function<void()> fn);
void CancelAll(GameObject* obj);
}  // namespace tween

}  // namespace engine
