/*
 * Runs timed changes of positions, scales, rotations, alphas and plain values. The free functions
 * fill in a record and add it to the current runtime's manager, which returns a handle for further
 * settings. Advance moves each live record on, applies its eased value and calls its completion
 * callback. Handles refer to records by id, because records move in memory. Cancelling only marks
 * a record dead, and records added during Advance wait in a second list, so callbacks can do both
 * while the loop runs.
 */
#include "platform/runtime/Tween.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Time.h"

namespace engine {

float Evaluate(Ease ease, float t) {
  // Only the input is limited. The Back eases still leave 0…1: at t = 0.5 OutBack gives about
  // 1.088 and InBack about -0.088.
  t = std::clamp(t, 0.f, 1.f);
  constexpr float kBack = 1.70158f;  // the classic overshoot of about 10 %
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2 - t);
    // The two halves meet at 0.5 when t = 0.5.
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: {
      const float u = t - 1;
      return u * u * u + 1;
    }
    case Ease::InOutSine: return 0.5f * (1 - std::cos(t * 3.14159265f));
    case Ease::OutBack: {
      const float u = t - 1;
      return u * u * ((kBack + 1) * u + kBack) + 1;
    }
    case Ease::InBack: return t * t * ((kBack + 1) * t - kBack);
  }
  return t;
}

// ---------------------------------------------------------------- handle

TweenHandle& TweenHandle::SetEase(Ease ease) {
  // The record is looked up by id on every call, so a handle whose tween has finished or been
  // cancelled does nothing.
  if (auto* r = manager_ ? manager_->Find(id_) : nullptr) r->ease = ease;
  return *this;
}
TweenHandle& TweenHandle::SetDelay(float seconds) {
  if (auto* r = manager_ ? manager_->Find(id_) : nullptr) r->delay = std::max(0.f, seconds);
  return *this;
}
TweenHandle& TweenHandle::OnComplete(std::function<void()> fn) {
  if (auto* r = manager_ ? manager_->Find(id_) : nullptr) r->onComplete = std::move(fn);
  return *this;
}
TweenHandle& TweenHandle::SetLoops(int count, LoopType type) {
  if (auto* r = manager_ ? manager_->Find(id_) : nullptr) {
    // Zero is read as one run. A negative count never meets the loops > 0 test in Advance, so the
    // tween repeats until cancelled.
    r->loops = count == 0 ? 1 : count;
    r->loopType = type;
  }
  return *this;
}
TweenHandle& TweenHandle::SetUnscaled(bool unscaled) {
  if (auto* r = manager_ ? manager_->Find(id_) : nullptr) r->unscaled = unscaled;
  return *this;
}
TweenHandle& TweenHandle::SetFrom(const glm::vec3& from) {
  if (auto* r = manager_ ? manager_->Find(id_) : nullptr) {
    r->from = from;
    // Both forms are stored whatever the property: rotation tweens read fromRot, the others from.
    // The flag keeps Begin from overwriting them.
    r->fromRot = Transform::FromEuler(from);
    r->hasFrom = true;
  }
  return *this;
}
TweenHandle& TweenHandle::SetFrom(float from) { return SetFrom(glm::vec3(from)); }
void TweenHandle::Cancel() {
  if (manager_) manager_->Cancel(id_);
}
bool TweenHandle::IsActive() const { return manager_ && manager_->IsActive(id_); }

// ---------------------------------------------------------------- manager

TweenManager::TweenManager() {
  records_.reserve(256);
  incoming_.reserve(64);
}

TweenHandle TweenManager::Add(Record record) {
  record.id = nextId_++;
  // The clock is chosen when the tween is created: at a scale of 0.9 or less, as during a pause,
  // it runs on unscaled time. Later scale changes don't alter this, but SetUnscaled can.
  record.unscaled = Time::TimeScale() <= 0.9f;
  // During Advance the record goes to incoming_, since growing records_ could move the record
  // whose callback is running.
  const uint64_t id = record.id;
  (advancing_ ? incoming_ : records_).push_back(std::move(record));
  return TweenHandle(this, id);
}

// Dead records count as absent. The pointer holds only until the lists next change, so use it at
// once and don't keep it.
TweenManager::Record* TweenManager::Find(uint64_t id) {
  for (auto* list : {&records_, &incoming_}) {
    for (auto& r : *list) {
      if (r.id == id && !r.dead) return &r;
    }
  }
  return nullptr;
}

bool TweenManager::IsActive(uint64_t id) const { return const_cast<TweenManager*>(this)->Find(id) != nullptr; }

size_t TweenManager::ActiveCount() const {
  size_t n = 0;
  for (const auto* list : {&records_, &incoming_}) {
    for (const auto& r : *list) n += r.dead ? 0 : 1;
  }
  return n;
}

