// The base of every UI element: a rectangle placed on its parent's rectangle by anchors, a
// pivot and the object's transform (localPosition.xy is the anchored position, localScale.xy and
// the rotation apply about the pivot), a depth among its siblings, and a transparency that
// multiplies down the hierarchy. UI units: the canvas is 720 units high (Canvas.h); x grows to
// the right and y upwards; anchors and pivots run from (0,0) at the bottom-left to (1,1) at the
// top-right of a rectangle.
//
// Widgets are components; the UI system (UiSystem.h) lays them out, routes touches to them and
// draws them each frame. Objects without a widget under a canvas act as plain groups: their
// transform moves their children and their children anchor to the rectangle around them.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/render/Draw2D.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Tween.h"

namespace engine::ui {

class Canvas;
struct SpriteDef;

// A 2D affine map: p' = c0·p.x + c1·p.y + t.
struct Affine2 {
  glm::vec2 c0{1, 0}, c1{0, 1}, t{0, 0};
  glm::vec2 Apply(glm::vec2 p) const { return c0 * p.x + c1 * p.y + t; }
  glm::vec2 ApplyVector(glm::vec2 v) const { return c0 * v.x + c1 * v.y; }
  Affine2 operator*(const Affine2& o) const {
    return Affine2{ApplyVector(o.c0), ApplyVector(o.c1), Apply(o.t)};
  }
  Affine2 Inverse() const;
};

struct Rect {
  glm::vec2 min{0}, max{0};
  glm::vec2 Size() const { return max - min; }
  glm::vec2 Center() const { return (min + max) * 0.5f; }
  bool Contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

enum class Anchor : uint8_t { Center, Left, Right, Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };

// Whether the rectangle a child of the canvas anchors to leaves out the notch and rounded corners.
// Auto: yes for point anchors (buttons in corners), no for stretched ones (backgrounds).
enum class SafeAreaMode : uint8_t { Auto, Use, Ignore };

struct PointerEvent {
  int fingerId = 0;
  glm::vec2 screen{0};    // pixels, origin top-left
  glm::vec2 position{0};  // canvas units
  glm::vec2 delta{0};     // canvas units moved since the previous event
  glm::vec2 local{0};     // in the receiving widget's own space
};

// Handlers for a widget event; safe to add or clear handlers while it fires.
template <typename... Args>
class Event {
 public:
  void Add(std::function<void(Args...)> fn) { handlers_.push_back(std::move(fn)); }
  void Clear() { handlers_.clear(); }
  bool Empty() const { return handlers_.empty(); }
  void Invoke(Args... args) {
    const size_t n = handlers_.size();
    for (size_t i = 0; i < n && i < handlers_.size(); ++i) {
      if (handlers_[i]) handlers_[i](args...);
    }
  }

 private:
  std::vector<std::function<void(Args...)>> handlers_;
};

class DrawContext;

class Widget : public Component, public IAlphaTarget {
 public:
  Widget();
  ~Widget() override;

  glm::vec2 anchorMin{0.5f}, anchorMax{0.5f};
  glm::vec2 pivot{0.5f};
  glm::vec2 size{100, 100};  // UI units; with stretched anchors it is added to the anchored span
  int depth = 0;             // draw order among siblings, higher on top
  float alpha = 1;
  bool raycastTarget = false;  // takes touches (controls switch it on)
  SafeAreaMode safeArea = SafeAreaMode::Auto;
  bool clipChildren = false;   // clip descendants to this rectangle shrunk by clipInsets
  glm::vec4 clipInsets{0};     // left, bottom, right, top, UI units

  // --- placement helpers
  void SetAnchor(Anchor anchor);  // point anchor and matching pivot
  void SetStretch(const glm::vec4& insetsLBRT = glm::vec4(0));  // fill the parent, inset by UI units
  glm::vec2 Position() const;
  void SetPosition(glm::vec2 anchoredPosition);
  void SetSize(glm::vec2 s) { size = s; }
  void SetScale(float s);

  // --- geometry, resolved against the parent (valid at any time, not only after a frame)
  glm::vec2 ResolvedSize() const;
  Rect LocalRect() const;  // own space, the pivot at the origin
  Affine2 LocalToCanvas() const;
  glm::vec2 CanvasCenter() const;  // the rectangle's centre in canvas units
  Canvas* GetCanvas() const;
  Widget* ParentWidget() const;  // the nearest widget above, skipping plain groups

