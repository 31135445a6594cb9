// Tweens of widgets: anchored position, scale, transparency, fill and scroll position, on the
// runtime's tween manager (so they follow its rules: unscaled time when the game is paused at
// their start, stopped with their object). The eases are the ones the menus name.
#pragma once

#include <glm/vec2.hpp>

#include "platform/runtime/Tween.h"

namespace engine::ui {

class Widget;
class Sprite;
class ScrollView;

namespace ease {
inline constexpr Ease kInOut = Ease::InOutSine;   // panels sliding in and out
inline constexpr Ease kIn = Ease::InQuad;         // scaling away
inline constexpr Ease kOut = Ease::OutQuad;
inline constexpr Ease kOvershoot = Ease::OutBack; // pop-ups
inline constexpr Ease kLinear = Ease::Linear;
}  // namespace ease

namespace tween {
TweenHandle Move(Widget* w, glm::vec2 anchoredTo, float seconds, Ease e = ease::kInOut);
TweenHandle MoveX(Widget* w, float x, float seconds, Ease e = ease::kInOut);
TweenHandle MoveY(Widget* w, float y, float seconds, Ease e = ease::kInOut);
TweenHandle Scale(Widget* w, glm::vec2 to, float seconds, Ease e = ease::kInOut);
TweenHandle Scale(Widget* w, float to, float seconds, Ease e = ease::kInOut);
TweenHandle Alpha(Widget* w, float to, float seconds, Ease e = ease::kInOut);
TweenHandle Fill(Sprite* s, float to, float seconds, Ease e = ease::kOut);
TweenHandle Scroll(ScrollView* v, glm::vec2 normalized, float seconds, Ease e = ease::kOut);
// A quick scale-up-and-back, for a value that just changed.
TweenHandle Punch(Widget* w, float amount = 0.15f, float seconds = 0.25f);
void CancelAll(Widget* w);
}  // namespace tween

}  // namespace engine::ui