void TweenManager::Cancel(uint64_t id) {
  // The target keeps the last value applied and does not jump to the end. Advance erases the
  // record later.
  if (Record* r = Find(id)) r->dead = true;
}

void TweenManager::CancelAll(const GameObject* target) {
  for (auto* list : {&records_, &incoming_}) {
    for (auto& r : *list) {
      // A null target matches the records that were added without an object.
      if (r.target == target) r.dead = true;
    }
  }
}

void TweenManager::CancelAllInHierarchy(const GameObject* root) {
  for (auto* list : {&records_, &incoming_}) {
    for (auto& r : *list) {
      if (r.target && r.target->IsDescendantOf(root)) r.dead = true;
    }
  }
}

void TweenManager::CancelEverything() {
  records_.clear();
  incoming_.clear();
}

// Runs once, when the delay is over, so the start value is the one the object has then and not the
// one at creation. Loops reuse it.
void TweenManager::Begin(Record& r) {
  r.started = true;
  if (r.hasFrom || !r.target) return;
  Transform& tr = r.target->transform;
  switch (r.property) {
    case TweenProperty::LocalPosition: r.from = tr.localPosition; break;
    case TweenProperty::WorldPosition: r.from = tr.Position(); break;
    case TweenProperty::Scale: r.from = tr.localScale; break;
    case TweenProperty::Rotation: r.fromRot = tr.localRotation; break;
    case TweenProperty::Alpha:
      if (r.alpha) r.from = glm::vec3(r.alpha->GetAlpha());
      break;
    case TweenProperty::Value: break;
  }
}

void TweenManager::Apply(Record& r, float t) {
  const float e = Evaluate(r.ease, t);
  // The eased e can lie outside 0…1, so v can pass the target value.
  const glm::vec3 v = r.from + (r.to - r.from) * e;
  Transform* tr = r.target ? &r.target->transform : nullptr;
  switch (r.property) {
    case TweenProperty::LocalPosition:
      if (!tr) break;
      // Bits 1, 2 and 4 select x, y and z. Unselected axes are left alone, so separate X and Y
      // tweens can run on one object.
      if (r.axisMask & 1) tr->localPosition.x = v.x;
      if (r.axisMask & 2) tr->localPosition.y = v.y;
      if (r.axisMask & 4) tr->localPosition.z = v.z;
      break;
    case TweenProperty::WorldPosition:
      if (tr) tr->SetPosition(v);
      break;
    case TweenProperty::Scale:
      if (tr) tr->localScale = v;
      break;
    // Slerp takes the shorter way round: from 0° to 270° it turns back by 90°.
    case TweenProperty::Rotation:
      // Overshooting eases extrapolate past the target along the same arc.
      if (tr) tr->localRotation = glm::normalize(glm::slerp(r.fromRot, r.toRot, e));
      break;
    case TweenProperty::Alpha:
      if (r.alpha) r.alpha->SetAlpha(v.x);
      break;
    case TweenProperty::Value:
      if (r.onValue) r.onValue(v.x);
      break;
  }
}

void TweenManager::Advance(float scaledDt, float unscaledDt) {
  advancing_ = true;
  for (size_t i = 0; i < records_.size(); ++i) {
    // This reference survives callbacks because Add does not touch records_ while advancing_ is
    // set.
    Record& r = records_[i];
    if (r.dead) continue;
    float dt = r.unscaled ? unscaledDt : scaledDt;
    if (r.delay > 0) {
      r.delay -= dt;
      if (r.delay > 0) continue;
      // With 0.1 s of delay left and a 0.15 s frame, delay becomes -0.05 and the tween starts with
      // 0.05 s.
      dt = -r.delay;  // the part of this frame after the delay ran out
      r.delay = 0;
    }
    if (!r.started) Begin(r);
    r.elapsed += dt;
    bool finished = false;
    // One frame can cover several loops: a 0.2 s tween with 0.5 s elapsed ends two loops and shows
    // the third at t = 0.5.
    while (true) {
      if (r.duration <= 0 || r.elapsed >= r.duration) {
        // Odd-numbered passes, counting from 0, run backwards and so end at the start value. Two
        // ping-pong loops finish where they began.
        const bool reversed = r.loopType == LoopType::PingPong && (r.loopsDone % 2 == 1);
        Apply(r, reversed ? 0.f : 1.f);
        ++r.loopsDone;
        if (r.loops > 0 && r.loopsDone >= r.loops) {
          finished = true;
          break;
        }
        r.elapsed = r.duration > 0 ? r.elapsed - r.duration : 0;
        // With no duration, time can never run short of the end, so without this break an endless
        // tween would never leave the loop. It completes one loop per frame instead.
        if (r.duration <= 0) break;
        continue;
      }
      const float t = r.elapsed / r.duration;
      const bool reversed = r.loopType == LoopType::PingPong && (r.loopsDone % 2 == 1);
      // Reversing t before easing makes the way back retrace the same curve.
      Apply(r, reversed ? 1.f - t : t);
      break;
    }
    if (finished) {
      // Marked before the callback, so inside it the tween's own handle already reads as inactive.
      r.dead = true;
      if (r.onComplete) {
        auto fn = std::move(r.onComplete);
        fn();  // may add tweens (to incoming_) or cancel others
      }
    }
  }
  advancing_ = false;
  // Erasing waits until the loop is over, as it shifts the indexes. The order is kept, so of two
  // tweens on one property the later one still writes last.
  records_.erase(std::remove_if(records_.begin(), records_.end(), [](const Record& r) { return r.dead; }),
                 records_.end());
  // Tweens added by callbacks get their first time on the next Advance; those cancelled in the
  // meantime are dropped.
  for (auto& r : incoming_) {
    if (!r.dead) records_.push_back(std::move(r));
  }
  incoming_.clear();
}

