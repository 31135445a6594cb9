/*
 * Drives the interactive widgets: a push button, a switch that can act as a radio button, a
 * horizontal slider and a drop-down list. Pointer, key and code input change a small piece of
 * state and fire an event, and Draw paints from that state. Toggle, slider and list make
 * themselves available through Current() while their change event runs. The list is itself a
 * button: opening it builds a full-screen layer under the canvas with a ScrollView, a GridLayout
 * and one button per item, and a choice or a tap outside destroys that layer.
 */
#include "platform/ui/Controls.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Localization.h"
#include "platform/ui/UiSystem.h"

namespace engine::ui {
namespace {
Toggle* currentToggle = nullptr;
Slider* currentSlider = nullptr;
PopupList* currentPopup = nullptr;

glm::vec4 Darken(const glm::vec4& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// A rounded shadow under a rectangle, a little larger and lower.
void DropShadow(DrawContext& ctx, const ui::Rect& r, float spread, float drop, float alpha) {
  if (const SpriteDef* s = Sprites::Find("shadow")) {
    // The offset is uneven on purpose of the lowered look: with spread 2 and drop 2 the shadow
    // reaches 4 below the rectangle, 0 above it and 2 to each side.
    ctx.Sprite(*s, ui::Rect{r.min - glm::vec2(spread, spread + drop), r.max + glm::vec2(spread, spread - drop)},
               glm::vec4(0, 0, 0, alpha), 0.5f);
  }
}
}  // namespace

// ---------------------------------------------------------------- Button

Button::Button() {
  raycastTarget = true;
  SetSprite("pill");
  color = theme::kAccent;
  size = {220, theme::kButtonHeight};
}

Button::Button(std::string spriteName, glm::vec4 tint) : Button() {
  SetSprite(spriteName);
  color = tint;
}

// The route for submits and for code: it checks interactability itself and starts a 0.12 s flash,
// since no pointer is down to make the button look pressed. OnClick does neither.
void Button::Click() {
  if (!IsInteractable()) return;
  flash_ = 0.12f;
  onClick.Invoke();
}

void Button::OnPointerDown(const PointerEvent&) {
  // Presses are counted rather than flagged, so with two pointers down the first release does not
  // end the pressed state.
  ++pressCount_;
  onPress.Invoke();
}

void Button::OnPointerUp(const PointerEvent&, bool) {
  // OnDisable may have zeroed the count while a pointer was still down; the late release must not
  // take it below 0.
  if (pressCount_ > 0) --pressCount_;
  onRelease.Invoke();
}

void Button::OnClick(const PointerEvent&) { onClick.Invoke(); }

void Button::OnSubmit() { Click(); }

void Button::OnDisable() { pressCount_ = 0; }

float Button::VisualScale() const { return (IsPressed() || flash_ > 0) ? pressedScale : 1.f; }

void Button::Draw(DrawContext& ctx) {
  // The flash runs down here in unscaled time, so it also ends while game time stands still, but
  // only as long as the button is drawn.
  if (flash_ > 0) flash_ -= Time::UnscaledDeltaTime();
  const bool enabled = IsInteractable();
  // A disabled button takes the disabled colour but keeps its own alpha, so a faded button stays
  // faded.
  glm::vec4 tint = enabled ? color : glm::vec4(disabledColor.r, disabledColor.g, disabledColor.b, color.a);
  const bool down = IsPressed() || flash_ > 0;
  if (down) tint = Darken(tint, pressedDarken);
  ui::Rect face = Frame().rect;
  DrawShadow(ctx, face);
  if (raise > 0) {
    // The darker lip under the face; a pressed button sinks onto it.
    ui::Rect lip = face;
    lip.min.y -= raise;
    lip.max.y -= raise;
    // Drawn before the face, which covers all but its lower strip.
    DrawSprite(ctx, lip, Darken(tint, 0.62f));
    if (down) {
      // The face sinks by 60% of the lip's height: with raise 10 it drops 6 and 4 units of lip
      // stay visible. The lip itself does not move.
      face.min.y -= raise * 0.6f;
      face.max.y -= raise * 0.6f;
    }
  }
  DrawSprite(ctx, face, tint);
}

// ---------------------------------------------------------------- Toggle

Toggle::Toggle() {
  raycastTarget = true;
  size = {84, 44};
}

Toggle* Toggle::Current() { return currentToggle; }

void Toggle::SetOn(bool on, bool notify) {
  // An unchanged state fires nothing.
  if (on == on_) return;
  on_ = on;
  // Until the first draw the knob jumps to its end, so a switch set up in advance does not slide
  // when it appears.
  if (!shown_) knob_ = on ? 1.f : 0.f;
  if (on && group > 0 && gameObject()) {
    // Radio behaviour: the other toggles of the group under the same parent turn off.
    if (GameObject* parent = Object().Parent()) {
      for (GameObject* sibling : parent->Children()) {
        Toggle* t = sibling->GetComponent<Toggle>();
        // The others turn off, and fire their own events, before this toggle fires. Passing false
        // skips the group branch, so the calls do not spread further.
        if (t && t != this && t->group == group) t->SetOn(false, notify);
      }
    }
  }
  if (notify) {
    // A handler may change another toggle, which nests this block. Putting back the previous
    // pointer, not null, keeps Current() right for the rest of the outer handler.
    Toggle* previous = currentToggle;
    currentToggle = this;
    onChange.Invoke(on_);
    currentToggle = previous;
  }
}

void Toggle::OnClick(const PointerEvent&) {
  // Only taps and submits are held back here; SetOn(false) from code can still leave a group with
  // nothing chosen.
  if (group > 0 && on_) return;  // a radio button stays on until another is chosen
  SetOn(!on_);
}

void Toggle::OnSubmit() {
  if (IsInteractable()) OnClick(PointerEvent{});
}

void Toggle::Update() {
  const float target = on_ ? 1.f : 0.f;
  // The share of the way covered depends on the frame time, so the speed looks alike at any frame
  // rate: at 1/60 s it is 1 - e^-0.3, about 26%.
  const float k = 1.f - std::exp(-18.f * Time::UnscaledDeltaTime());
  knob_ += (target - knob_) * k;
  // The approach alone would only creep closer, so the last bit is snapped.
  if (std::abs(target - knob_) < 0.002f) knob_ = target;
}

void Toggle::Draw(DrawContext& ctx) {
  const ui::Rect r = Frame().rect;
  const bool enabled = IsInteractable();
  shown_ = true;
  const float k = knob_;
  if (style == ToggleStyle::Checkbox) {
    const float side = std::min(r.Size().x, r.Size().y);
    const glm::vec2 c = r.Center();
    const ui::Rect box{c - glm::vec2(side * 0.5f), c + glm::vec2(side * 0.5f)};
    if (const SpriteDef* s = Sprites::Find("panel_sm")) {
      ctx.Sprite(*s, box, enabled ? glm::mix(offColor, onColor, k) : theme::kDisabled, 1.f);
    }
    if (const SpriteDef* check = Sprites::Find("icon_check"); check && k > 0.01f) {
      // The tick grows out of the middle: at k = 0 the inset is half the side and nothing is left,
      // at k = 1 it is 0.12 of the side and the tick spans 76% of the box.
      const float inset = side * (0.5f - 0.38f * k);
      ctx.Rect(ui::Rect{box.min + glm::vec2(inset), box.max - glm::vec2(inset)}, glm::vec4(1, 1, 1, k), check->texture,
               check->uv);
    }
    return;
  }
  const SpriteDef* pill = Sprites::Find("pill");
  const SpriteDef* circle = Sprites::Find("circle");
  if (!pill || !circle) return;
  const glm::vec4 track = enabled ? glm::mix(offColor, onColor, k) : theme::kDisabled;
  ctx.Sprite(*pill, r, track, 1.f);
  if (const SpriteDef* edge = Sprites::Find("pill_outline")) ctx.Sprite(*edge, r, glm::vec4(1, 1, 1, 0.08f), 1.f);
  const float h = r.Size().y;
  const float d = h - 8;
  // The knob's centre runs between these two, keeping 4 units to the track's ends. For the default
  // 84 by 44 the diameter is 36 and the centre goes from 22 to 62.
  const float x0 = r.min.x + 4 + d * 0.5f, x1 = r.max.x - 4 - d * 0.5f;
  const glm::vec2 c(x0 + (x1 - x0) * k, r.Center().y);
  DropShadow(ctx, ui::Rect{c - glm::vec2(d * 0.5f), c + glm::vec2(d * 0.5f)}, 2, 2, 0.35f);
  ctx.Rect(ui::Rect{c - glm::vec2(d * 0.5f), c + glm::vec2(d * 0.5f)}, enabled ? theme::kText : theme::kTextMuted,
           circle->texture, circle->uv);
}

// ---------------------------------------------------------------- Slider

Slider::Slider() {
  raycastTarget = true;
  size = {320, 44};
}

Slider* Slider::Current() { return currentSlider; }

void Slider::SetValue(float v, bool notify) {
  // A NaN would pass through the clamp and then differ from every stored value, so non-finite
  // input is dropped.
  if (!std::isfinite(v)) return;
  v = std::clamp(v, 0.f, 1.f);
  if (numberOfSteps >= 2) {
    // Five steps mean four intervals: 0.3 becomes round(1.2) / 4 = 0.25.
    const float steps = static_cast<float>(numberOfSteps - 1);
    v = std::round(v * steps) / steps;
  }
  // Compared after snapping, so dragging within one step fires no event.
  if (v == value_) return;
  value_ = v;
  if (notify) {
    Slider* previous = currentSlider;
    currentSlider = this;
    onChange.Invoke(value_);
    currentSlider = previous;
  }
}

void Slider::SetFromLocal(float x) {
  const ui::Rect r = LocalRect();
  // Must match the thumb size in Draw, or the thumb would not sit under the pointer. At 320 by 44
  // the radius is 18 and the span 284, so x = 160 from the left edge gives 142 / 284 = 0.5.
  const float radius = std::min(r.Size().y, 36.f) * 0.5f;
  // At least 1, so a slider no wider than its thumb does not divide by 0.
  const float span = std::max(1.f, r.Size().x - radius * 2);
  SetValue((x - (r.min.x + radius)) / span);
}

void Slider::OnPointerDown(const PointerEvent& e) { SetFromLocal(e.local.x); }
void Slider::OnDrag(const PointerEvent& e) { SetFromLocal(e.local.x); }

bool Slider::OnNavigate(glm::ivec2 dir) {
  if (dir.x == 0) return false;
  // A stepped slider moves by a whole interval; a smaller move could be rounded back to where it
  // was.
  const float step = numberOfSteps >= 2 ? 1.f / static_cast<float>(numberOfSteps - 1) : keyStep;
  SetValue(value_ + step * static_cast<float>(dir.x));
  return true;
}

void Slider::Draw(DrawContext& ctx) {
  const ui::Rect r = Frame().rect;
  const SpriteDef* pill = Sprites::Find("pill");
  const SpriteDef* circle = Sprites::Find("circle");
  if (!pill || !circle) return;
  const bool enabled = IsInteractable();
  const float thumb = std::min(r.Size().y, 36.f);
  const float radius = thumb * 0.5f;
  const float trackH = std::max(6.f, thumb * 0.36f);
  const float cy = r.Center().y;
  const ui::Rect track{{r.min.x + radius * 0.5f, cy - trackH * 0.5f}, {r.max.x - radius * 0.5f, cy + trackH * 0.5f}};
  ctx.Sprite(*pill, track, trackColor, 1.f);
  const float x = r.min.x + radius + (r.Size().x - thumb) * value_;
  ui::Rect fill = track;
  // The filled part is never shorter than it is high, which leaves room for its round ends at
  // value 0.
  fill.max.x = std::max(fill.min.x + trackH, x);
  ctx.Sprite(*pill, fill, enabled ? fillColor : theme::kDisabled, 1.f);
  // Marks are left out above 12 steps, where they would crowd the track.
  if (numberOfSteps >= 2 && numberOfSteps <= 12) {
    for (int i = 0; i < numberOfSteps; ++i) {
      const float tx = r.min.x + radius + (r.Size().x - thumb) * static_cast<float>(i) / static_cast<float>(numberOfSteps - 1);
      ctx.Rect(ui::Rect{{tx - 1.5f, cy - trackH}, {tx + 1.5f, cy + trackH}}, glm::vec4(1, 1, 1, 0.25f));
    }
  }
  const ui::Rect knob{{x - radius, cy - radius}, {x + radius, cy + radius}};
  DropShadow(ctx, knob, 3, 3, 0.4f);
  ctx.Rect(knob, enabled ? thumbColor : theme::kTextMuted, circle->texture, circle->uv);
  const float dot = radius * 0.42f;
  ctx.Rect(ui::Rect{{x - dot, cy - dot}, {x + dot, cy + dot}}, enabled ? fillColor : theme::kDisabled, circle->texture,
           circle->uv);
}

// ---------------------------------------------------------------- PopupList

namespace {

// The full-screen layer behind an open list: a tap on it (or Back) closes the list.
class PopupBlocker : public Button {
 public:
  explicit PopupBlocker(PopupList* owner) : owner_(owner) {
    SetSprite("white");
    color = glm::vec4(0, 0, 0, 0.35f);
    // Factors of 1 switch off the press effects, so the dimmed background does not flicker when
    // tapped.
    pressedDarken = 1;
    pressedScale = 1;
    isBackButton = true;
    safeArea = SafeAreaMode::Ignore;
  }
  bool Selectable() const override { return false; }
  // Closes without firing onClick, so a tap does not also run the handler added in Awake.
  void OnClick(const PointerEvent&) override { Close(); }
  void OnSubmit() override { Close(); }
  void Close() {
    if (PopupList* p = owner_.Get()) p->Close();
  }
  void Draw(DrawContext& ctx) override { ctx.Rect(Frame().rect, color, Sprites::White().texture, Sprites::White().uv); }
  // Back arrives as a click.
  void Awake() override { onClick.Add([this] { Close(); }); }

