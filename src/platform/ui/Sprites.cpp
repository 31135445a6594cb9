/*
 * Draws a set of white sprites into one 1024-pixel atlas and keeps a table that maps names to
 * sprite definitions. Shapes are signed distance functions: Paint evaluates them per pixel, turns
 * the distance into alpha, and AddRegion records where the result sits. MakeBuiltins runs that
 * sequence, uploads the finished atlas and then fills in the texture id of the regions. Every
 * public function calls EnsureBuiltins first, so the first call of any kind pays for the drawing
 * and later ones only read or change the shared State.
 */
#include "platform/ui/Sprites.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <unordered_map>

#include <glm/geometric.hpp>

#include "platform/runtime/Log.h"

namespace engine::ui {
namespace {

using glm::vec2;

// Marked transparent so that Find can look up a string_view without building a std::string. The
// map's std::equal_to<> has to be transparent as well for that lookup to compile.
struct StringHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// An unordered_map keeps its elements in place when it rehashes, so pointers returned by Find and
// RegisterImage survive later registrations.
struct State {
  bool builtinsMade = false;
  std::unordered_map<std::string, SpriteDef, StringHash, std::equal_to<>> sprites;
  // A copy of the "white" entry, so registering another sprite under that name does not change
  // what White() returns.
  SpriteDef white;
  Image atlas;
};

// The local static is built on first use, so code that runs during static initialisation elsewhere
// can already call in here.
State& S() {
  static State s;
  return s;
}

// ---- signed distances (negative inside), in the shape's own units

float SdCircle(vec2 p, float r) { return glm::length(p) - r; }

// `half` is the outer half size including the rounding: the box is shrunk by `radius` and the
// distance then grown by it again. The length term covers points outside, the min/max term gives
// the negative depth inside.
float SdBox(vec2 p, vec2 half, float radius = 0) {
  const vec2 q = glm::abs(p) - (half - vec2(radius));
  return glm::length(glm::max(q, vec2(0))) + std::min(std::max(q.x, q.y), 0.f) - radius;
}

// A line with round ends; `radius` is half its width. `h` is the position of the nearest point
// along a to b, clamped to the ends. The two points must differ, or the division is 0/0.
float SdSegment(vec2 p, vec2 a, vec2 b, float radius) {
  const vec2 pa = p - a, ba = b - a;
  const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.f, 1.f);
  return glm::length(pa - ba * h) - radius;
}

// `thickness` is the full width, centred on r: r 0.34 with thickness 0.16 covers radii 0.26 to
// 0.42.
float SdRing(vec2 p, float r, float thickness) { return std::abs(glm::length(p) - r) - thickness * 0.5f; }

// Takes the nearest edge for the magnitude and counts edge crossings for the sign, so the points
// may run in either direction. It needs at least one point, and neighbouring points must differ
// because each edge is divided by its squared length.
float SdPolygon(vec2 p, std::initializer_list<vec2> pts) {
  const vec2* v = pts.begin();
  const int n = static_cast<int>(pts.size());
  float d = glm::dot(p - v[0], p - v[0]);
  float s = 1;
  for (int i = 0, j = n - 1; i < n; j = i, ++i) {
    const vec2 e = v[j] - v[i], w = p - v[i];
    const vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.f, 1.f);
    d = std::min(d, glm::dot(b, b));
    const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
    // Flips the sign for an edge that spans p's height on one side of p. An odd number of flips
    // leaves s at -1, which means inside. The half-open tests on y keep a shared vertex from being
    // counted twice.
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

// Combining with min and max keeps the sign right, but the magnitude may be smaller than the true
// distance. That is enough here, since only the zone around zero shapes the edge.
float Union(float a, float b) { return std::min(a, b); }
// Negating b swaps its inside and outside, so what remains is a without b.
float Cut(float a, float b) { return std::max(a, -b); }
float Intersect(float a, float b) { return std::max(a, b); }

vec2 Rotate(vec2 p, float radians) {
  const float c = std::cos(radians), s = std::sin(radians);
  return {p.x * c - p.y * s, p.x * s + p.y * c};
}

// Same method as SdPolygon, on a star of outer radius 1 that is shared by all sizes.
float SdStar(vec2 p, float outer) {
  // Distance to a five-pointed star polygon, built once.
  static std::vector<vec2> pts = [&] {
    std::vector<vec2> v;
    for (int i = 0; i < 10; ++i) {
      // Starts at 90 degrees so that the first tip points up, then steps by 36 degrees,
      // alternating between tips and the inner corners.
      const float a = 3.14159265f * 0.5f + static_cast<float>(i) * 3.14159265f / 5.f;
      const float r = (i % 2 == 0) ? 1.f : 0.44f;
      v.push_back({std::cos(a) * r, std::sin(a) * r});
    }
    return v;
  }();
  const vec2 q = p / outer;
  float d = glm::dot(q - pts[0], q - pts[0]);
  float s = 1;
  const int n = static_cast<int>(pts.size());
  for (int i = 0, j = n - 1; i < n; j = i, ++i) {
    const vec2 e = pts[static_cast<size_t>(j)] - pts[static_cast<size_t>(i)], w = q - pts[static_cast<size_t>(i)];
    const vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.f, 1.f);
    d = std::min(d, glm::dot(b, b));
    const bool c1 = q.y >= pts[static_cast<size_t>(i)].y, c2 = q.y < pts[static_cast<size_t>(j)].y,
               c3 = e.x * w.y > e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  // p was divided by `outer`, so the distance is multiplied by it to return to the caller's units.
  return s * std::sqrt(d) * outer;
}

// ---- icons: distance functions over [-1, 1]², y up

using Shape = std::function<float(vec2)>;

// Names here get the prefix "icon_" when registered, and the table's order is the order of
// packing. Later entries are the first to be left out if the atlas fills up.
const std::vector<std::pair<const char*, Shape>>& IconShapes() {
  static const std::vector<std::pair<const char*, Shape>> icons = {
      {"check", [](vec2 p) {
         return Union(SdSegment(p, {-0.6f, 0.02f}, {-0.17f, -0.42f}, 0.13f),
                      SdSegment(p, {-0.17f, -0.42f}, {0.62f, 0.45f}, 0.13f));
       }},
      {"close", [](vec2 p) {
         return Union(SdSegment(p, {-0.5f, -0.5f}, {0.5f, 0.5f}, 0.13f), SdSegment(p, {-0.5f, 0.5f}, {0.5f, -0.5f}, 0.13f));
       }},
      {"plus", [](vec2 p) {
         return Union(SdSegment(p, {-0.6f, 0}, {0.6f, 0}, 0.13f), SdSegment(p, {0, -0.6f}, {0, 0.6f}, 0.13f));
       }},
      {"minus", [](vec2 p) { return SdSegment(p, {-0.6f, 0}, {0.6f, 0}, 0.13f); }},
      {"arrow_right", [](vec2 p) {
         return Union(SdSegment(p, {-0.22f, 0.58f}, {0.34f, 0}, 0.14f), SdSegment(p, {0.34f, 0}, {-0.22f, -0.58f}, 0.14f));
       }},
      {"arrow_left", [](vec2 p) {
         // Moving the sample point moves the shape the opposite way, so the arrows reuse the
         // right-pointing one. Here x is mirrored.
         p.x = -p.x;
         return Union(SdSegment(p, {-0.22f, 0.58f}, {0.34f, 0}, 0.14f), SdSegment(p, {0.34f, 0}, {-0.22f, -0.58f}, 0.14f));
       }},
      {"arrow_up", [](vec2 p) {
         // Swapping the axes puts the tip, at (0.34, 0) in the right arrow, at (0, 0.34).
         p = {p.y, p.x};
         return Union(SdSegment(p, {-0.22f, 0.58f}, {0.34f, 0}, 0.14f), SdSegment(p, {0.34f, 0}, {-0.22f, -0.58f}, 0.14f));
       }},
      {"arrow_down", [](vec2 p) {
         // A quarter turn: the tip now appears where -p.y is 0.34, below the centre.
         p = {-p.y, p.x};
         return Union(SdSegment(p, {-0.22f, 0.58f}, {0.34f, 0}, 0.14f), SdSegment(p, {0.34f, 0}, {-0.22f, -0.58f}, 0.14f));
       }},
      {"caret_down", [](vec2 p) { return SdPolygon(p, {{-0.5f, 0.25f}, {0.5f, 0.25f}, {0, -0.32f}}) - 0.06f; }},
      {"play", [](vec2 p) { return SdPolygon(p, {{-0.38f, 0.58f}, {-0.38f, -0.58f}, {0.62f, 0}}) - 0.08f; }},
      {"pause", [](vec2 p) {
         return Union(SdBox(p - vec2(-0.3f, 0), {0.15f, 0.58f}, 0.06f), SdBox(p - vec2(0.3f, 0), {0.15f, 0.58f}, 0.06f));
       }},
      {"star", [](vec2 p) { return SdStar(p - vec2(0, -0.06f), 0.95f) - 0.03f; }},
      {"lock", [](vec2 p) {
         const float body = SdBox(p - vec2(0, -0.28f), {0.62f, 0.48f}, 0.12f);
         // -(p.y - 0.2) is negative above y = 0.2, so only the upper half of the ring stays. The
         // legs carry on from its ends at x = ±0.34 with radius 0.08, half the ring's thickness.
         const float arc = Intersect(SdRing(p - vec2(0, 0.2f), 0.34f, 0.16f), -(p.y - 0.2f));
         const float legs = Union(SdSegment(p, {-0.34f, 0.2f}, {-0.34f, -0.1f}, 0.08f),
                                  SdSegment(p, {0.34f, 0.2f}, {0.34f, -0.1f}, 0.08f));
         const float hole = Union(SdCircle(p - vec2(0, -0.2f), 0.12f), SdBox(p - vec2(0, -0.38f), {0.05f, 0.15f}));
         return Cut(Union(body, Union(arc, legs)), hole);
       }},
      {"coin", [](vec2 p) {
         const float disc = SdCircle(p, 0.9f);
         const float groove = SdRing(p, 0.68f, 0.09f);
         const float star = SdStar(p, 0.42f);
         // The cut parts are transparent, so groove and star show whatever is drawn behind the
         // coin.
         return Cut(Cut(disc, groove), star);
       }},
      {"gem", [](vec2 p) {
         const float body = SdPolygon(p, {{-0.88f, 0.3f}, {-0.48f, 0.72f}, {0.48f, 0.72f}, {0.88f, 0.3f}, {0, -0.82f}});
         const float lines = Union(SdSegment(p, {-0.9f, 0.3f}, {0.9f, 0.3f}, 0.035f),
                                   Union(SdSegment(p, {-0.28f, 0.3f}, {0, -0.8f}, 0.035f),
                                         SdSegment(p, {0.28f, 0.3f}, {0, -0.8f}, 0.035f)));
         return Cut(body, lines);
       }},
      {"key", [](vec2 p) {
         // Turning the point anticlockwise turns the drawn key clockwise, by about 34 degrees,
         // which lifts the head to the upper left.
         p = Rotate(p, 0.6f);
         const float head = SdRing(p - vec2(-0.48f, 0), 0.28f, 0.17f);
         const float shaft = SdSegment(p, {-0.2f, 0}, {0.82f, 0}, 0.09f);
         const float teeth = Union(SdBox(p - vec2(0.55f, -0.2f), {0.07f, 0.17f}), SdBox(p - vec2(0.76f, -0.16f), {0.06f, 0.13f}));
         return Union(Union(head, shaft), teeth);
       }},
      {"gear", [](vec2 p) {
         const float sector = 2 * 3.14159265f / 8;
         float a = std::atan2(p.y, p.x);
         // Folds the angle into one 45-degree sector centred on the x axis, so a single box draws
         // eight teeth. Adding eight sectors keeps fmod's argument positive, as atan2 goes down to
         // -180 degrees. For 50 degrees: 50 + 22.5 + 360 = 432.5, the remainder by 45 is 27.5,
         // minus 22.5 gives 5.
         a = std::fmod(a + sector * 0.5f + 8 * sector, sector) - sector * 0.5f;
         const vec2 q = glm::length(p) * vec2(std::cos(a), std::sin(a));
         const float teeth = SdBox(q - vec2(0.78f, 0), {0.17f, 0.16f}, 0.05f);
         return Cut(Union(SdCircle(p, 0.64f), teeth), SdCircle(p, 0.26f));
       }},
      {"home", [](vec2 p) {
         const float roof = SdPolygon(p, {{-0.88f, 0.02f}, {0, 0.85f}, {0.88f, 0.02f}});
         const float body = SdBox(p - vec2(0, -0.4f), {0.6f, 0.46f}, 0.05f);
         return Cut(Union(roof, body), SdBox(p - vec2(0, -0.58f), {0.16f, 0.3f}, 0.04f));
       }},
      {"cart", [](vec2 p) {
         // Subtracting a constant from a distance grows the shape by that much and rounds its
         // corners; other icons do the same with their polygons.
         const float basket = SdPolygon(p, {{-0.7f, 0.45f}, {0.85f, 0.45f}, {0.62f, -0.22f}, {-0.5f, -0.22f}}) - 0.03f;
         const float handle = SdSegment(p, {-0.7f, 0.45f}, {-0.92f, 0.72f}, 0.08f);
         const float wheels = Union(SdCircle(p - vec2(-0.38f, -0.58f), 0.16f), SdCircle(p - vec2(0.46f, -0.58f), 0.16f));
         return Union(Union(basket, handle), wheels);
       }},
      {"trophy", [](vec2 p) {
         // Keeps the part of the circle below y = 0.78, a flat top that falls within the rim's
         // height of 0.66 to 0.82.
         const float cup = Intersect(SdCircle(p - vec2(0, 0.3f), 0.55f), p.y - 0.78f);
         const float rim = SdBox(p - vec2(0, 0.74f), {0.56f, 0.08f}, 0.03f);
         // Each ring is halved at its own centre line so that only the outward half shows beside
         // the cup.
         const float handles = Union(Intersect(SdRing(p - vec2(-0.55f, 0.45f), 0.22f, 0.1f), p.x + 0.55f),
                                     Intersect(SdRing(p - vec2(0.55f, 0.45f), 0.22f, 0.1f), -(p.x - 0.55f)));
         const float stem = SdBox(p - vec2(0, -0.35f), {0.1f, 0.3f});
         const float base = SdBox(p - vec2(0, -0.74f), {0.46f, 0.11f}, 0.05f);
         return Union(Union(Union(cup, rim), handles), Union(stem, base));
       }},
      {"clock", [](vec2 p) {
         const float rim = SdRing(p, 0.78f, 0.15f);
         const float hands = Union(SdSegment(p, {0, 0}, {0, 0.5f}, 0.08f), SdSegment(p, {0, 0}, {0.36f, -0.16f}, 0.08f));
         return Union(rim, hands);
       }},
      {"flag", [](vec2 p) {
         const float pole = SdSegment(p, {-0.58f, -0.88f}, {-0.58f, 0.84f}, 0.07f);
         const float cloth = SdPolygon(p, {{-0.55f, 0.86f}, {0.78f, 0.5f}, {-0.55f, 0.12f}}) - 0.03f;
         return Union(pole, cloth);
       }},
      {"video", [](vec2 p) {
         const float body = SdBox(p - vec2(-0.16f, 0), {0.58f, 0.44f}, 0.13f);
         const float lens = SdPolygon(p, {{0.42f, 0}, {0.9f, 0.38f}, {0.9f, -0.38f}}) - 0.04f;
         return Union(body, lens);
       }},
      {"cloud", [](vec2 p) {
         float d = SdCircle(p - vec2(-0.45f, -0.12f), 0.36f);
         d = Union(d, SdCircle(p - vec2(0.05f, 0.14f), 0.5f));
         d = Union(d, SdCircle(p - vec2(0.52f, -0.14f), 0.34f));
         return Union(d, SdBox(p - vec2(0.02f, -0.3f), {0.5f, 0.18f}, 0.1f));
       }},
      {"speed", [](vec2 p) {
         // Keeps the ring above y = -0.35. Its centre is at -0.12, so the dial reaches a little
         // past a half circle.
         const float arc = Intersect(SdRing(p - vec2(0, -0.12f), 0.78f, 0.15f), -(p.y + 0.35f));
         const float needle = SdSegment(p, {0, -0.12f}, {0.42f, 0.32f}, 0.09f);
         return Union(Union(arc, needle), SdCircle(p - vec2(0, -0.12f), 0.16f));
       }},
      {"bike", [](vec2 p) {
         const float wheels = Union(SdRing(p - vec2(-0.56f, -0.36f), 0.3f, 0.12f), SdRing(p - vec2(0.6f, -0.36f), 0.3f, 0.12f));
         float frame = SdSegment(p, {-0.56f, -0.36f}, {-0.12f, 0.12f}, 0.07f);
         frame = Union(frame, SdSegment(p, {-0.12f, 0.12f}, {0.36f, 0.14f}, 0.09f));
         frame = Union(frame, SdSegment(p, {0.36f, 0.14f}, {0.6f, -0.36f}, 0.07f));
         frame = Union(frame, SdSegment(p, {0.36f, 0.14f}, {0.44f, 0.46f}, 0.06f));
         frame = Union(frame, SdSegment(p, {0.3f, 0.5f}, {0.6f, 0.5f}, 0.06f));
         frame = Union(frame, SdSegment(p, {-0.45f, 0.24f}, {0.0f, 0.24f}, 0.07f));
         frame = Union(frame, SdBox(p - vec2(0.08f, -0.12f), {0.2f, 0.13f}, 0.05f));
         return Union(wheels, frame);
       }},
      {"info", [](vec2 p) {
         const float mark = Union(SdCircle(p - vec2(0, 0.42f), 0.12f), SdSegment(p, {0, 0.12f}, {0, -0.48f}, 0.11f));
         return Cut(SdCircle(p, 0.9f), mark);
       }},
      {"globe", [](vec2 p) {
         float d = SdRing(p, 0.82f, 0.12f);
         d = Union(d, SdSegment(p, {-0.82f, 0}, {0.82f, 0}, 0.05f));
         d = Union(d, SdSegment(p, {0, -0.82f}, {0, 0.82f}, 0.05f));
         // Doubling x squeezes the ring into an ellipse half as wide, for the meridians. It also
         // makes the distance change up to twice as fast, and the factor 0.5 brings it back so the
         // edge does not turn jagged. The disc keeps the result inside the globe.
         d = Union(d, Intersect(SdRing(vec2(p.x * 2.f, p.y), 0.82f, 0.2f) * 0.5f, glm::length(p) - 0.82f));
         d = Union(d, Intersect(SdSegment(p, {-0.82f, 0.42f}, {0.82f, 0.42f}, 0.045f), glm::length(p) - 0.82f));
         d = Union(d, Intersect(SdSegment(p, {-0.82f, -0.42f}, {0.82f, -0.42f}, 0.045f), glm::length(p) - 0.82f));
         return d;
       }},
      {"sound", [](vec2 p) {
         const float speaker =
             SdPolygon(p, {{-0.78f, 0.24f}, {-0.4f, 0.24f}, {0.05f, 0.62f}, {0.05f, -0.62f}, {-0.4f, -0.24f}, {-0.78f, -0.24f}}) -
             0.03f;
         // Both waves share a centre and are cut by a vertical line, leaving arcs open towards the
         // speaker.
         const float w1 = Intersect(SdRing(p - vec2(0.05f, 0), 0.42f, 0.11f), -(p.x - 0.3f));
         const float w2 = Intersect(SdRing(p - vec2(0.05f, 0), 0.72f, 0.11f), -(p.x - 0.42f));
         return Union(speaker, Union(w1, w2));
       }},
      {"music", [](vec2 p) {
         float d = Union(SdCircle(p - vec2(-0.38f, -0.52f), 0.24f), SdCircle(p - vec2(0.44f, -0.38f), 0.24f));
         d = Union(d, SdSegment(p, {-0.16f, -0.52f}, {-0.16f, 0.6f}, 0.07f));
         d = Union(d, SdSegment(p, {0.66f, -0.38f}, {0.66f, 0.76f}, 0.07f));
         return Union(d, SdPolygon(p, {{-0.23f, 0.7f}, {0.73f, 0.86f}, {0.73f, 0.56f}, {-0.23f, 0.4f}}));
       }},
      {"trash", [](vec2 p) {
         const float lid = Union(SdBox(p - vec2(0, 0.58f), {0.66f, 0.08f}, 0.03f), SdBox(p - vec2(0, 0.7f), {0.2f, 0.1f}, 0.04f));
         float body = SdPolygon(p, {{-0.52f, 0.42f}, {0.52f, 0.42f}, {0.42f, -0.86f}, {-0.42f, -0.86f}}) - 0.03f;
         body = Cut(body, SdSegment(p, {-0.2f, 0.22f}, {-0.17f, -0.65f}, 0.05f));
         body = Cut(body, SdSegment(p, {0.2f, 0.22f}, {0.17f, -0.65f}, 0.05f));
         return Union(lid, body);
       }},
      {"save", [](vec2 p) {
         float d = SdPolygon(p, {{-0.78f, 0.78f}, {0.5f, 0.78f}, {0.78f, 0.5f}, {0.78f, -0.78f}, {-0.78f, -0.78f}}) - 0.02f;
         d = Cut(d, SdBox(p - vec2(0, -0.36f), {0.46f, 0.3f}, 0.04f));
         return Cut(d, SdBox(p - vec2(-0.06f, 0.52f), {0.36f, 0.2f}, 0.03f));
       }},
      {"load", [](vec2 p) {
         float d = SdSegment(p, {0, 0.75f}, {0, -0.3f}, 0.1f);
         d = Union(d, SdSegment(p, {-0.4f, 0.08f}, {0, -0.34f}, 0.1f));
         d = Union(d, SdSegment(p, {0.4f, 0.08f}, {0, -0.34f}, 0.1f));
         return Union(d, SdSegment(p, {-0.72f, -0.74f}, {0.72f, -0.74f}, 0.1f));
       }},
      {"heart", [](vec2 p) {
         float d = Union(SdCircle(p - vec2(-0.36f, 0.24f), 0.42f), SdCircle(p - vec2(0.36f, 0.24f), 0.42f));
         // The triangle's upper corners lie about 0.43 from the circle centres, close to their
         // 0.42 radius, so the outlines run into each other.
         return Union(d, SdPolygon(p, {{-0.76f, 0.08f}, {0.76f, 0.08f}, {0, -0.8f}}));
       }},
  };
  return icons;
}

// ---- atlas drawing

struct Packer {
  // Fills rows from left to right and top to bottom without going back to free space. A row is as
  // tall as its tallest item.
  int x = 0, y = 0, rowHeight = 0;
  static constexpr int kSize = 1024;
  // On false the outputs keep their old values, so a caller must not paint. `w` must not exceed
  // kSize, as the width is not checked again after moving to a new row. With 96-pixel icons the
  // step is 98: the tenth starts at 882 and ends at 978, the eleventh would end at 1076 and opens
  // a new row.
  bool Place(int w, int h, int& outX, int& outY) {
    // Empty pixels between neighbours, so filtered sampling at one sprite's edge does not pick up
    // the next.
    constexpr int gap = 2;
    if (x + w > kSize) {
      x = 0;
      y += rowHeight + gap;
      rowHeight = 0;
    }
    if (y + h > kSize) return false;
    outX = x;
    outY = y;
    x += w + gap;
    rowHeight = std::max(rowHeight, h);
    return true;
  }
};

// Adding 0.5 before the cast rounds to nearest: 0.5 gives 128 and 1 gives 255.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }

// Fills a w×h region with white and the alpha from `coverage(px, py)` (pixel centres).
template <typename F>
void Paint(Image& img, int ox, int oy, int w, int h, F coverage) {
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* px = img.Pixel(ox + x, oy + y);
      // The colour is white even where alpha is 0, so filtering across an edge blends alpha only
      // and brings in no dark fringe.
      px[0] = px[1] = px[2] = 255;
      px[3] = ToByte(coverage(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
    }
  }
}

// Takes atlas pixels and stores normalised uv. The texture id stays 0 until MakeBuiltins has
// uploaded the atlas. At the default of 2 pixels per unit, a 96-pixel region measures 48 UI units.
void AddRegion(const std::string& name, int x, int y, int w, int h, glm::vec4 border, float ppu = 2) {
  constexpr float inv = 1.f / static_cast<float>(Packer::kSize);
  SpriteDef def;
  def.uv = {static_cast<float>(x) * inv, static_cast<float>(y) * inv, static_cast<float>(x + w) * inv,
            static_cast<float>(y + h) * inv};
  def.pixelSize = {static_cast<float>(w), static_cast<float>(h)};
  def.border = border;
  def.pixelsPerUnit = ppu;
  S().sprites[name] = def;
}

// The order matters: draw and register the regions, upload, assign the texture id, then copy
// "white". With the present sizes the last icon row ends at pixel row 616, so there is height to
// spare. Only the icon loop checks Place, so recheck that sum when adding or enlarging the other
// shapes.
void MakeBuiltins() {
  State& s = S();
  // Set before any drawing, so a call to EnsureBuiltins from within this work would not start it
  // again.
  s.builtinsMade = true;
  s.atlas = Image(Packer::kSize, Packer::kSize);
  Image& img = s.atlas;
  Packer pack;
  int x = 0, y = 0;

  // Plain white, sampled in its middle so filtering never reaches an edge.
  pack.Place(8, 8, x, y);
  Paint(img, x, y, 8, 8, [](float, float) { return 1.f; });
  AddRegion("white", x + 2, y + 2, 4, 4, glm::vec4(0));

  // Rounded rectangles for panels and buttons: filled, outlined, and a soft shadow.
  auto roundedRect = [&](const std::string& name, float radius, float stroke, float blur) {
    // Room for the soft edge around the shape; a blur of 28 gives 30 pixels.
    const int margin = 2 + static_cast<int>(std::ceil(blur));
    // Two corners, two margins and a 4-pixel middle: radius 24 without blur gives 48 + 4 + 4 = 56.
    const int side = static_cast<int>(radius) * 2 + margin * 2 + 4;
    pack.Place(side, side, x, y);
    const float half = static_cast<float>(side) * 0.5f;
    const float inner = half - static_cast<float>(margin);
    Paint(img, x, y, side, side, [&](float px, float py) {
      const float d = SdBox(vec2(px - half, py - half), vec2(inner), radius);
      if (blur > 0) {
        // Runs from 0 at 0.35 blur inside the edge to 1 at one blur outside. At the edge itself t
        // is about 0.26 and alpha about 0.49. It reaches zero before the margin ends, so the
        // shadow has no visible cut.
        const float t = std::clamp((d + blur * 0.35f) / (blur * 1.35f), 0.f, 1.f);
        return (1 - t) * (1 - t) * 0.9f;
      }
      // The stroke lies wholly inside the shape, from d = -stroke to 0, so an outline lines up
      // with the filled panel of the same radius.
      if (stroke > 0) return std::clamp(0.5f - (std::abs(d + stroke * 0.5f) - stroke * 0.5f), 0.f, 1.f);
      // Distances are in pixels, which makes this a one-pixel ramp: full at -0.5, half on the
      // edge, none at 0.5.
      return std::clamp(0.5f - d, 0.f, 1.f);
    });
    // The slice border covers margin, corner and one pixel of straight edge. For "panel" that is
    // 27 on each side of 56, leaving 2 uniform pixels to stretch.
    const float b = radius + static_cast<float>(margin) + 1;
    AddRegion(name, x, y, side, side, glm::vec4(b));
  };
  roundedRect("panel", 24, 0, 0);
  roundedRect("panel_sm", 12, 0, 0);
  roundedRect("panel_lg", 40, 0, 0);
  roundedRect("panel_outline", 24, 4, 0);
  roundedRect("pill", 64, 0, 0);
  roundedRect("pill_outline", 64, 5, 0);
  roundedRect("shadow", 24, 0, 28);
  roundedRect("shadow_pill", 64, 0, 28);

  // Passes coordinates relative to the centre and a radius 2 pixels short of the region, so the
  // smooth edge is not clipped: 62 for a side of 128.
  auto disc = [&](const std::string& name, int side, auto coverage) {
    pack.Place(side, side, x, y);
    const float half = static_cast<float>(side) * 0.5f;
    Paint(img, x, y, side, side, [&](float px, float py) { return coverage(vec2(px - half, py - half), half - 2); });
    AddRegion(name, x, y, side, side, glm::vec4(0));
  };
  disc("circle", 128, [](vec2 p, float r) { return std::clamp(0.5f - SdCircle(p, r), 0.f, 1.f); });
  // SdRing centres its thickness, so the radius is reduced by half of 14 to put the outer edge at
  // r, level with "circle".
  disc("ring", 128, [](vec2 p, float r) { return std::clamp(0.5f - SdRing(p, r - 7, 14), 0.f, 1.f); });
  disc("ring_thin", 128, [](vec2 p, float r) { return std::clamp(0.5f - SdRing(p, r - 3, 6), 0.f, 1.f); });
  disc("glow", 128, [](vec2 p, float r) {
    // Falls from 1 at the centre to 0 at r; squaring makes it fade gently at the rim, with 0.25
    // halfway out.
    const float t = std::clamp(1 - glm::length(p) / r, 0.f, 1.f);
    return t * t;
  });

  pack.Place(4, 64, x, y);
  Paint(img, x, y, 4, 64, [](float, float py) { return 1 - py / 64.f; });
  // Leaves out the first and last row, so filtering at the ends stays within the gradient.
  AddRegion("gradient_v", x, y + 1, 4, 62, glm::vec4(0));
  pack.Place(64, 4, x, y);
  Paint(img, x, y, 64, 4, [](float px, float) { return 1 - px / 64.f; });
  AddRegion("gradient_h", x + 1, y, 62, 4, glm::vec4(0));

  constexpr int kIcon = 96;
  for (const auto& [name, shape] : IconShapes()) {
    // Icons that no longer fit are not registered, and Find returns nullptr for them.
    if (!pack.Place(kIcon, kIcon, x, y)) break;
    // A plain reference for the lambda to capture; structured bindings cannot be captured before
    // C++20.
    const Shape& sd = shape;
    Paint(img, x, y, kIcon, kIcon, [&](float px, float py) {
      // Maps the pixels to [-1, 1] and flips y, since image rows run down and the shapes have y
      // up.
      const vec2 p(px / (kIcon * 0.5f) - 1.f, 1.f - py / (kIcon * 0.5f));
      // One shape unit is 48 pixels, so scaling the distance keeps the edge ramp one pixel wide.
      return std::clamp(0.5f - sd(p) * (kIcon * 0.5f), 0.f, 1.f);
    });
    AddRegion(std::string("icon_") + name, x, y, kIcon, kIcon, glm::vec4(0), 2);
  }

  // Uploaded after the last Paint. The image is not moved, unlike in RegisterImage, because
  // BuiltinAtlas returns it later.
  const TextureId tex = Textures::Create(img, true, false);
  for (auto& [name, def] : s.sprites) {
    if (def.texture == 0) def.texture = tex;
  }
  // Must follow the loop above, or the copy would keep texture id 0.
  s.white = s.sprites["white"];
}

void EnsureBuiltins() {
  if (!S().builtinsMade) MakeBuiltins();
}

}  // namespace

// The pointer stays usable as entries are not erased here, but registering the same name again
// changes the definition it points to.
const SpriteDef* Sprites::Find(std::string_view name) {
  EnsureBuiltins();
  auto& map = S().sprites;
  auto it = map.find(name);
  return it == map.end() ? nullptr : &it->second;
}

// Making the built-ins first lets a caller replace one by name; otherwise the later drawing would
// overwrite the caller's sprite.
void Sprites::Register(const std::string& name, const SpriteDef& sprite) {
  EnsureBuiltins();
  S().sprites[name] = sprite;
}

const SpriteDef* Sprites::RegisterImage(const std::string& name, Image image, const glm::vec4& border,
                                        float pixelsPerUnit, bool filter) {
  EnsureBuiltins();
  // Returning here leaves a sprite already registered under this name as it was.
  if (image.Empty()) {
    Log::Warn("Sprites: \"{}\" has an empty image and was not registered", name);
    return nullptr;
  }
  SpriteDef def;
  // The size is read before the image is moved into the texture below. uv keeps its default, the
  // whole image.
  def.pixelSize = {static_cast<float>(image.width), static_cast<float>(image.height)};
  def.border = border;
  // NativeSize divides by this, so zero or less becomes 1.
  def.pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 1;
  def.texture = Textures::Create(std::move(image), filter, false);
  auto& slot = S().sprites[name];
  slot = def;
  return &slot;
}

std::vector<std::string> Sprites::Names() {
  EnsureBuiltins();
  std::vector<std::string> names;
  for (const auto& [name, def] : S().sprites) names.push_back(name);
  // The map has no fixed order; sorting makes the list the same each time.
  std::sort(names.begin(), names.end());
  return names;
}

const SpriteDef& Sprites::White() {
  EnsureBuiltins();
  return S().white;
}

const Image* Sprites::BuiltinAtlas() {
  EnsureBuiltins();
  return &S().atlas;
}

}  // namespace engine::ui