  // Placement on a parent rectangle (parent's own space): the resolved size and where the pivot lands.
  static void PlaceIn(const Widget& w, const ui::Rect& parentRect, glm::vec2& outSize, glm::vec2& outOrigin);
  // The rectangle a child of `parent` anchors to, in the parent's own space (safe area applied for
  // children of a canvas); `child` may be null for a plain group.
  static ui::Rect ChildRect(const GameObject& parent, const Widget* child);
  // Whether a child of a canvas anchors to the safe rectangle (see SafeAreaMode); null: a plain group.
  static bool UsesSafeArea(const Widget* w);
  // The map from an object's own space to its parent's, with the pivot at `origin`.
  static Affine2 LocalMap(const GameObject& obj, glm::vec2 origin);

  // --- transparency
  float GetAlpha() const override { return alpha; }
  void SetAlpha(float a) override { alpha = a; }
  // The alpha this widget is drawn with last frame (own × ancestors').
  float WorldAlpha() const { return worldAlpha_; }

  // --- input (the UI system calls these)
  virtual bool WantsPress() const { return false; }
  virtual bool WantsDrag() const { return false; }
  // False when this widget or an alpha group above it is not interactable.
  bool IsInteractable() const;
  virtual bool InteractableSelf() const { return true; }
  // Alpha groups override these for their descendants (and themselves).
  virtual bool GroupInteractable() const { return true; }
  virtual bool GroupBlocksTouches() const { return true; }
  virtual bool HitTest(glm::vec2 local) const { return LocalRect().Contains(local); }
  virtual void OnPointerDown(const PointerEvent&) {}
  virtual void OnPointerUp(const PointerEvent&, bool /*canceled*/) {}
  virtual void OnClick(const PointerEvent&) {}
  virtual void OnDragBegin(const PointerEvent&) {}
  virtual void OnDrag(const PointerEvent&) {}
  virtual void OnDragEnd(const PointerEvent&) {}
  // Keyboard and gamepad: selectable widgets take the focus; Submit presses them; a widget may
  // use a direction itself (a slider steps) by returning true.
  virtual bool Selectable() const { return false; }
  virtual void OnSubmit() {}
  virtual bool OnNavigate(glm::ivec2 /*direction*/) { return false; }

  // --- drawing and per-frame layout (the UI system calls these)
  virtual void Draw(DrawContext&) {}
  // Runs before the widget is placed (a label that sizes itself to its text does it here).
  virtual void PreLayout() {}
  // Runs before the widget and its children are placed (grids position the cells here).
  virtual void LayoutChildren() {}
  // An extra scale of the widget and its children that is not part of its transform (a pressed
  // button shrinks a little without disturbing tweens of its scale).
  virtual float VisualScale() const { return 1.f; }

  // Set by the UI system each frame.
  struct FrameState {
    ui::Rect rect;          // own rectangle, as laid out this frame
    Affine2 toScreen;       // own space to pixels
    glm::vec4 clip{0};      // pixels (x, y, w, h); w <= 0: none
    bool interactable = true;
    bool blocks = true;
    uint64_t frame = 0;
  };
  const FrameState& Frame() const { return frameState_; }
  FrameState& MutableFrame() { return frameState_; }
  void SetWorldAlpha(float a) { worldAlpha_ = a; }

 private:
  FrameState frameState_;
  float worldAlpha_ = 1;
};

// What a widget draws with: quads in its own space, mapped to pixels, with its alpha and clip.
class DrawContext {
 public:
  DrawContext(const Affine2& toScreen, float alpha, const glm::vec4& clip, float canvasScale)
      : toScreen_(toScreen), alpha_(alpha), clip_(clip), canvasScale_(canvasScale) {}

  float Alpha() const { return alpha_; }
  float CanvasScale() const { return canvasScale_; }  // pixels per UI unit
  const Affine2& ToScreen() const { return toScreen_; }
  const glm::vec4& Clip() const { return clip_; }

  // An axis-aligned rectangle of own space; uv = (u0, v0, u1, v1) with v0 the image's top row.
  void Rect(const ui::Rect& r, const glm::vec4& color, TextureId texture = 0, const glm::vec4& uv = {0, 0, 1, 1});
  // Any four corners of own space, in the order top-left, top-right, bottom-right, bottom-left.
  void Quad(const glm::vec2 (&corners)[4], const glm::vec4& color, TextureId texture = 0,
            const glm::vec4& uv = {0, 0, 1, 1});
  // A quad already in pixels (text), still clipped.
  void ScreenQuad(const glm::vec2 (&pixelCorners)[4], const glm::vec4& color, TextureId texture, const glm::vec4& uv);
  // A sprite stretched over a rectangle, its borders kept at `borderScale` × their size (9-slice).
  void Sprite(const SpriteDef& sprite, const ui::Rect& r, const glm::vec4& color, float borderScale = 1.f);

 private:
  Affine2 toScreen_;
  float alpha_;
  glm::vec4 clip_;
  float canvasScale_;
};

}  // namespace engine::ui