// ---------------------------------------------------------------- free functions

namespace tween {
namespace {
// Needs a current Runtime.
TweenManager& Manager() { return Runtime::Current()->Tweens(); }

TweenHandle AddVec(GameObject* obj, TweenProperty prop, const glm::vec3& to, float duration, uint8_t mask = 7) {
  TweenManager::Record r;
  r.target = obj;
  r.property = prop;
  r.to = to;
  r.duration = duration;
  r.axisMask = mask;
  return Manager().Add(std::move(r));
}
}  // namespace

TweenHandle MoveLocal(GameObject* obj, const glm::vec3& to, float duration) {
  return AddVec(obj, TweenProperty::LocalPosition, to, duration);
}
TweenHandle MoveLocalX(GameObject* obj, float to, float duration) {
  // The zeros for y and z are never written, since mask 1 selects x alone.
  return AddVec(obj, TweenProperty::LocalPosition, glm::vec3(to, 0, 0), duration, 1);
}
TweenHandle MoveLocalY(GameObject* obj, float to, float duration) {
  return AddVec(obj, TweenProperty::LocalPosition, glm::vec3(0, to, 0), duration, 2);
}
TweenHandle MoveLocalZ(GameObject* obj, float to, float duration) {
  return AddVec(obj, TweenProperty::LocalPosition, glm::vec3(0, 0, to), duration, 4);
}
TweenHandle Move(GameObject* obj, const glm::vec3& worldTo, float duration) {
  return AddVec(obj, TweenProperty::WorldPosition, worldTo, duration);
}
TweenHandle Scale(GameObject* obj, const glm::vec3& to, float duration) {
  return AddVec(obj, TweenProperty::Scale, to, duration);
}
TweenHandle RotateLocal(GameObject* obj, const glm::quat& to, float duration) {
  TweenManager::Record r;
  r.target = obj;
  r.property = TweenProperty::Rotation;
  r.toRot = to;
  r.duration = duration;
  return Manager().Add(std::move(r));
}
TweenHandle RotateLocal(GameObject* obj, const glm::vec3& eulerTo, float duration) {
  return RotateLocal(obj, Transform::FromEuler(eulerTo), duration);
}
// The value goes to target; owner only ties the tween to an object for cancelling. The target must
// outlive the tween.
TweenHandle Alpha(GameObject* owner, IAlphaTarget* target, float to, float duration) {
  TweenManager::Record r;
  r.target = owner;
  r.property = TweenProperty::Alpha;
  r.alpha = target;
  r.to = glm::vec3(to);
  r.duration = duration;
  return Manager().Add(std::move(r));
}
TweenHandle Value(GameObject* owner, float from, float to, float duration, std::function<void(float)> onValue) {
  TweenManager::Record r;
  r.target = owner;
  r.property = TweenProperty::Value;
  r.from = glm::vec3(from);
  r.to = glm::vec3(to);
  // A plain value has no object to read a start from, so it is given here and Begin leaves it.
  r.hasFrom = true;
  r.duration = duration;
  r.onValue = std::move(onValue);
  return Manager().Add(std::move(r));
}
TweenHandle DelayedCall(GameObject* owner, float delay, std::function<void()> fn) {
  TweenManager::Record r;
  r.target = owner;
  r.property = TweenProperty::Value;
  r.hasFrom = true;
  // With no duration and no onValue there is nothing to animate: the end is reached in the same
  // Advance that uses up the delay. A zero or negative delay means the next Advance.
  r.duration = 0;
  r.delay = delay;
  r.onComplete = std::move(fn);
  return Manager().Add(std::move(r));
}
void CancelAll(GameObject* obj) { Manager().CancelAll(obj); }
}  // namespace tween

}  // namespace engine