 private:
  Ref<PopupList> owner_;
};

}  // namespace

PopupList::PopupList() {
  SetSprite("pill");
  color = theme::kPanelRaised;
  raise = 0;
  pressedDarken = 0.85f;
  pressedScale = 0.98f;
  size = {260, 52};
}

PopupList* PopupList::Current() { return currentPopup; }

// Gives the first match when texts repeat, and -1 when the value is not among the items, which
// SetValue allows.
int PopupList::Index() const {
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i] == value_) return static_cast<int>(i);
  }
  return -1;
}

void PopupList::Awake() {
  GameObject* obj = CreateObject("Caption", &Object());
  Label* caption = obj->AddComponent<Label>();
  // The 44 units on the right keep the text clear of the caret, which Draw centres 24 from that
  // edge at up to 28 wide.
  caption->SetStretch({20, 0, 44, 0});
  caption->align = HAlign::Left;
  caption->overflow = TextOverflow::Shrink;
  caption->fontSize = theme::kBodySize;
  caption_ = Ref<Label>(caption);
}

void PopupList::Fire() {
  PopupList* previous = currentPopup;
  currentPopup = this;
  onChange.Invoke();
  currentPopup = previous;
}

void PopupList::SetValue(std::string_view value) {
  if (value == value_) return;
  value_ = std::string(value);
  Fire();
}

