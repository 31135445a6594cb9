// A runtime with the UI system, one canvas on a 1280×720 screen (1 pixel per UI unit), and
// helpers that feed touches and keys one frame at a time.
#pragma once

#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/render/Draw2D.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"

namespace uitest {

class UiFixture : public ::testing::Test {
 protected:
  static constexpr float kDt = 1.f / 60.f;

  void SetUp() override {
    engine::Input::Reset();
    engine::Draw2D::Clear();
    engine::Draw2D::SetScreenSize({1280, 720});
    engine::ui::Canvas::SetSafeAreaOverride(std::nullopt);
    rt.AddSystem(&system);
    canvas = engine::CreateObject("Canvas")->AddComponent<engine::ui::Canvas>();
  }
  void TearDown() override {
    rt.RemoveSystem(&system);
    engine::Draw2D::Clear();
    engine::Input::Reset();
  }

  template <typename T, typename... Args>
  T* Add(const char* name, engine::GameObject* parent = nullptr, Args&&... args) {
    engine::GameObject* obj = engine::CreateObject(name, parent ? parent : &canvas->Object());
    return obj->AddComponent<T>(std::forward<Args>(args)...);
  }

  // One frame; `feed` injects this frame's input. The draw list of the frame stays readable.
  void Frame(const std::function<void()>& feed = {}) {
    engine::Draw2D::Clear();
    engine::Input::BeginFrame(kDt);
    if (feed) feed();
    rt.Frame(kDt);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Canvas units (centre origin, y up) to screen pixels on this 1280×720 screen.
  static glm::vec2 Px(glm::vec2 ui) { return {ui.x + 640.f, 360.f - ui.y}; }
  void Down(int finger, glm::vec2 ui) {
    Frame([&] { engine::Input::InjectTouch(finger, Px(ui), true); });
  }
  void Up(int finger, glm::vec2 ui) {
    Frame([&] { engine::Input::InjectTouch(finger, Px(ui), false); });
  }
  void Tap(glm::vec2 ui) {
    Down(0, ui);
    Up(0, ui);
  }
  void Key(engine::Key key) {
    Frame([&] { engine::Input::InjectKey(key, true); });
    Frame([&] { engine::Input::InjectKey(key, false); });
  }

  engine::Runtime rt;
  engine::ui::UiSystem system;
  engine::ui::Canvas* canvas = nullptr;
};

}  // namespace uitest
