// Widgets that hold others: a scroll view, a grid layout, an alpha group and a rect mask.
#pragma once

#include <glm/vec2.hpp>

#include "platform/runtime/Runtime.h"
#include "platform/ui/Widget.h"

namespace engine::ui {

// A clipped viewport over a larger content widget that the player drags. Released, the content
// keeps its momentum and slows down; dragged past an edge it stretches and springs back. The
// normalized position runs 0…1 per axis (x: content's left edge at the viewport's left … right
// edge at the right; y: bottom … top). The content is the first child widget unless set.
// Its position is its transform's local position, so position tweens of the content work too.
class ScrollView : public Widget {
 public:
  ScrollView();

  bool horizontal = true;
  bool vertical = false;
  bool elastic = true;          // past an edge: stretch and spring back (else clamp)
  float elasticity = 0.1f;      // seconds the spring-back takes, roughly
  bool inertia = true;
  float decelerationRate = 0.135f;  // fraction of the speed left after one second
  glm::vec2 contentPadding{0};  // UI units of room kept around the content at both ends

  void SetContent(Widget* content);
  Widget* Content() const;

  glm::vec2 NormalizedPosition() const;
  void SetNormalizedPosition(glm::vec2 normalized);  // at once; stops motion
  float HorizontalNormalizedPosition() const { return NormalizedPosition().x; }
  float VerticalNormalizedPosition() const { return NormalizedPosition().y; }
  void SetHorizontalNormalizedPosition(float x);
  void SetVerticalNormalizedPosition(float y);

  // Eases towards a normalized position: each frame the gap shrinks by 1 − e^(−strength·dt)
  // (unscaled time); a drag cancels it.
  void SpringTo(glm::vec2 normalized, float strength);
  // The normalized position that centres a point of the content (content space, measured from
  // the content's bottom-left corner), clamped to 0…1; an axis whose content fits in the
  // viewport keeps its current value.
  glm::vec2 FocusedNormalizedPosition(glm::vec2 focusFromContentCorner) const;
  // The same for a widget inside the content: its centre.
  glm::vec2 FocusedNormalizedPositionOf(const Widget& item) const;
  void SpringToItem(const Widget& item, float strength = 6.f);
  void CenterOn(const Widget& item);  // at once

  glm::vec2 Velocity() const { return velocity_; }
  bool IsDragging() const { return dragging_; }
  bool IsSpringing() const { return springing_; }
  void StopMovement();

  bool WantsDrag() const override { return true; }
  void OnDragBegin(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  void OnDragEnd(const PointerEvent& e) override;
  void Update() override;
  // Steps the motion by dt seconds (Update does this with the unscaled frame time).
  void Step(float dt);

 private:
  struct Bounds {
    ui::Rect view;     // viewport, own space
    ui::Rect content;  // content rectangle in the viewport's space
  };
  Bounds ComputeBounds() const;
  glm::vec2 Overshoot(const Bounds& b, glm::vec2 delta) const;  // how far the content is past an edge
  void MoveContent(glm::vec2 delta);

  Ref<Widget> content_;
  bool dragging_ = false;
  bool springing_ = false;
  glm::vec2 springTarget_{0};
  float springStrength_ = 6;
  glm::vec2 velocity_{0};       // UI units per second
  glm::vec2 dragStartContent_{0};
  glm::vec2 dragStartPointer_{0};
  glm::vec2 lastContent_{0};
  float dragTime_ = 0;
};

enum class GridCorner : uint8_t { TopLeft, TopRight, BottomLeft, BottomRight };
enum class GridConstraint : uint8_t {
  Flexible,      // rows of as many cells as fit the width
  FixedColumns,  // rows of `count` cells
  FixedRows,     // columns of `count` cells, filled column by column (a horizontal strip: count 1)
};

// Places its active child widgets in a grid of equal cells when children come, go or change
// activity, or when Reposition is called. With fitContent it sizes itself to the cells (the
// content of a scroll view).
class GridLayout : public Widget {
 public:
  GridLayout();

  glm::vec2 cellSize{100, 100};
  glm::vec2 spacing{8, 8};
  glm::vec4 padding{0};  // left, bottom, right, top
  GridConstraint constraint = GridConstraint::Flexible;
  int count = 2;
  GridCorner startCorner = GridCorner::TopLeft;
  bool controlChildSize = true;
  bool fitContent = false;

  void Reposition() { dirty_ = true; }
  void LayoutChildren() override;
  // The size the cells need, UI units.
  glm::vec2 ContentSize() const;

 private:
  int CellCount() const;
  size_t signature_ = 0;
  bool dirty_ = true;
};

// Fades a whole branch and decides whether it reacts to touches: not interactable, its controls
// ignore presses; not blocking, touches pass through it to what lies beneath.
class AlphaGroup : public Widget {
 public:
  AlphaGroup() {
    anchorMin = {0, 0};  // fills its parent unless placed otherwise
    anchorMax = {1, 1};
    size = {0, 0};
  }
  bool interactable = true;
  bool blocksTouches = true;
  bool GroupInteractable() const override { return interactable; }
  bool GroupBlocksTouches() const override { return blocksTouches; }
};

// Clips its children to its rectangle shrunk by insets; stretch it over the screen with
// SetStretch to mask the edges of the view.
class RectMask : public Widget {
 public:
  RectMask() { clipChildren = true; }
  void SetInsets(const glm::vec4& leftBottomRightTop) { clipInsets = leftBottomRightTop; }
};

}  // namespace engine::ui
