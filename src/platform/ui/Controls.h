// The interactive widgets: button, toggle, slider and popup list. Each has an interactable flag
// (alpha groups above can also switch it off), fires its events on the main thread while the UI
// system routes input, and can be driven from the keyboard or a gamepad once focused.
//
// The settings screens read the widget that fired: Toggle::Current(), Slider::Current() and
// PopupList::Current() are set while a change event runs.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/Label.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Theme.h"

namespace engine::ui {

// A pressable sprite. Pressed, it darkens and shrinks a little; not interactable, it greys out.
class Button : public Sprite {
 public:
  Button();
  explicit Button(std::string spriteName, glm::vec4 tint = theme::kAccent);

  bool interactable = true;
  bool isBackButton = false;      // Escape / B clicks it when it is the topmost one
  float pressedDarken = 0.8f;     // colour × this while held
  float pressedScale = 0.95f;
  float raise = 0;                // UI units of darker "edge" under the face (a tactile look)
  glm::vec4 disabledColor = theme::kDisabled;

  Event<> onClick;
  Event<> onPress;
  Event<> onRelease;

  bool IsPressed() const { return pressCount_ > 0; }
  // Fires onClick as if tapped (keyboard Submit uses this), when interactable.
  void Click();

  bool InteractableSelf() const override { return interactable; }
  bool WantsPress() const override { return true; }
  bool Selectable() const override { return true; }
  void OnPointerDown(const PointerEvent&) override;
  void OnPointerUp(const PointerEvent&, bool canceled) override;
  void OnClick(const PointerEvent&) override;
  void OnSubmit() override;
  void OnDisable() override;
  float VisualScale() const override;
  void Draw(DrawContext& ctx) override;

 private:
  int pressCount_ = 0;
  float flash_ = 0;  // a short pressed look after a keyboard click, seconds
};

enum class ToggleStyle : uint8_t { Switch, Checkbox };

// An on/off switch (or a check box). Toggles sharing a group number > 0 act as radio buttons.
class Toggle : public Widget {
 public:
  Toggle();

  bool interactable = true;
  ToggleStyle style = ToggleStyle::Switch;
  int group = 0;
  glm::vec4 onColor = theme::kSuccess;
  glm::vec4 offColor = theme::kTrack;

  Event<bool> onChange;

  bool IsOn() const { return on_; }
  // Sets the state; fires onChange (with Current() set) when it changes and notify is true.
  void SetOn(bool on, bool notify = true);
  static Toggle* Current();

  bool InteractableSelf() const override { return interactable; }
  bool WantsPress() const override { return true; }
  bool Selectable() const override { return true; }
  void OnClick(const PointerEvent&) override;
  void OnSubmit() override;
  void Update() override;
  void Draw(DrawContext& ctx) override;

 private:
  bool on_ = false;
  bool shown_ = false;  // until first drawn, the knob jumps to the state instead of sliding
  float knob_ = 0;      // 0…1, eases towards the state
};

// A horizontal slider: value 0…1, optionally in steps; drag anywhere on it.
class Slider : public Widget {
 public:
  Slider();

  bool interactable = true;
  int numberOfSteps = 0;  // 0: continuous; n ≥ 2: n evenly spaced values
  float keyStep = 0.1f;   // left/right on a focused slider
  glm::vec4 fillColor = theme::kAccent;
  glm::vec4 trackColor = theme::kTrack;
  glm::vec4 thumbColor = theme::kText;

  Event<float> onChange;

  float Value() const { return value_; }
  void SetValue(float v, bool notify = true);
  static Slider* Current();

  bool InteractableSelf() const override { return interactable; }
  bool WantsPress() const override { return true; }
  bool WantsDrag() const override { return true; }
  bool Selectable() const override { return true; }
  void OnPointerDown(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  bool OnNavigate(glm::ivec2 dir) override;
  void Draw(DrawContext& ctx) override;

 private:
  void SetFromLocal(float x);
  float value_ = 0;
};

// A button that opens a list of text items and shows the chosen one. The value is the item's
// text; with localizeItems the list shows each item's localised text while the value stays the
// item itself ("High", "Medium", …). As the settings screens expect, the change event also fires
// once when the list starts (with the value it was set up with), so handlers guard against it.
class PopupList : public Button {
 public:
  PopupList();

  std::vector<std::string> items;
  bool localizeItems = false;
  float itemHeight = 52;   // UI units
  int maxVisibleItems = 6;

  Event<> onChange;

  const std::string& Value() const { return value_; }
  int Index() const;
  // Selects an item by text (an unknown text is kept, and shown as it is) and fires onChange
  // when the value changes.
  void SetValue(std::string_view value);
  static PopupList* Current();

  bool IsOpen() const { return static_cast<bool>(overlay_); }
  void Open();
  void Close();

  void Awake() override;
  void Start() override;
  void OnDisable() override;
  void OnClick(const PointerEvent&) override;
  void OnSubmit() override;
  void Draw(DrawContext& ctx) override;

 private:
  void Choose(int index);
  void Fire();

  std::string value_;
  bool started_ = false;
  Ref<Widget> overlay_;
  Ref<Label> caption_;
};

}  // namespace engine::ui
