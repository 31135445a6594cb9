/*
 * Works out widget rectangles on demand and turns drawing calls into clipped pixel quads. A size
 * depends on the parent's rectangle, so the geometry calls recurse up the object tree until a
 * canvas or a root ends the chain; no result is stored, so they follow the current transforms.
 * Sprite, Rect and Quad each break their shape down for the next and end in ScreenQuad, which
 * applies alpha and drops what cannot be seen.
 */
#include "platform/ui/Widget.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>

#include "platform/runtime/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Sprites.h"

namespace engine::ui {

Affine2 Affine2::Inverse() const {
  const float det = c0.x * c1.y - c1.x * c0.y;
  // A map squashed flat, by a zero scale for instance, has no inverse; the all-zero map avoids the
  // division and sends every point to the origin.
  if (std::abs(det) < 1e-12f) return Affine2{{0, 0}, {0, 0}, {0, 0}};
  const float inv = 1.f / det;
  Affine2 r;
  r.c0 = glm::vec2(c1.y, -c0.y) * inv;
  r.c1 = glm::vec2(-c1.x, c0.x) * inv;
  r.t = -(r.c0 * t.x + r.c1 * t.y);
  return r;
}

namespace {
Widget* WidgetOf(const GameObject* obj) { return obj ? obj->GetComponent<Widget>() : nullptr; }

}  // namespace

bool Widget::UsesSafeArea(const Widget* w) {
  if (!w) return true;
  switch (w->safeArea) {
    case SafeAreaMode::Use: return true;
    case SafeAreaMode::Ignore: return false;
    case SafeAreaMode::Auto: break;
  }
  // Equal anchors on both axes make a point anchor; stretching along just one axis already counts
  // as stretched.
  return w->anchorMin == w->anchorMax;
}

Widget::Widget() = default;
Widget::~Widget() = default;

void Widget::SetAnchor(Anchor anchor) {
  glm::vec2 a(0.5f);
  switch (anchor) {
    case Anchor::Center: break;
    case Anchor::Left: a = {0, 0.5f}; break;
    case Anchor::Right: a = {1, 0.5f}; break;
    case Anchor::Top: a = {0.5f, 1}; break;
    case Anchor::Bottom: a = {0.5f, 0}; break;
    case Anchor::TopLeft: a = {0, 1}; break;
    case Anchor::TopRight: a = {1, 1}; break;
    case Anchor::BottomLeft: a = {0, 0}; break;
    case Anchor::BottomRight: a = {1, 0}; break;
  }
  // The pivot follows the anchor, so at position zero the widget sits inside its parent, flush
  // with that edge or corner.
  anchorMin = anchorMax = pivot = a;
}

void Widget::SetStretch(const glm::vec4& insets) {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  pivot = {0.5f, 0.5f};
  // Size is added to the anchored span, so insets make it negative. In a 200-wide parent, 10 left
  // and 30 right give size -40 and x -10: width 160, from 10 to 170.
  size = {-(insets.x + insets.z), -(insets.y + insets.w)};
  transform().localPosition.x = (insets.x - insets.z) * 0.5f;
  transform().localPosition.y = (insets.y - insets.w) * 0.5f;
}

glm::vec2 Widget::Position() const { return glm::vec2(transform().localPosition); }

void Widget::SetPosition(glm::vec2 p) {
  transform().localPosition.x = p.x;
  transform().localPosition.y = p.y;
}

void Widget::SetScale(float s) { transform().localScale = glm::vec3(s, s, 1); }

void Widget::PlaceIn(const Widget& w, const ui::Rect& parent, glm::vec2& outSize, glm::vec2& outOrigin) {
  const glm::vec2 ps = parent.Size();
  const glm::vec2 aMin = parent.min + w.anchorMin * ps;
  const glm::vec2 aMax = parent.min + w.anchorMax * ps;
  // Insets wider than the parent collapse the widget to zero instead of turning it inside out.
  outSize = glm::max(aMax - aMin + w.size, glm::vec2(0));
  // The pivot is taken along the anchored span, not the resolved size; for a point anchor that
  // span is zero and only the anchor and position count.
  outOrigin = aMin + (aMax - aMin) * w.pivot + glm::vec2(w.transform().localPosition);
}

ui::Rect Widget::ChildRect(const GameObject& parent, const Widget* child) {
  if (Widget* pw = WidgetOf(&parent)) {
    if (auto* canvas = dynamic_cast<Canvas*>(pw)) {
      if (UsesSafeArea(child)) return canvas->SafeRect();
    }
    return pw->LocalRect();
  }
  // A plain group passes the rectangle around it on, moved into its own space.
  const GameObject* above = parent.Parent();
  if (!above) return {};
  // Null makes a group directly under the canvas take the safe rectangle, so widgets inside it get
  // that one whatever their own safeArea says.
  ui::Rect r = ChildRect(*above, nullptr);
  // With the group at x = 50, a surrounding rectangle from 0 to 200 becomes -50 to 150.
  const glm::vec2 shift(parent.transform.localPosition);
  r.min -= shift;
  r.max -= shift;
  return r;
}

Affine2 Widget::LocalMap(const GameObject& obj, glm::vec2 origin) {
  const Transform& t = obj.transform;
  Affine2 m;
  if (t.localRotation == glm::quat(1, 0, 0, 0)) {
    m.c0 = {t.localScale.x, 0};
    m.c1 = {0, t.localScale.y};
  } else {
    // The rotated plane seen straight on: spins about z and flips about x or y both show.
    const glm::mat3 r = glm::mat3_cast(t.localRotation);
    // Dropping the z of each column gives the flat view: half a turn about y makes the x column
    // (-1, 0), a mirror image.
    m.c0 = glm::vec2(r[0]) * t.localScale.x;
    m.c1 = glm::vec2(r[1]) * t.localScale.y;
  }
  m.t = origin;
  return m;
}

glm::vec2 Widget::ResolvedSize() const {
  // A canvas supplies its own size, which also ends the recursion through ChildRect.
  if (auto* canvas = dynamic_cast<const Canvas*>(this)) return canvas->Size();
  const GameObject* parent = Object().Parent();
  if (!parent) return glm::max(size, glm::vec2(0));
  glm::vec2 s, origin;
  PlaceIn(*this, ChildRect(*parent, this), s, origin);
  return s;
}

ui::Rect Widget::LocalRect() const {
  const glm::vec2 s = ResolvedSize();
  // A canvas is centred on its origin and its pivot is ignored. For others, pivot 0.25 and width
  // 100 give -25 to 75.
  const glm::vec2 p = dynamic_cast<const Canvas*>(this) ? glm::vec2(0.5f) : pivot;
  return ui::Rect{-p * s, (glm::vec2(1) - p) * s};
}

Affine2 Widget::LocalToCanvas() const {
  if (dynamic_cast<const Canvas*>(this)) return Affine2{};
  // Walk up to the canvas, composing each level's map.
  const GameObject* obj = &Object();
  Affine2 m;
  while (obj) {
    const GameObject* parent = obj->Parent();
    Widget* w = WidgetOf(obj);
    // Stops before the canvas's own transform, since the result is in canvas space.
    if (w && dynamic_cast<Canvas*>(w)) break;
    // Plain groups and roots sit at their raw position; a widget with a parent gets its anchored
    // origin below.
    glm::vec2 origin(obj->transform.localPosition);
    if (w && parent) {
      glm::vec2 s;
      PlaceIn(*w, ChildRect(*parent, w), s, origin);
    }
    // The parent's map goes on the left because it applies after the child's.
    m = LocalMap(*obj, origin) * m;
    obj = parent;
  }
  return m;
}

glm::vec2 Widget::CanvasCenter() const { return LocalToCanvas().Apply(LocalRect().Center()); }

Canvas* Widget::GetCanvas() const {
  for (const GameObject* obj = &Object(); obj; obj = obj->Parent()) {
    if (auto* c = obj->GetComponent<Canvas>()) return c;
  }
  return nullptr;
}

Widget* Widget::ParentWidget() const {
  for (const GameObject* obj = Object().Parent(); obj; obj = obj->Parent()) {
    if (Widget* w = WidgetOf(obj)) return w;
  }
  return nullptr;
}

bool Widget::IsInteractable() const {
  if (!InteractableSelf() || !GroupInteractable()) return false;
  // Ancestors are asked only about their group state, so one whose InteractableSelf is false does
  // not disable the widgets inside it.
  for (Widget* w = ParentWidget(); w; w = w->ParentWidget()) {
    if (!w->GroupInteractable()) return false;
  }
  return true;
}

// ---------------------------------------------------------------- drawing

namespace {
// Tests the box around the corners, so a rotated quad may be kept although it lies just outside,
// but a visible one is not dropped.
bool OutsideClip(const glm::vec2 (&c)[4], const glm::vec4& clip) {
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (int i = 1; i < 4; ++i) {
    x0 = std::min(x0, c[i].x);
    x1 = std::max(x1, c[i].x);
    y0 = std::min(y0, c[i].y);
    y1 = std::max(y1, c[i].y);
  }
  const glm::vec2 screen = Draw2D::ScreenSize();
  if (x1 < 0 || y1 < 0 || x0 > screen.x || y0 > screen.y) return true;
  if (clip.z <= 0) return false;
  return x1 < clip.x || x0 > clip.x + clip.z || y1 < clip.y || y0 > clip.y + clip.w;
}
}  // namespace

void DrawContext::ScreenQuad(const glm::vec2 (&c)[4], const glm::vec4& color, TextureId texture, const glm::vec4& uv) {
  const float a = color.a * alpha_;
  if (a <= 0.002f || OutsideClip(c, clip_)) return;
  Quad2D q;
  q.texture = texture;
  for (int i = 0; i < 4; ++i) q.corners[i] = c[i];
  q.uv = uv;
  q.color = {color.r, color.g, color.b, a};
  q.clip = clip_;
  Draw2D::Add(q);
}

void DrawContext::Quad(const glm::vec2 (&corners)[4], const glm::vec4& color, TextureId texture, const glm::vec4& uv) {
  const glm::vec2 c[4] = {toScreen_.Apply(corners[0]), toScreen_.Apply(corners[1]), toScreen_.Apply(corners[2]),
                          toScreen_.Apply(corners[3])};
  ScreenQuad(c, color, texture, uv);
}

void DrawContext::Rect(const ui::Rect& r, const glm::vec4& color, TextureId texture, const glm::vec4& uv) {
  // Own space has y upwards, so max.y is the top edge and the corners start there.
  const glm::vec2 c[4] = {{r.min.x, r.max.y}, {r.max.x, r.max.y}, {r.max.x, r.min.y}, {r.min.x, r.min.y}};
  Quad(c, color, texture, uv);
}

void DrawContext::Sprite(const SpriteDef& sprite, const ui::Rect& r, const glm::vec4& color, float borderScale) {
  if (!sprite.Sliced()) {
    Rect(r, color, sprite.texture, sprite.uv);
    return;
  }
  const glm::vec2 size = r.Size();
  if (size.x <= 0 || size.y <= 0) return;
  // A 20-pixel border at 2 pixels per unit is 10 units wide at scale 1.
  glm::vec4 b = sprite.border / sprite.pixelsPerUnit * borderScale;  // UI units: left, bottom, right, top
  // A rectangle smaller than its borders shrinks them (a short pill stays round).
  if (b.x + b.z > size.x) b.x = b.z = size.x * 0.5f;
  // Borders of 20 and 20 on a height of 30 become 15 each, leaving a middle row of no height that
  // the loop skips.
  if (b.y + b.w > size.y) b.y = b.w = size.y * 0.5f;
  const float du = (sprite.uv.z - sprite.uv.x) / sprite.pixelSize.x;
  const float dv = (sprite.uv.w - sprite.uv.y) / sprite.pixelSize.y;
  const float xs[4] = {r.min.x, r.min.x + b.x, r.max.x - b.z, r.max.x};
  const float ys[4] = {r.min.y, r.min.y + b.y, r.max.y - b.w, r.max.y};
  // Texture cuts use the full border even when the drawn one was shrunk, so corners are squeezed,
  // not cropped.
  const float us[4] = {sprite.uv.x, sprite.uv.x + sprite.border.x * du, sprite.uv.z - sprite.border.z * du, sprite.uv.z};
  // v runs from the image's top: the bottom edge (ys[0]) is the largest v.
  const float vs[4] = {sprite.uv.w, sprite.uv.w - sprite.border.y * dv, sprite.uv.y + sprite.border.w * dv, sprite.uv.y};
  for (int j = 0; j < 3; ++j) {
    if (ys[j + 1] - ys[j] <= 1e-4f) continue;
    for (int i = 0; i < 3; ++i) {
      if (xs[i + 1] - xs[i] <= 1e-4f) continue;
      // Rows go from the bottom up while Rect wants the top v first, hence vs[j + 1] before vs[j].
      Rect(ui::Rect{{xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}}, color, sprite.texture,
           glm::vec4(us[i], vs[j + 1], us[i + 1], vs[j]));
    }
  }
}

}  // namespace engine::ui