void PopupList::Start() {
  started_ = true;
  // A value set before Start is kept; only an empty one falls back to the first item.
  if (value_.empty() && !items.empty()) value_ = items.front();
  Fire();  // the set-up change the settings screens guard against
}

void PopupList::OnDisable() {
  Button::OnDisable();
  // The open layer hangs under the canvas, not under this object, so it has to be closed
  // explicitly.
  Close();
}

void PopupList::OnClick(const PointerEvent&) {
  if (IsOpen()) {
    Close();
  } else {
    Open();
  }
}

void PopupList::OnSubmit() {
  if (IsInteractable()) OnClick(PointerEvent{});
}

void PopupList::Choose(int index) {
  // An index out of range only closes the list. Otherwise the change event runs first, while the
  // layer has not yet been closed, and choosing the current value again fires nothing.
  if (index >= 0 && static_cast<size_t>(index) < items.size()) SetValue(items[static_cast<size_t>(index)]);
  Close();
}

void PopupList::Close() {
  if (Widget* o = overlay_.Get()) Destroy(&o->Object());
  overlay_.Reset();
}

void PopupList::Open() {
  Canvas* canvas = GetCanvas();
  if (!canvas || items.empty() || IsOpen()) return;
  GameObject* layer = CreateObject("PopupOverlay", &canvas->Object());
  auto* blocker = layer->AddComponent<PopupBlocker>(this);
  blocker->SetStretch();
  blocker->depth = 1 << 20;
  overlay_ = Ref<Widget>(blocker);

  // The list opens below the button, or above it when there is no room below.
  const int shown = std::min(static_cast<int>(items.size()), std::max(1, maxVisibleItems));
  const float pad = 8;
  const glm::vec2 own = ResolvedSize();
  const float width = std::max(own.x, 200.f);
  const float height = static_cast<float>(shown) * itemHeight + pad * 2;
  const glm::vec2 center = CanvasCenter();
  const ui::Rect safe = canvas->SafeRect();
  float y = center.y - own.y * 0.5f - 6 - height * 0.5f;
  // With the button at y = 0 and 52 high, a list of 316 is centred at -26 - 6 - 158 = -190 and
  // ends at -348. If the safe area stops at -300, it goes to +190 instead.
  if (y - height * 0.5f < safe.min.y) y = center.y + own.y * 0.5f + 6 + height * 0.5f;
  // The inner max keeps the upper limit from falling below the lower one, which clamp requires,
  // when the list is taller than the safe area; its bottom edge then stays inside.
  y = std::clamp(y, safe.min.y + height * 0.5f, std::max(safe.min.y + height * 0.5f, safe.max.y - height * 0.5f));
  const float x = std::clamp(center.x, safe.min.x + width * 0.5f, std::max(safe.min.x + width * 0.5f, safe.max.x - width * 0.5f));

  GameObject* panelObj = CreateObject("Panel", layer);
  auto* panel = panelObj->AddComponent<Sprite>("panel", theme::kPanelRaised);
  panel->size = {width, height};
  panel->SetPosition({x, y});
  panel->raycastTarget = true;  // taps between items do not close the list
  panel->shadow = 16;

  GameObject* viewObj = CreateObject("Items", panelObj);
  auto* view = viewObj->AddComponent<ScrollView>();
  view->horizontal = false;
  view->vertical = true;
  view->SetStretch({pad, pad, pad, pad});
  GameObject* contentObj = CreateObject("Content", viewObj);
  auto* grid = contentObj->AddComponent<GridLayout>();
  grid->anchorMin = grid->anchorMax = {0.5f, 1};
  // Hung from the top, so the list starts at its first item and any spare room falls below the
  // last.
  grid->pivot = {0.5f, 1};
  grid->cellSize = {width - pad * 2, itemHeight};
  grid->spacing = {0, 0};
  grid->constraint = GridConstraint::FixedColumns;
  grid->count = 1;
  grid->fitContent = true;
  // Set by hand although fitContent is on, because the scroll position below is worked out before
  // the grid has had its first layout.
  grid->size = {width - pad * 2, static_cast<float>(items.size()) * itemHeight};
  view->SetContent(grid);

  const int current = Index();
  Button* focusItem = nullptr;
  for (size_t i = 0; i < items.size(); ++i) {
    GameObject* itemObj = CreateObject("Item", contentObj);
    auto* item = itemObj->AddComponent<Button>("panel_sm", static_cast<int>(i) == current ? theme::kSecondary
                                                                                           : glm::vec4(1, 1, 1, 0.04f));
    item->pressedScale = 1;
    item->pressedDarken = 0.85f;
    const int index = static_cast<int>(i);
    // The index is captured by value, as each button must remember its own place.
    item->onClick.Add([this, index] { Choose(index); });
    GameObject* textObj = CreateObject("Text", itemObj);
    auto* text = textObj->AddComponent<Label>();
    text->SetStretch({16, 0, 16, 0});
    text->align = HAlign::Left;
    text->overflow = TextOverflow::Shrink;
    // Only the shown text is translated; Choose stores the untranslated item, so the value does
    // not depend on the language.
    text->SetText(localizeItems ? Localization::Get(items[i]) : items[i]);
    // The first item serves as a fallback and is replaced once the chosen one comes up.
    if (static_cast<int>(i) == current || !focusItem) focusItem = item;
  }
  if (current >= 0 && static_cast<int>(items.size()) > shown) {
    // Scroll the chosen item to the middle (the grid places its cells only at the next layout).
    const float total = static_cast<float>(items.size()) * itemHeight;
    const float viewH = static_cast<float>(shown) * itemHeight;
    // Height of the chosen item's centre above the content's bottom, as items run downwards. With
    // 10 items, 6 shown and index 4 it is 5.5 items, so the position is (5.5 - 3) / (10 - 6) =
    // 0.625.
    const float fromBottom = (static_cast<float>(items.size() - static_cast<size_t>(current)) - 0.5f) * itemHeight;
    view->SetVerticalNormalizedPosition(std::clamp((fromBottom - viewH * 0.5f) / (total - viewH), 0.f, 1.f));
  }
  // Focus moves into the list only when it is already being shown, so opening by touch does not
  // bring up a focus mark.
  if (UiSystem* ui = UiSystem::Current(); ui && ui->FocusVisible() && focusItem) ui->SetFocus(focusItem);
}

void PopupList::Draw(DrawContext& ctx) {
  if (Label* caption = caption_.Get()) {
    // Refreshed on every draw, so a new value or language shows without any notification.
    caption->SetText(localizeItems ? Localization::GetView(value_) : std::string_view(value_));
  }
  Button::Draw(ctx);
  const ui::Rect r = Frame().rect;
  if (const SpriteDef* edge = Sprites::Find("pill_outline")) ctx.Sprite(*edge, r, glm::vec4(1, 1, 1, 0.10f), 1.f);
  if (const SpriteDef* caret = Sprites::Find("icon_caret_down")) {
    const float s = std::min(28.f, r.Size().y * 0.6f);
    const glm::vec2 c(r.max.x - 24, r.Center().y);
    ctx.Rect(ui::Rect{c - glm::vec2(s * 0.5f), c + glm::vec2(s * 0.5f)}, theme::kTextMuted, caret->texture, caret->uv);
  }
}

}  // namespace engine::ui
