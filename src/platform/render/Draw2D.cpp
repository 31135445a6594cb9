/*
 * Collects quads in call order into one shared State, along with a stack of clip rectangles and
 * the screen size. Rect and RotatedRect build corners and pass through Add, which stores the clip
 * in the quad itself, so later pushes and pops leave queued quads unchanged.
 */
#include "platform/render/Draw2D.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
struct State {
  std::vector<Quad2D> quads;
  std::vector<glm::vec4> clips;
  glm::vec2 screen{1280, 720};
  State() {
    quads.reserve(4096);
    clips.reserve(16);
  }
};
State& S() {
  static State s;
  return s;
}
}  // namespace

void Draw2D::Add(const Quad2D& quad) {
  Quad2D q = quad;
  // A quad with its own clip keeps it as given, without intersecting it with the stack.
  if (q.clip.z <= 0) q.clip = CurrentClip();
  S().quads.push_back(q);
}

void Draw2D::Rect(const glm::vec4& r, const glm::vec4& color, TextureId texture, const glm::vec4& uv) {
  Quad2D q;
  q.texture = texture;
  q.corners[0] = {r.x, r.y};
  q.corners[1] = {r.x + r.z, r.y};
  q.corners[2] = {r.x + r.z, r.y + r.w};
  q.corners[3] = {r.x, r.y + r.w};
  q.uv = uv;
  q.color = color;
  Add(q);
}

void Draw2D::RotatedRect(const glm::vec4& r, float radians, const glm::vec2& pivot, const glm::vec4& color,
                         TextureId texture, const glm::vec4& uv) {
  const float c = std::cos(radians), s = std::sin(radians);
  // With y pointing down, a positive angle turns clockwise on screen: at 90 degrees an offset of
  // (1, 0) becomes (0, 1).
  auto rot = [&](glm::vec2 p) {
    p -= pivot;
    return glm::vec2(p.x * c - p.y * s, p.x * s + p.y * c) + pivot;
  };
  Quad2D q;
  q.texture = texture;
  q.corners[0] = rot({r.x, r.y});
  q.corners[1] = rot({r.x + r.z, r.y});
  q.corners[2] = rot({r.x + r.z, r.y + r.w});
  q.corners[3] = rot({r.x, r.y + r.w});
  q.uv = uv;
  q.color = color;
  Add(q);
}

void Draw2D::PushClip(const glm::vec4& r) {
  glm::vec4 clip = r;
  if (!S().clips.empty()) {
    const glm::vec4 o = S().clips.back();
    const float x0 = std::max(o.x, r.x), y0 = std::max(o.y, r.y);
    const float x1 = std::min(o.x + o.z, r.x + r.z), y1 = std::min(o.y + o.w, r.y + r.w);
    clip = {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
    // Width 0 would read as no clipping. An outer span of 0 to 100 and an inner one of 150 to 200
    // do not meet, so the width becomes 1e-6.
    if (clip.z <= 0) clip.z = 1e-6f;  // empty, but still "clipping"
  }
  S().clips.push_back(clip);
}

void Draw2D::PopClip() {
  if (!S().clips.empty()) S().clips.pop_back();
}

glm::vec4 Draw2D::CurrentClip() { return S().clips.empty() ? glm::vec4(0) : S().clips.back(); }
const std::vector<Quad2D>& Draw2D::Quads() { return S().quads; }
void Draw2D::Clear() {
  S().quads.clear();
  // Dropping leftover clips keeps an unmatched PushClip from affecting the next list.
  S().clips.clear();
}
glm::vec2 Draw2D::ScreenSize() { return S().screen; }
void Draw2D::SetScreenSize(const glm::vec2& size) { S().screen = size; }

}  // namespace engine
