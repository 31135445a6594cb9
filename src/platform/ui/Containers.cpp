/*
 * Moves a content widget behind a clipped viewport and places child widgets in a grid of equal
 * cells. Every scroll calculation starts from ComputeBounds, which gives viewport and content as
 * two rectangles in the viewport's space; a wanted move becomes a delta in that space, which
 * MoveContent adds to the content's local position. During a drag OnDrag moves the content and
 * Step only measures its speed from lastContent_. Otherwise Step runs a requested spring, or else
 * the return from an edge and the momentum. The grid works apart from this and re-places its
 * children only when their signature changes or Reposition was called.
 */
#include "platform/ui/Containers.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/GameObject.h"
#include "platform/runtime/Time.h"

namespace engine::ui {
namespace {

// Turns a distance past an edge into a shorter, signed stretch that grows ever more slowly and
// stays below viewSize. With a view of 300, a pull of 100 gives (1 - 1 / 1.183) * 300, about 46.
float RubberDelta(float over, float viewSize) {
  if (viewSize <= 0) return 0;
  return (1.f - 1.f / (std::abs(over) * 0.55f / viewSize + 1.f)) * viewSize * (over < 0 ? -1.f : 1.f);
}

// A critically damped approach to a target, as used for the spring-back.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  // The floor keeps the division below finite when the elasticity is 0.
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.f / smoothTime;
  const float x = omega * dt;
  // Approximates e^-x and stays between 0 and 1 for every positive x, so a long frame cannot make
  // the motion grow. For x = 1 it gives 0.3683 against 0.3679.
  const float e = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * e;
  float out = target + (change + temp) * e;
  // True when the step reached or crossed the target from either side; it then stops there instead
  // of swinging back.
  if ((target - current > 0) == (out > target)) {
    out = target;
    velocity = 0;
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------- ScrollView

ScrollView::ScrollView() {
  raycastTarget = true;
  clipChildren = true;
  size = {400, 300};
}

void ScrollView::SetContent(Widget* content) { content_ = Ref<Widget>(content); }

Widget* ScrollView::Content() const {
  if (Widget* c = content_.Get()) return c;
  // Without a content that was set, the first child with a Widget is looked up again on each call,
  // so the answer follows the order of the children.
  for (GameObject* child : Object().Children()) {
    if (Widget* w = child->GetComponent<Widget>()) return w;
  }
  return nullptr;
}

ScrollView::Bounds ScrollView::ComputeBounds() const {
  Bounds b;
  b.view = LocalRect();
  const Widget* content = Content();
  if (!content) {
    // Equal rectangles leave no room to scroll and no overshoot, so callers need no case of their
    // own for this.
    b.content = b.view;
    return b;
  }
  // The content's rectangle, seen from the viewport.
  const Affine2 toView = LocalToCanvas().Inverse() * content->LocalToCanvas();
  const ui::Rect r = content->LocalRect();
  // All four corners are needed because the content may be turned against the viewport; two
  // opposite ones would not give its enclosing box.
  const glm::vec2 c[4] = {toView.Apply(r.min), toView.Apply(r.max), toView.Apply({r.min.x, r.max.y}),
                          toView.Apply({r.max.x, r.min.y})};
  b.content.min = glm::min(glm::min(c[0], c[1]), glm::min(c[2], c[3])) - contentPadding;
  b.content.max = glm::max(glm::max(c[0], c[1]), glm::max(c[2], c[3])) + contentPadding;
  // Content smaller than the view behaves as if it filled it, sitting where its pivot says.
  for (int a = 0; a < 2; ++a) {
    const float excess = b.view.Size()[a] - b.content.Size()[a];
    if (excess > 0) {
      // The missing length is shared out by the pivot. With a view of 300, a content of 100 and a
      // pivot of 1, the shift is 100: the lower edge moves down by 200 and the upper one stays.
      const float shift = excess * (content->pivot[a] - 0.5f);
      b.content.min[a] -= shift + excess * 0.5f;
      b.content.max[a] += -shift + excess * 0.5f;
    }
  }
  return b;
}

// Returns the correction that brings the content back after a move by delta, so its sign points
// away from the overshoot. For a view of 0 to 300 and content from 20 to 620 it is -20. Locked
// axes give 0.
glm::vec2 ScrollView::Overshoot(const Bounds& b, glm::vec2 delta) const {
  glm::vec2 off(0);
  for (int a = 0; a < 2; ++a) {
    if ((a == 0 && !horizontal) || (a == 1 && !vertical)) continue;
    const float mn = b.content.min[a] + delta[a], mx = b.content.max[a] + delta[a];
    // The move that closes a gap between the content's edge and the viewport's, if there is one.
    const float minOffset = b.view.min[a] - mn;  // < 0: the content starts inside the viewport
    const float maxOffset = b.view.max[a] - mx;  // > 0: the content ends inside the viewport
    if (minOffset < -0.001f) {
      off[a] = minOffset;
    } else if (maxOffset > 0.001f) {
      off[a] = maxOffset;
    }
  }
  return off;
}

void ScrollView::MoveContent(glm::vec2 delta) {
  Widget* content = Content();
  if (!content || (delta.x == 0 && delta.y == 0)) return;
  // delta is in the viewport's space; the content moves in its parent's.
  const GameObject* parent = content->Object().Parent();
  glm::vec2 d = delta;
  // A direct child already moves in the viewport's space. A deeper one needs the delta converted
  // through canvas space, or scaling or rotation in between would change its length or direction.
  if (parent && parent != &Object()) {
    const Widget* pw = parent->GetComponent<Widget>();
    const Affine2 parentMap = pw ? pw->LocalToCanvas() : Affine2{};
    d = parentMap.Inverse().ApplyVector(LocalToCanvas().ApplyVector(delta));
  }
  content->transform().localPosition.x += d.x;
  content->transform().localPosition.y += d.y;
}

glm::vec2 ScrollView::NormalizedPosition() const {
  const Bounds b = ComputeBounds();
  glm::vec2 n(0);
  for (int a = 0; a < 2; ++a) {
    const float room = b.content.Size()[a] - b.view.Size()[a];
    if (room <= 0.001f) {
      // Nothing to divide by here: the content fits, so the answer is 0 unless it has been moved
      // towards the lower end.
      n[a] = b.view.min[a] > b.content.min[a] + 0.001f ? 1.f : 0.f;
    } else {
      n[a] = (b.view.min[a] - b.content.min[a]) / room;
    }
  }
  return n;
}

void ScrollView::SetNormalizedPosition(glm::vec2 normalized) {
  StopMovement();
  const Bounds b = ComputeBounds();
  glm::vec2 delta(0);
  for (int a = 0; a < 2; ++a) {
    const float room = b.content.Size()[a] - b.view.Size()[a];
    if (room <= 0.001f) continue;
    // Inverts NormalizedPosition: with the view starting at 0, room 400 and a value of 0.25, the
    // content must start at -100. Values outside 0…1 are not clamped here, and leave the content
    // past an edge for Step to bring back.
    const float wantMin = b.view.min[a] - normalized[a] * room;
    delta[a] = wantMin - b.content.min[a];
  }
  MoveContent(delta);
  // Records the new place so that a jump made during a drag is not measured as speed by the next
  // Step.
  lastContent_ = ComputeBounds().content.min;
}

void ScrollView::SetHorizontalNormalizedPosition(float x) { SetNormalizedPosition({x, NormalizedPosition().y}); }
void ScrollView::SetVerticalNormalizedPosition(float y) { SetNormalizedPosition({NormalizedPosition().x, y}); }

void ScrollView::SpringTo(glm::vec2 normalized, float strength) {
  springTarget_ = glm::clamp(normalized, glm::vec2(0), glm::vec2(1));
  springStrength_ = std::max(0.01f, strength);
  springing_ = true;
  velocity_ = {0, 0};
}

glm::vec2 ScrollView::FocusedNormalizedPosition(glm::vec2 focus) const {
  glm::vec2 n = NormalizedPosition();
  const Widget* content = Content();
  if (!content) return n;
  const Bounds b = ComputeBounds();
  const glm::vec2 scale(content->transform().localScale);
  for (int a = 0; a < 2; ++a) {
    if ((a == 0 && !horizontal) || (a == 1 && !vertical)) continue;
    const float view = b.view.Size()[a];
    const float contentSize = b.content.Size()[a];
    if (contentSize <= view + 0.001f) continue;
    // The focus point is scaled from content units to viewport units and moved by the padding,
    // because b.content includes both.
    const float f = focus[a] * std::abs(scale[a]) + contentPadding[a];
    // Puts the point half a view above the view's lower edge. With a view of 300 and content of
    // 900, a point at 450 gives 300 / 600 = 0.5; one at 100 gives a negative value, clamped to 0.
    n[a] = std::clamp((f - view * 0.5f) / (contentSize - view), 0.f, 1.f);
  }
  return n;
}

glm::vec2 ScrollView::FocusedNormalizedPositionOf(const Widget& item) const {
  const Widget* content = Content();
  if (!content) return NormalizedPosition();
  const glm::vec2 centerCanvas = item.LocalToCanvas().Apply(item.LocalRect().Center());
  const glm::vec2 inContent = content->LocalToCanvas().Inverse().Apply(centerCanvas);
  // Own space has its origin at the pivot, so size * pivot is added to measure from the
  // bottom-left corner instead.
  return FocusedNormalizedPosition(inContent + content->ResolvedSize() * content->pivot);
}

void ScrollView::SpringToItem(const Widget& item, float strength) { SpringTo(FocusedNormalizedPositionOf(item), strength); }

void ScrollView::CenterOn(const Widget& item) { SetNormalizedPosition(FocusedNormalizedPositionOf(item)); }

// Leaves dragging_ alone: a drag in progress goes on moving the content.
void ScrollView::StopMovement() {
  velocity_ = {0, 0};
  springing_ = false;
}

void ScrollView::OnDragBegin(const PointerEvent& e) {
  dragging_ = true;
  springing_ = false;
  velocity_ = {0, 0};
  dragTime_ = 0;
  dragStartPointer_ = e.local - e.delta;  // the first drag event carries the movement since the press
  dragStartContent_ = ComputeBounds().content.min;
  lastContent_ = dragStartContent_;
}

void ScrollView::OnDrag(const PointerEvent& e) {
  if (!dragging_) return;
  const Bounds b = ComputeBounds();
  // Works from the whole path since the drag began, not from single steps, so the content meets
  // the finger again after a stretch.
  glm::vec2 pointer = e.local - dragStartPointer_;
  if (!horizontal) pointer.x = 0;
  if (!vertical) pointer.y = 0;
  const glm::vec2 want = dragStartContent_ + pointer;
  glm::vec2 delta = want - b.content.min;
  const glm::vec2 over = Overshoot(b, delta);
  for (int a = 0; a < 2; ++a) {
    if (over[a] == 0) continue;
    if (elastic) {
      // Adding over would land exactly on the edge; taking the rubber part off leaves the reduced
      // stretch. In a view of 300, content pulled 100 past the edge stays about 46 past it.
      delta[a] += over[a] - RubberDelta(over[a], b.view.Size()[a]);
    } else {
      delta[a] += over[a];
    }
  }
  MoveContent(delta);
}

// velocity_ is kept, and the next Step uses it as momentum.
void ScrollView::OnDragEnd(const PointerEvent&) { dragging_ = false; }

void ScrollView::Update() { Step(Time::UnscaledDeltaTime()); }

void ScrollView::Step(float dt) {
  if (dt <= 0 || !Content()) return;
  const Bounds b = ComputeBounds();
  if (dragging_) {
    const glm::vec2 moved = (b.content.min - lastContent_) / dt;
    // Blends in the newest speed, by 16% at 0.016 s and fully from 0.1 s on. Holding the pointer
    // still before letting go therefore bleeds the momentum away.
    velocity_ = glm::mix(velocity_, moved, std::min(1.f, dt * 10.f));
    lastContent_ = b.content.min;
    return;
  }
  if (springing_) {
    const glm::vec2 now = NormalizedPosition();
    glm::vec2 delta(0);
    bool done = true;
    for (int a = 0; a < 2; ++a) {
      const float room = b.content.Size()[a] - b.view.Size()[a];
      if (room <= 0.001f || (a == 0 && !horizontal) || (a == 1 && !vertical)) continue;
      const float gap = (now[a] - springTarget_[a]) * room;  // content min must move by this
      if (std::abs(gap) > 0.05f) {
        done = false;
        // The exponential makes the path independent of the frame rate: at strength 6 and 0.016 s
        // about 9% of the gap closes.
        delta[a] = gap * (1.f - std::exp(-springStrength_ * dt));
      } else {
        delta[a] = gap;
      }
    }
    MoveContent(delta);
    // Ends only when both axes are within 0.05 units, and that remainder has just been moved in
    // one go.
    if (done) springing_ = false;
    lastContent_ = ComputeBounds().content.min;
    return;
  }
  const glm::vec2 over = Overshoot(b, {0, 0});
  glm::vec2 delta(0);
  for (int a = 0; a < 2; ++a) {
    if ((a == 0 && !horizontal) || (a == 1 && !vertical)) {
      velocity_[a] = 0;
      continue;
    }
    if (over[a] != 0 && elastic) {
      float speed = velocity_[a];
      const float now = b.content.min[a];
      // over is the signed way back to the edge, so now + over is the resting place. Momentum left
      // from the drag enters as the starting speed.
      const float next = SmoothDamp(now, now + over[a], speed, elasticity, dt);
      velocity_[a] = std::abs(speed) < 1.f ? 0.f : speed;
      delta[a] = std::abs(over[a]) < 0.05f ? over[a] : next - now;
    } else if (over[a] != 0) {
      delta[a] = over[a];
      velocity_[a] = 0;
    } else if (inertia && velocity_[a] != 0) {
      // Raising the rate to dt gives the same slowdown however time is cut into frames: at 0.135,
      // a speed of 1000 falls to about 367 in half a second.
      velocity_[a] *= std::pow(decelerationRate, dt);
      if (std::abs(velocity_[a]) < 1.f) velocity_[a] = 0;
      delta[a] = velocity_[a] * dt;
    } else {
      velocity_[a] = 0;
    }
  }
  // Momentum may have carried the content over an edge within this very step; without elasticity
  // it is put back before it is shown there.
  if (!elastic) delta += Overshoot(b, delta);
  MoveContent(delta);
  lastContent_ = b.content.min + delta;
}

// ---------------------------------------------------------------- GridLayout

GridLayout::GridLayout() { size = {400, 300}; }

int GridLayout::CellCount() const {
  int n = 0;
  for (GameObject* child : Object().Children()) {
    if (child->ActiveSelf() && child->GetComponent<Widget>()) ++n;
  }
  return n;
}

glm::vec2 GridLayout::ContentSize() const {
  const int n = CellCount();
  int cols = 1, rowsUsed = 1;
  const float width = ResolvedSize().x - padding.x - padding.z;
  switch (constraint) {
    case GridConstraint::Flexible:
      // One spacing is added to the width because the last cell has none after it: 400 wide, cells
      // of 100 and spacing 8 give 408 / 108, so 3 columns.
      cols = std::max(1, static_cast<int>(std::floor((width + spacing.x) / (cellSize.x + spacing.x))));
      // Rounds up: 7 cells in 3 columns need (7 + 2) / 3 = 3 rows.
      rowsUsed = std::max(1, (n + cols - 1) / cols);
      break;
    case GridConstraint::FixedColumns:
      cols = std::max(1, count);
      rowsUsed = std::max(1, (n + cols - 1) / cols);
      break;
    case GridConstraint::FixedRows:
      rowsUsed = std::max(1, count);
      cols = std::max(1, (n + rowsUsed - 1) / rowsUsed);
      break;
  }
  if (n == 0) return {padding.x + padding.z, padding.y + padding.w};
  const int usedCols = constraint == GridConstraint::FixedRows ? cols : std::min(cols, n);
  const int usedRows = constraint == GridConstraint::FixedRows ? std::min(rowsUsed, n) : rowsUsed;
  return {padding.x + padding.z + static_cast<float>(usedCols) * cellSize.x + static_cast<float>(usedCols - 1) * spacing.x,
          padding.y + padding.w + static_cast<float>(usedRows) * cellSize.y + static_cast<float>(usedRows - 1) * spacing.y};
}

void GridLayout::LayoutChildren() {
  // Re-place only when the set of shown children changed (tweens of the cells stay undisturbed).
  size_t sig = 1469598103934665603ull;
  for (GameObject* child : Object().Children()) {
    // The added 1 tells a shown child from a hidden one, and multiplying after each step makes the
    // order of the children count too.
    sig = (sig ^ (reinterpret_cast<size_t>(child) + (child->ActiveSelf() ? 1 : 0))) * 1099511628211ull;
  }
  // Of the settings only cell size and spacing enter the signature; after changing padding,
  // constraint, count or corner, call Reposition.
  sig ^= static_cast<size_t>(cellSize.x * 7 + cellSize.y * 13 + spacing.x * 17 + spacing.y * 19);
  if (!dirty_ && sig == signature_) return;
  dirty_ = false;
  signature_ = sig;

  if (fitContent) {
    const glm::vec2 s = ContentSize();
    // An axis with separate anchors is stretched by its parent, so its size is left as it is. This
    // comes before the width is read for the columns.
    if (anchorMin.x == anchorMax.x) size.x = s.x;
    if (anchorMin.y == anchorMax.y) size.y = s.y;
  }
  const float width = ResolvedSize().x - padding.x - padding.z;
  int cols = 1, rowsPerCol = 1;
  if (constraint == GridConstraint::Flexible) {
    cols = std::max(1, static_cast<int>(std::floor((width + spacing.x) / (cellSize.x + spacing.x))));
  } else if (constraint == GridConstraint::FixedColumns) {
    cols = std::max(1, count);
  } else {
    rowsPerCol = std::max(1, count);
  }
  const bool right = startCorner == GridCorner::TopRight || startCorner == GridCorner::BottomRight;
  const bool bottom = startCorner == GridCorner::BottomLeft || startCorner == GridCorner::BottomRight;
  const glm::vec2 corner(right ? 1.f : 0.f, bottom ? 0.f : 1.f);
  int i = 0;
  for (GameObject* child : Object().Children()) {
    if (!child->ActiveSelf()) continue;
    Widget* w = child->GetComponent<Widget>();
    if (!w) continue;
    int col = 0, row = 0;
    if (constraint == GridConstraint::FixedRows) {
      col = i / rowsPerCol;
      row = i % rowsPerCol;
    } else {
      col = i % cols;
      row = i / cols;
    }
    // Distances are measured inwards from the start corner to the cell's centre, and SetPosition
    // below supplies the sign. Column 2 with cells of 100, spacing 8 and no padding lies at 216 +
    // 50 = 266.
    const float x = (right ? padding.z : padding.x) + static_cast<float>(col) * (cellSize.x + spacing.x) + cellSize.x * 0.5f;
    const float y = (bottom ? padding.y : padding.w) + static_cast<float>(row) * (cellSize.y + spacing.y) + cellSize.y * 0.5f;
    w->anchorMin = w->anchorMax = corner;
    w->pivot = {0.5f, 0.5f};
    // With this off, a child keeps its own size and is centred in its cell.
    if (controlChildSize) w->size = cellSize;
    w->SetPosition({right ? -x : x, bottom ? y : -y});
    ++i;
  }
}

}  // namespace engine::ui
