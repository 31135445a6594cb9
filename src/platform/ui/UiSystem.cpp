/*
 * Runs the widget tree once per frame: Render flattens the active canvases into nodes_, a list in
 * drawing order with parents before children, sends touches and keys through it, flattens again
 * because handlers may have changed the tree, and then draws. Hit testing walks the same list
 * backwards, so what is drawn last is hit first. A touch keeps one capture slot from press to
 * release, and that slot remembers which widget was pressed and which one may be dragged. Keyboard
 * focus works on a list of selectable widgets gathered from the same nodes when a key needs it.
 */
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/input/Input.h"
#include "platform/render/Draw2D.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Font.h"
#include "platform/ui/Sprites.h"
#include "platform/ui/Theme.h"

namespace engine::ui {
namespace {

UiSystem* current = nullptr;

// All four corners are mapped because after a rotation any of them can be the outermost; a square
// of side 10 turned by 45 degrees gives a box of about 14.1. The result is x, y, width and height
// in pixels.
glm::vec4 ScreenBounds(const Affine2& toScreen, const ui::Rect& r) {
  const glm::vec2 a = toScreen.Apply(r.min), b = toScreen.Apply(r.max);
  const glm::vec2 c = toScreen.Apply({r.min.x, r.max.y}), d = toScreen.Apply({r.max.x, r.min.y});
  const glm::vec2 lo = glm::min(glm::min(a, b), glm::min(c, d));
  const glm::vec2 hi = glm::max(glm::max(a, b), glm::max(c, d));
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// A clip is x, y, width, height, and a width of zero or less means no clip at all.
glm::vec4 IntersectClip(const glm::vec4& outer, const glm::vec4& inner) {
  if (outer.z <= 0) return inner;
  const float x0 = std::max(outer.x, inner.x), y0 = std::max(outer.y, inner.y);
  const float x1 = std::min(outer.x + outer.z, inner.x + inner.z), y1 = std::min(outer.y + outer.w, inner.y + inner.w);
  // Rectangles that do not overlap must not end up with width 0, which would read as unclipped: 0
  // to 100 against 150 to 200 gives -50, which is raised to a tiny positive width.
  return {x0, y0, std::max(1e-6f, x1 - x0), std::max(1e-6f, y1 - y0)};
}

bool InClip(const glm::vec4& clip, glm::vec2 p) {
  return clip.z <= 0 || (p.x >= clip.x && p.x <= clip.x + clip.z && p.y >= clip.y && p.y <= clip.y + clip.w);
}

bool Alive(const Widget* w) { return w && w->IsActiveAndEnabled(); }

}  // namespace

UiSystem::UiSystem() {
  nodes_.reserve(1024);
  scratch_.reserve(256);
  selectables_.reserve(128);
  canvases_.reserve(8);
  current = this;
}

UiSystem::~UiSystem() {
  if (current == this) current = nullptr;
}

UiSystem* UiSystem::Current() { return current; }

void UiSystem::Render() {
  ++frame_;
  Layout();
  RouteInput();
  Layout();  // handlers may have opened, moved or hidden things
  Draw();
}

// ---------------------------------------------------------------- layout

void UiSystem::OnObjectGone(GameObject&) { stale_ = true; }

// Rebuilds nodes_ from nothing. scratch_ works as a stack: each level appends its children, sorts
// its own part and cuts the list back to where it began. It is read by index, as deeper levels may
// make it reallocate.
void UiSystem::Layout() {
  stale_ = false;
  nodes_.clear();
  canvases_.clear();
  for (Canvas* c : Canvas::All()) {
    if (c->IsActiveAndEnabled() && !c->Object().IsDestroyed()) canvases_.push_back(c);
  }
  // Insertion sort: stable, and unlike std::stable_sort it needs no temporary buffer.
  for (size_t k = 1; k < canvases_.size(); ++k) {
    for (size_t m = k; m > 0 && canvases_[m - 1]->sortOrder > canvases_[m]->sortOrder; --m) {
      std::swap(canvases_[m - 1], canvases_[m]);
    }
  }
  for (size_t i = 0; i < canvases_.size(); ++i) {
    Canvas* c = canvases_[i];
    Node root;
    root.object = &c->Object();
    root.widget = c;
    root.canvas = static_cast<int>(i);
    root.rect = c->LocalRect();
    root.toScreen = c->CanvasToScreenMap();
    root.alpha = c->alpha;
    nodes_.push_back(root);
    c->MutableFrame() = Widget::FrameState{root.rect, root.toScreen, {}, true, true, frame_};
    c->SetWorldAlpha(root.alpha);
    const int rootIndex = static_cast<int>(nodes_.size()) - 1;
    // Children in depth order (stable), through the shared scratch list.
    const size_t begin = scratch_.size();
    for (GameObject* child : root.object->Children()) scratch_.push_back(child);
    for (size_t k = begin; k < scratch_.size(); ++k) {
      for (size_t m = k; m > begin; --m) {
        const Widget* a = scratch_[m - 1]->GetComponent<Widget>();
        const Widget* b = scratch_[m]->GetComponent<Widget>();
        if ((a ? a->depth : 0) <= (b ? b->depth : 0)) break;
        std::swap(scratch_[m - 1], scratch_[m]);
      }
    }
    const ui::Rect rect = root.rect;
    for (size_t k = begin; k < scratch_.size(); ++k) Visit(scratch_[k], rootIndex, static_cast<int>(i), rect);
    scratch_.resize(begin);
  }
  stats_.widgets = static_cast<int>(nodes_.size());
}

void UiSystem::Visit(GameObject* obj, int parentIndex, int canvasIndex, const ui::Rect& parentRect) {
  if (!obj->ActiveSelf() || obj->IsDestroyed()) return;
  // A copy, because the push_back below can move the array that nodes_ keeps.
  const Node parent = nodes_[static_cast<size_t>(parentIndex)];
  Node n;
  n.object = obj;
  n.widget = obj->GetComponent<Widget>();
  n.parent = parentIndex;
  n.canvas = canvasIndex;
  Widget* w = n.widget;
  // Children of the canvas itself anchor to its safe rectangle when they ask for it.
  ui::Rect anchorRect = parentRect;
  if (parent.parent < 0 && Widget::UsesSafeArea(w)) anchorRect = canvases_[static_cast<size_t>(canvasIndex)]->SafeRect();
  glm::vec2 origin(obj->transform.localPosition);
  if (w) {
    w->PreLayout();
    w->LayoutChildren();  // before placing it: a grid that fits its content sets its size here
    glm::vec2 size;
    Widget::PlaceIn(*w, anchorRect, size, origin);
    // The rectangle is relative to the pivot at the origin: size 200 by 80 with pivot (0.5, 1)
    // spans x -100 to 100 and y -80 to 0.
    n.rect = ui::Rect{-w->pivot * size, (glm::vec2(1) - w->pivot) * size};
  } else {
    // An object without a widget passes its parent's rectangle on, expressed from its own origin,
    // so children anchor as if it were not there.
    n.rect = ui::Rect{anchorRect.min - origin, anchorRect.max - origin};
  }
  Affine2 local = Widget::LocalMap(*obj, origin);
  if (w) {
    const float vs = w->VisualScale();
    if (vs != 1.f) {
      // Scale about the rectangle's centre, not the pivot, so a pressed button stays in place.
      const glm::vec2 c = n.rect.Center();
      // Must run before the axes are scaled. With an unrotated, unscaled map, a centre at (0, -40)
      // and a visual scale of 0.97, the origin moves by -1.2 in y and the centre stays put.
      local.t += local.ApplyVector(c) * (1.f - vs);
      local.c0 *= vs;
      local.c1 *= vs;
    }
  }
  n.toCanvas = parent.toCanvas * local;
  n.toScreen = parent.toScreen * local;
  const bool enabled = !w || w->Enabled();
  // Alpha multiplies down the tree, 0.5 inside 0.55 giving 0.275. A disabled widget counts as 1,
  // and its children are still visited.
  n.alpha = parent.alpha * ((w && enabled) ? w->alpha : 1.f);
  n.clip = parent.clip;
  n.interactable = parent.interactable && (!w || !enabled || w->GroupInteractable());
  n.blocks = parent.blocks && (!w || !enabled || w->GroupBlocksTouches());
  nodes_.push_back(n);
  const int index = static_cast<int>(nodes_.size()) - 1;
  if (w) {
    w->MutableFrame() = Widget::FrameState{n.rect, n.toScreen, n.clip, n.interactable, n.blocks, frame_};
    w->SetWorldAlpha(n.alpha);
  }

  // What the children inherit: this node's clip (narrowed if it clips) and its rectangle.
  glm::vec4 childClip = n.clip;
  if (w && enabled && w->clipChildren) {
    ui::Rect inner = n.rect;
    inner.min += glm::vec2(w->clipInsets.x, w->clipInsets.y);
    inner.max -= glm::vec2(w->clipInsets.z, w->clipInsets.w);
    childClip = IntersectClip(n.clip, ScreenBounds(n.toScreen, inner));
  }

  const size_t begin = scratch_.size();
  for (GameObject* child : obj->Children()) scratch_.push_back(child);
  for (size_t k = begin; k < scratch_.size(); ++k) {
    for (size_t m = k; m > begin; --m) {
      const Widget* a = scratch_[m - 1]->GetComponent<Widget>();
      const Widget* b = scratch_[m]->GetComponent<Widget>();
      if ((a ? a->depth : 0) <= (b ? b->depth : 0)) break;
      std::swap(scratch_[m - 1], scratch_[m]);
    }
  }
  // Children see this node's clip through nodes_[index].clip while they are visited.
  const glm::vec4 ownClip = nodes_[static_cast<size_t>(index)].clip;
  nodes_[static_cast<size_t>(index)].clip = childClip;
  const ui::Rect rect = n.rect;
  for (size_t k = begin; k < scratch_.size(); ++k) Visit(scratch_[k], index, canvasIndex, rect);
  // Put back because Draw and HitNode read this field for the node itself, which its own insets
  // must not cut.
  nodes_[static_cast<size_t>(index)].clip = ownClip;
  scratch_.resize(begin);
}

const UiSystem::Node* UiSystem::NodeOf(const Widget* w) const {
  if (!w) return nullptr;
  for (const Node& n : nodes_) {
    if (n.widget == w) return &n;
  }
  return nullptr;
}

// ---------------------------------------------------------------- hit testing

int UiSystem::HitNode(glm::vec2 px) const {
  for (int i = static_cast<int>(nodes_.size()) - 1; i >= 0; --i) {
    const Node& n = nodes_[static_cast<size_t>(i)];
    const Widget* w = n.widget;
    // interactable is not tested, so a greyed-out control still stops a touch from reaching what
    // lies behind; it is the blocks flag that lets touches through.
    if (!w || !w->raycastTarget || !w->Enabled() || !n.blocks) continue;
    if (!InClip(n.clip, px)) continue;
    if (w->HitTest(n.toScreen.Inverse().Apply(px))) return i;
  }
  return -1;
}

// The nodes hold raw pointers, so after an object has gone the list is rebuilt before it is read.
Widget* UiSystem::HitTest(glm::vec2 px) {
  if (stale_) Layout();
  const int i = HitNode(px);
  return i < 0 ? nullptr : nodes_[static_cast<size_t>(i)].widget;
}

// True when the topmost widget at px is the target or lies inside it. An icon on a button counts
// for the button; a panel covering the button does not.
bool UiSystem::Reaches(const Widget* target, glm::vec2 px) const {
  for (int i = HitNode(px); i >= 0; i = nodes_[static_cast<size_t>(i)].parent) {
    if (nodes_[static_cast<size_t>(i)].widget == target) return true;
  }
  return false;
}

Widget* UiSystem::PressedBy(int fingerId) const {
  for (const Capture& c : captures_) {
    if (c.fingerId == fingerId && !c.pressCanceled) return c.press.Get();
  }
  return nullptr;
}

// ---------------------------------------------------------------- touches

PointerEvent UiSystem::MakeEvent(const Capture& c, glm::vec2 px, glm::vec2 prevPx, const Widget* to) const {
  PointerEvent e;
  e.fingerId = c.fingerId;
  e.screen = px;
  const Canvas* canvas = to ? to->GetCanvas() : nullptr;
  const float scale = canvas ? canvas->Scale() : 1.f;
  e.position = canvas ? canvas->ScreenToCanvas(px) : px;
  // Pixels run down and canvas units run up, so y is subtracted the other way round; 30 pixels at
  // a scale of 1.5 make 20 units.
  e.delta = glm::vec2(px.x - prevPx.x, prevPx.y - px.y) / scale;
  if (to) {
    const Affine2 inv = to->Frame().toScreen.Inverse();
    e.local = inv.Apply(px);
    // The delta in the widget's own space, so scaled or rotated widgets drag correctly.
    e.delta = e.local - inv.Apply(prevPx);
  }
  return e;
}

// Takes a free slot, one with a negative fingerId, and ignores the touch when none is left. Going
// up from the hit node, the nearest widget that wants a press is the one considered for it, and
// the nearest usable one that wants a drag gets that, so a button inside a scroll view is pressed
// while the view waits for a drag.
void UiSystem::BeginTouch(int fingerId, glm::vec2 px) {
  Capture* slot = nullptr;
  for (Capture& c : captures_) {
    if (c.fingerId < 0) {
      slot = &c;
      break;
    }
  }
  if (!slot) return;
  navigating_ = false;
  Capture& c = *slot;
  c = Capture{};
  c.fingerId = fingerId;
  c.start = c.last = px;
  c.seen = true;
  const int hit = HitNode(px);
  bool pressFound = false;
  for (int i = hit; i >= 0; i = nodes_[static_cast<size_t>(i)].parent) {
    const Node& n = nodes_[static_cast<size_t>(i)];
    Widget* w = n.widget;
    if (!w || !w->Enabled()) continue;
    const bool usable = n.interactable && w->InteractableSelf();
    if (!pressFound && w->WantsPress()) {
      // Set even when the widget is not usable, so a disabled button does not pass its press on to
      // a parent.
      pressFound = true;
      if (usable) c.press = Ref<Widget>(w);
    }
    if (!c.drag && w->WantsDrag() && usable) c.drag = Ref<Widget>(w);
  }
  if (Widget* p = c.press.Get()) p->OnPointerDown(MakeEvent(c, px, px, p));
}

void UiSystem::MoveTouch(Capture& c, glm::vec2 px) {
  const glm::vec2 prev = c.last;
  c.last = px;
  Widget* drag = c.drag.Get();
  if (!Alive(drag)) return;
  if (!c.dragging) {
    Widget* press = c.press.Get();
    // The threshold is 1.2 percent of the screen height but at least 8 pixels: 12.96 at a height
    // of 1080, 8 at 600. A widget that takes both press and drag skips the wait.
    const float threshold = std::max(8.f, Draw2D::ScreenSize().y * 0.012f);
    if (drag != press && glm::length(px - c.start) < threshold) return;
    c.dragging = true;
    if (press && press != drag && !c.pressCanceled) {
      // From here the touch belongs to the drag. The press is told it was cancelled, and EndTouch
      // will not click it.
      c.pressCanceled = true;
      if (Alive(press)) press->OnPointerUp(MakeEvent(c, px, prev, press), true);
    }
    // The first drag step carries all the movement since the press, so nothing is lost.
    drag->OnDragBegin(MakeEvent(c, px, c.start, drag));
    if (Alive(drag)) drag->OnDrag(MakeEvent(c, px, c.start, drag));
    return;
  }
  drag->OnDrag(MakeEvent(c, px, prev, drag));
}

void UiSystem::EndTouch(Capture& c, glm::vec2 px, bool canceled) {
  // Delivers the last movement first, so the end events carry no delta of their own and a release
  // far away can still turn into a drag.
  if (px != c.last) MoveTouch(c, px);
  Widget* drag = c.drag.Get();
  if (c.dragging && Alive(drag)) drag->OnDragEnd(MakeEvent(c, px, c.last, drag));
  Widget* press = c.press.Get();
  if (!c.pressCanceled && Alive(press)) {
    press->OnPointerUp(MakeEvent(c, px, c.last, press), canceled);
    // A click needs the release to be over the pressed widget, and OnPointerUp may have disabled
    // that widget in the meantime.
    if (!canceled && Alive(press) && Reaches(press, px)) press->OnClick(MakeEvent(c, px, c.last, press));
  }
  c = Capture{};
}

void UiSystem::RouteInput() {
  for (Capture& c : captures_) c.seen = false;
  const int count = Input::TouchCount();
  for (int i = 0; i < count; ++i) {
    const Touch& t = Input::GetTouch(i);
    Capture* c = nullptr;
    for (Capture& k : captures_) {
      if (k.fingerId == t.fingerId && t.fingerId >= 0) c = &k;
    }
    const bool over = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    if (!c) {
      if (t.phase == TouchPhase::Canceled) continue;
      BeginTouch(t.fingerId, t.position);  // also a tap that began and ended within one frame
      for (Capture& k : captures_) {
        if (k.fingerId == t.fingerId) c = &k;
      }
      if (c && over) EndTouch(*c, t.position, false);
      continue;
    }
    c->seen = true;
    if (over) {
      EndTouch(*c, t.position, t.phase == TouchPhase::Canceled);
    } else if (t.position != c->last) {
      MoveTouch(*c, t.position);
    }
  }
  // A finger that vanished without an end counts as lifted where it was last seen.
  for (Capture& c : captures_) {
    if (c.fingerId >= 0 && !c.seen) EndTouch(c, c.last, false);
  }
  Navigate();
}

// ---------------------------------------------------------------- navigation

void UiSystem::CollectSelectables() {
  // Gathers the widgets that keys may move to. The last test asks whether the centre can really be
  // hit, which leaves out controls scrolled out of view or covered by a dialog.
  selectables_.clear();
  for (const Node& n : nodes_) {
    Widget* w = n.widget;
    if (!w || !w->Enabled() || !w->Selectable() || !n.interactable || !w->InteractableSelf()) continue;
    if (n.alpha < 0.05f || !canvases_[static_cast<size_t>(n.canvas)]->navigation) continue;
    const glm::vec2 center = n.toScreen.Apply(n.rect.Center());
    if (Reaches(w, center)) selectables_.push_back(w);
  }
}

void UiSystem::SetFocus(Widget* widget) {
  focus_ = Ref<Widget>(widget);
  navigating_ = widget != nullptr;
  focusPulse_ = 0;
}

void UiSystem::MoveFocus(glm::ivec2 dir) {
  Widget* from = focus_.Get();
  const Node* fn = NodeOf(from);
  if (!fn) return;
  const glm::vec2 origin = fn->toScreen.Apply(fn->rect.Center());
  const glm::vec2 want(static_cast<float>(dir.x), static_cast<float>(-dir.y));  // screen y runs down
  Widget* best = nullptr;
  float bestScore = 1e30f;
  for (Widget* w : selectables_) {
    if (w == from) continue;
    const Node* n = NodeOf(w);
    const glm::vec2 d = n->toScreen.Apply(n->rect.Center()) - origin;
    const float along = d.x * want.x + d.y * want.y;
    if (along <= 1.f) continue;
    const float across = std::abs(d.x * want.y - d.y * want.x);
    // Sideways distance counts double, so straight neighbours win: going right, a control at (100,
    // 0) scores 100 and beats one at (60, 30) with 60 + 60 = 120.
    const float score = along + across * 2.f;
    if (score < bestScore) {
      bestScore = score;
      best = w;
    }
  }
  if (best) focus_ = Ref<Widget>(best);
}

// Cancel is handled first, whether or not anything has the focus. The other keys need the list of
// selectables, which costs a hit test for each candidate and is gathered only when one of them was
// pressed.
void UiSystem::Navigate() {
  if (!navigationEnabled_) {
    navigating_ = false;
    return;
  }
  glm::ivec2 dir(0);
  if (Input::GetButtonDown("UiUp")) dir.y = 1;
  if (Input::GetButtonDown("UiDown")) dir.y = -1;
  if (Input::GetButtonDown("UiLeft")) dir.x = -1;
  if (Input::GetButtonDown("UiRight")) dir.x = 1;
  const bool tab = Input::GetKeyDown(Key::Tab);
  const bool submit = Input::GetButtonDown("Submit");
  if (Input::GetButtonDown("Cancel")) Back();
  if (dir == glm::ivec2(0) && !tab && !submit) return;

  CollectSelectables();
  Widget* f = focus_.Get();
  if (f && std::find(selectables_.begin(), selectables_.end(), f) == selectables_.end()) f = nullptr;
  if (!f) {
    // The first key shows the focus on the first control in reading order.
    focus_.Reset();
    float bestY = 1e30f, bestX = 1e30f;
    for (Widget* w : selectables_) {
      const Node* n = NodeOf(w);
      const glm::vec2 c = n->toScreen.Apply(n->rect.Center());
      // Controls whose centres are within 4 pixels in height count as one row: at y 100 and 103
      // the left one comes first.
      if (c.y < bestY - 4.f || (std::abs(c.y - bestY) <= 4.f && c.x < bestX)) {
        bestY = c.y;
        bestX = c.x;
        focus_ = Ref<Widget>(w);
      }
    }
    navigating_ = static_cast<bool>(focus_);
    focusPulse_ = 0;
    return;
  }
  const bool wasVisible = navigating_;
  navigating_ = true;
  if (!wasVisible) return;  // the first key only shows where the focus is
  if (submit) {
    f->OnSubmit();
    return;
  }
  if (tab) {
    // Next in reading order, wrapping round.
    const Node* fn = NodeOf(f);
    const glm::vec2 at = fn->toScreen.Apply(fn->rect.Center());
    Widget* next = nullptr;
    Widget* first = nullptr;
    glm::vec2 nextAt(1e30f), firstAt(1e30f);
    auto before = [](glm::vec2 a, glm::vec2 b) { return a.y < b.y - 4.f || (std::abs(a.y - b.y) <= 4.f && a.x < b.x); };
    // One pass finds both the nearest control after the current one and the very first, which is
    // used when nothing comes after.
    for (Widget* w : selectables_) {
      const Node* n = NodeOf(w);
      const glm::vec2 c = n->toScreen.Apply(n->rect.Center());
      if (before(c, firstAt)) {
        firstAt = c;
        first = w;
      }
      if (w != f && before(at, c) && before(c, nextAt)) {
        nextAt = c;
        next = w;
      }
    }
    focus_ = Ref<Widget>(next ? next : first);
    return;
  }
  // The focused control may use the direction itself; the focus moves only if it returns false.
  if (!f->OnNavigate(dir)) MoveFocus(dir);
}

// Searches from the topmost node down, so with several back buttons the front one is clicked, and
// one covered by a dialog is passed over. Without a match the back handler, if set, is called.
void UiSystem::Back() {
  for (int i = static_cast<int>(nodes_.size()) - 1; i >= 0; --i) {
    const Node& n = nodes_[static_cast<size_t>(i)];
    auto* b = dynamic_cast<Button*>(n.widget);
    if (!b || !b->isBackButton || !b->Enabled() || !n.interactable || !b->interactable) continue;
    if (!Reaches(b, n.toScreen.Apply(n.rect.Center()))) continue;
    b->Click();
    return;
  }
  if (backHandler_) backHandler_();
}

// ---------------------------------------------------------------- drawing

void UiSystem::Draw() {
  const size_t before = Draw2D::Quads().size();
  Fonts::Flush(true);
  int canvasIndex = -1;
  float scale = 1;
  for (const Node& n : nodes_) {
    Widget* w = n.widget;
    if (!w || !w->Enabled() || n.alpha <= 0.002f) continue;
    if (n.canvas != canvasIndex) {
      canvasIndex = n.canvas;
      scale = canvases_[static_cast<size_t>(n.canvas)]->GetGeometry().scale;
    }
    DrawContext ctx(n.toScreen, n.alpha, n.clip, scale);
    w->Draw(ctx);
  }
  DrawFocus();
  Fonts::Flush(false);
  stats_.quads = static_cast<int>(Draw2D::Quads().size() - before);
}

void UiSystem::DrawFocus() {
  Widget* f = focus_.Get();
  if (!navigating_ || !Alive(f)) return;
  const Node* n = NodeOf(f);
  const SpriteDef* ring = Sprites::Find("panel_outline");
  if (!n || !ring) return;
  focusPulse_ += Time::UnscaledDeltaTime();
  const glm::vec4 b = ScreenBounds(n->toScreen, n->rect);
  const float grow = 6;
  // The ring is drawn in pixels: a map that flips y so the rectangle reads top-down.
  Affine2 pixels;
  pixels.c1 = {0, -1};
  // A clip of zeros means none, so the ring is not cut by a scroll view around the control.
  DrawContext ctx(pixels, 1.f, glm::vec4(0), 1.f);
  const float pulse = 0.75f + 0.25f * std::sin(focusPulse_ * 6.f);
  // y goes in negated because the map flips it back: a box from 100 to 140 becomes -146 to -94 and
  // is drawn from 94 to 146.
  const ui::Rect r{{b.x - grow, -(b.y + b.w + grow)}, {b.x + b.z + grow, -(b.y - grow)}};
  const Canvas* canvas = canvases_[static_cast<size_t>(n->canvas)];
  const float scale = canvas->GetGeometry().scale;
  ctx.Sprite(*ring, r, glm::vec4(theme::kFocus.r, theme::kFocus.g, theme::kFocus.b, pulse), std::max(0.5f, scale * 0.9f));
}

}  // namespace engine::ui
