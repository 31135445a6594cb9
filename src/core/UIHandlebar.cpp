/*
 * Links the on-screen handlebar to InputController in both directions: touches move the thumb and
 * set handlebarTilt, while FixedUpdate turns the widget by the controller's tilt. Without a
 * controller the widget rests at angle 0.
 */
#include "core/UIHandlebar.h"

#include <algorithm>

#include <glm/common.hpp>

#include "core/InputController.h"
#include "platform/input/Input.h"

void UIHandlebar::FixedUpdate() {
  if (!placed_) {
    placed_ = true;
    if (thumb && thumb->Parent()) thumb->Parent()->transform.localPosition = glm::vec3(widgetCenter, 0.f);
  }
  const InputController* input = InputController::Instance();
  widgetAngle = -(input ? input->tilt : 0.f) * 15.f;
  if (widget) widget->transform.SetLocalEulerAngles({0, 0, widgetAngle});
}

void UIHandlebar::OnPress(bool pressed) {
  if (InputController* input = InputController::Instance()) input->isHandlebarPressed = pressed;
  UpdateFromTouch();
}

void UIHandlebar::OnDrag() { UpdateFromTouch(); }

void UIHandlebar::UpdateFromTouch() {
  using engine::Input;
  const glm::vec2 pos = Input::TouchCount() > 0 ? Input::GetTouch(Input::TouchCount() - 1).position
                                                : Input::MousePosition();
  UpdateFromScreen(pos, Input::ScreenSize());
}

void UIHandlebar::UpdateFromScreen(glm::vec2 pixels, glm::ivec2 screenSize) {
  // At least 1 pixel, so a zero screen size cannot cause a division by zero.
  const glm::vec2 size = glm::max(glm::vec2(screenSize), glm::vec2(1.f));
  const glm::vec2 uv = glm::clamp(pixels / size, glm::vec2(0.f), glm::vec2(1.f));
  const float w = std::max(widgetWidth, 1e-4f);
  thumbLocalX = std::clamp(uv.x - widgetCenter.x, -0.4f * w, 0.4f * w);
  if (thumb) thumb->transform.localPosition = {thumbLocalX, uv.y - widgetCenter.y, 0};
  if (InputController* input = InputController::Instance()) {
    // With a width of 0.2 the thumb may travel 0.08 either way, but steering is already full at
    // 0.05: 0.05 * 2 / 0.2 * 2 = 1.
    input->handlebarTilt = std::clamp(thumbLocalX * 2.f / w * 2.f, -1.f, 1.f);
  }
}
