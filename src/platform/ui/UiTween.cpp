/*
 * Starts widget animations on the runtime's tween functions: the calls tie a tween to the widget's
 * object and return its handle, with a null widget giving an empty handle. Position, scale and
 * alpha use tweens the runtime already has. Fill and scroll instead run a plain value tween whose
 * callback holds a Ref and looks its target up again on each step.
 */
#include "platform/ui/UiTween.h"

#include "platform/runtime/GameObject.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Widget.h"

namespace engine::ui::tween {

TweenHandle Move(Widget* w, glm::vec2 to, float seconds, Ease e) {
  if (!w) return {};
  // The runtime tween takes a 3D target, so the current z is passed back in and only x and y
  // change.
  return engine::tween::MoveLocal(w->gameObject(), glm::vec3(to, w->transform().localPosition.z), seconds).SetEase(e);
}

TweenHandle MoveX(Widget* w, float x, float seconds, Ease e) {
  if (!w) return {};
  return engine::tween::MoveLocalX(w->gameObject(), x, seconds).SetEase(e);
}

TweenHandle MoveY(Widget* w, float y, float seconds, Ease e) {
  if (!w) return {};
  return engine::tween::MoveLocalY(w->gameObject(), y, seconds).SetEase(e);
}

TweenHandle Scale(Widget* w, glm::vec2 to, float seconds, Ease e) {
  if (!w) return {};
  return engine::tween::Scale(w->gameObject(), glm::vec3(to, w->transform().localScale.z), seconds).SetEase(e);
}

TweenHandle Scale(Widget* w, float to, float seconds, Ease e) { return Scale(w, glm::vec2(to), seconds, e); }

TweenHandle Alpha(Widget* w, float to, float seconds, Ease e) {
  if (!w) return {};
  return engine::tween::Alpha(w->gameObject(), w, to, seconds).SetEase(e);
}

TweenHandle Fill(Sprite* s, float to, float seconds, Ease e) {
  if (!s) return {};
  Ref<Sprite> ref(s);
  return engine::tween::Value(s->gameObject(), s->fillAmount, to, seconds,
                              [ref](float v) {
                                if (Sprite* p = ref.Get()) p->fillAmount = v;
                              })
      .SetEase(e);
}

TweenHandle Scroll(ScrollView* v, glm::vec2 normalized, float seconds, Ease e) {
  if (!v) return {};
  Ref<ScrollView> ref(v);
  const glm::vec2 from = v->NormalizedPosition();
  // Runs t from 0 to 1 and blends from the position captured here: from 0.2 to 1, t = 0.5 gives
  // 0.6.
  return engine::tween::Value(v->gameObject(), 0.f, 1.f, seconds,
                              [ref, from, normalized](float t) {
                                if (ScrollView* p = ref.Get()) p->SetNormalizedPosition(from + (normalized - from) * t);
                              })
      .SetEase(e);
}

TweenHandle Punch(Widget* w, float amount, float seconds) {
  if (!w) return {};
  const glm::vec3 base = w->transform().localScale;
  // Each of the two ping-pong legs lasts half of seconds; scale 1 with amount 0.15 peaks at 1.15
  // and comes back.
  return engine::tween::Scale(w->gameObject(), base * (1.f + amount), seconds * 0.5f)
      .SetEase(Ease::OutQuad)
      .SetLoops(2, LoopType::PingPong);
}

void CancelAll(Widget* w) {
  if (w) engine::tween::CancelAll(w->gameObject());
}

}  // namespace engine::ui::tween
