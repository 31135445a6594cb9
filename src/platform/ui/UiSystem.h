// The UI system: once per frame, after LateUpdate (the runtime's Render phase), it lays out every
// canvas, routes touches and keyboard/gamepad navigation to the widgets, and fills the 2D draw list.
//
// Touches: the topmost widget under a finger that takes touches gets the press; it keeps that
// finger (drags and the release go to it) until the finger lifts, wherever it moves. A press
// goes to the nearest widget up the tree that wants presses, a drag to the nearest that wants
// drags; when those differ (a button inside a scroll view) the drag takes over after a few
// pixels and the press is cancelled. Every finger is routed on its own, so two thumbs can hold
// two buttons. The mouse is finger 0.
//
// Navigation: the arrows, the d-pad and the left stick ("UiUp" … "UiRight") move a visible focus
// between the selectable widgets that a touch could reach at their centre; "Submit" (Enter, A)
// presses the focused one; "Cancel" (Escape, B, Back) clicks the topmost back button, or calls the
// back handler. A touch hides the focus again.
//
// Install it with Runtime::AddSystem before the renderer, so its quads are drawn in the same frame.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/runtime/Component.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/Widget.h"

namespace engine::ui {

class Canvas;

class UiSystem : public engine::System {
 public:
  UiSystem();
  ~UiSystem() override;
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  // The system most recently created and still alive (the one the app installed).
  static UiSystem* Current();

  void Render() override;
  void OnObjectGone(GameObject& obj) override;
  // The same three steps, for tools that drive them by hand.
  void Layout();
  void RouteInput();
  void Draw();

  // The topmost touchable widget under a screen point (pixels), or null. Usable at any time:
  // the layout is redone first when objects went away since the last one.
  Widget* HitTest(glm::vec2 pixels);
  // True while the point is over a widget that blocks touches (the game ignores such touches).
  bool IsOverUi(glm::vec2 pixels) { return HitTest(pixels) != nullptr; }
  // The widget holding a finger's press, or null.
  Widget* PressedBy(int fingerId) const;

  // Navigation.
  Widget* Focused() const { return focus_.Get(); }
  void SetFocus(Widget* widget);  // shows the focus ring
  bool FocusVisible() const { return navigating_; }
  void SetNavigationEnabled(bool enabled) { navigationEnabled_ = enabled; }  // off while riding
  void SetBackHandler(std::function<void()> onBack) { backHandler_ = std::move(onBack); }
  void Back();

  struct Stats {
    int widgets = 0;  // laid out last frame
    int quads = 0;    // added to the draw list last frame
  };
  const Stats& LastStats() const { return stats_; }

 private:
  struct Node {
    GameObject* object = nullptr;
    Widget* widget = nullptr;  // null for a plain group
    int parent = -1;
    int canvas = 0;
    ui::Rect rect;              // own space
    Affine2 toCanvas;
    Affine2 toScreen;
    float alpha = 1;
    glm::vec4 clip{0};          // pixels
    bool interactable = true;
    bool blocks = true;
  };
  struct Capture {
    int fingerId = -1;
    Ref<Widget> press;
    Ref<Widget> drag;
    glm::vec2 start{0}, last{0};
    bool dragging = false;
    bool pressCanceled = false;
    bool seen = false;
  };

  void Visit(GameObject* obj, int parent, int canvasIndex, const ui::Rect& parentRect);
  int HitNode(glm::vec2 pixels) const;
  bool Reaches(const Widget* target, glm::vec2 pixels) const;  // a touch there would land on it
  PointerEvent MakeEvent(const Capture& c, glm::vec2 pixels, glm::vec2 prevPixels, const Widget* to) const;
  void BeginTouch(int fingerId, glm::vec2 pixels);
  void MoveTouch(Capture& c, glm::vec2 pixels);
  void EndTouch(Capture& c, glm::vec2 pixels, bool canceled);
  void Navigate();
  void MoveFocus(glm::ivec2 dir);
  void CollectSelectables();
  void DrawFocus();
  const Node* NodeOf(const Widget* w) const;

  std::vector<Canvas*> canvases_;
  std::vector<Node> nodes_;
  std::vector<GameObject*> scratch_;  // children being visited, sorted by depth
  std::vector<Widget*> selectables_;
  std::array<Capture, 10> captures_{};
  Ref<Widget> focus_;
  bool navigating_ = false;
  bool stale_ = false;  // an object laid out last time was destroyed or deactivated since
  bool navigationEnabled_ = true;
  std::function<void()> backHandler_;
  uint64_t frame_ = 0;
  float focusPulse_ = 0;
  Stats stats_;
};

}  // namespace engine::ui
