/*
 * Builds flat-shaded triangle meshes from simple shapes. Each shape works out its corners in local
 * space with a rough outward direction; Quad and EmitFacing use that to pick the winding, and
 * EmitQuad and Emit apply the current transform, drop faces without area, compute the normal and
 * append to the shared vertex and index lists. Merge skips this path and copies a finished mesh
 * in. Colour, transform and submesh are running state that affects only what is added later, and
 * Build copies the result into a Mesh.
 */
#include "platform/render/MeshBuilder.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/matrix.hpp>

namespace engine {
namespace {
// Applied to the squared cross product this means an area below about 5e-7; EmitQuad and Extrude
// also use it for squared lengths, where it means 1e-6.
constexpr float kDegenerate = 1e-12f;  // squared length below which a triangle has no area

glm::vec3 Cross(const glm::vec3& a, const glm::vec3& b) { return glm::cross(a, b); }
}  // namespace

MeshBuilder::MeshBuilder() {
  // Room for 64 quads at 4 vertices and 6 indices each before the first regrowth.
  vertices_.reserve(256);
  indices_.reserve(384);
}

MeshBuilder& MeshBuilder::SetColor(const glm::vec4& color) {
  color_ = color;
  return *this;
}

MeshBuilder& MeshBuilder::SetTransform(const glm::mat4& m) {
  transform_ = m;
  normalMatrix_ = glm::transpose(glm::inverse(glm::mat3(m)));
  // A negative determinant, such as -1 for a scale of (-1, 1, 1), means the transform turns every
  // winding inside out, which the emitters must undo.
  mirrored_ = glm::determinant(glm::mat3(m)) < 0.f;
  return *this;
}

// Closes the current submesh and opens an empty one at the end of the index list. After one box
// (36 indices) the first call gives {0, 36} and {36, 0}; the open count of 0 is filled in by the
// next call or by Build. Calling it before any shape leaves submesh 0 empty, which still takes up
// a material slot.
MeshBuilder& MeshBuilder::NextSubmesh() {
  const auto count = static_cast<uint32_t>(indices_.size());
  if (submeshes_.empty()) {
    submeshes_.push_back({0, count});
  } else {
    Submesh& last = submeshes_.back();
    last.indexCount = count - last.firstIndex;
  }
  submeshes_.push_back({count, 0});
  return *this;
}

void MeshBuilder::Emit(const glm::vec3& a0, const glm::vec3& b0, const glm::vec3& c0, const glm::vec4& color) {
  glm::vec3 a = glm::vec3(transform_ * glm::vec4(a0, 1.f));
  glm::vec3 b = glm::vec3(transform_ * glm::vec4(b0, 1.f));
  glm::vec3 c = glm::vec3(transform_ * glm::vec4(c0, 1.f));
  // Swapped before the cross product, so the winding and the normal computed from it both stay
  // outward under a mirroring transform.
  if (mirrored_) std::swap(b, c);
  const glm::vec3 n = Cross(b - a, c - a);
  const float len2 = glm::dot(n, n);
  // Written as a negated comparison so that NaN corners are dropped as well.
  if (!(len2 > kDegenerate)) return;
  const glm::vec3 normal = n / std::sqrt(len2);
  const auto base = static_cast<uint32_t>(vertices_.size());
  vertices_.push_back({a, normal, color, {0.f, 0.f}});
  vertices_.push_back({b, normal, color, {1.f, 0.f}});
  vertices_.push_back({c, normal, color, {1.f, 1.f}});
  indices_.insert(indices_.end(), {base, base + 1, base + 2});
}

// Emits a quad whose corners go around its edge, with one normal for all of them even if they are
// not quite in a plane.
void MeshBuilder::EmitQuad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, const glm::vec4& color) {
  a = glm::vec3(transform_ * glm::vec4(a, 1.f));
  b = glm::vec3(transform_ * glm::vec4(b, 1.f));
  c = glm::vec3(transform_ * glm::vec4(c, 1.f));
  d = glm::vec3(transform_ * glm::vec4(d, 1.f));
  glm::vec2 uv[4] = {{0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}, {0.f, 1.f}};
  if (mirrored_) {
    std::swap(b, d);
    // The texture coordinates move with their corners, so mirroring does not change which corner
    // gets which.
    std::swap(uv[1], uv[3]);
  }
  // The cross product of the diagonals still gives a normal when two neighbouring corners
  // coincide, where one taken from a single corner's edges could be zero.
  const glm::vec3 n = Cross(c - a, d - b);
  const float len2 = glm::dot(n, n);
  if (!(len2 > kDegenerate)) return;
  // A quad with two coinciding corners (a pole of a sphere, the tip of a lathe) is a triangle.
  const glm::vec3 p[4] = {a, b, c, d};
  int keep[4], k = 0;
  for (int i = 0; i < 4; ++i) {
    // Compares each corner with the one before it, wrapping around: if a and d coincide, a is
    // dropped and b, c, d remain.
    const glm::vec3 e = p[i] - p[(i + 3) % 4];
    if (glm::dot(e, e) > kDegenerate) keep[k++] = i;
  }
  if (k < 3) return;
  const glm::vec3 normal = n / std::sqrt(len2);
  const auto base = static_cast<uint32_t>(vertices_.size());
  for (int i = 0; i < k; ++i) vertices_.push_back({p[keep[i]], normal, color, uv[keep[i]]});
  // Indices count the kept corners, not the original four, so the first triangle is right for
  // three or four of them.
  indices_.insert(indices_.end(), {base, base + 1, base + 2});
  if (k == 4) indices_.insert(indices_.end(), {base, base + 2, base + 3});
}

void MeshBuilder::EmitFacing(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& outward) {
  EmitFacing(a, b, c, outward, color_);
}

void MeshBuilder::EmitFacing(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& outward,
                             const glm::vec4& color) {
  // Only the sign matters, so outward need not be unit length or exact; it just has to lie on the
  // correct side of the face.
  if (glm::dot(Cross(b - a, c - a), outward) >= 0.f) {
    Emit(a, b, c, color);
  } else {
    Emit(a, c, b, color);
  }
}

void MeshBuilder::Triangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) { Emit(a, b, c, color_); }

void MeshBuilder::Quad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
                       const glm::vec3& outward) {
  // Tested in local space, before the transform; EmitQuad handles mirroring separately, so the two
  // corrections do not get in each other's way.
  if (glm::dot(Cross(c - a, d - b), outward) < 0.f) {
    EmitQuad(a, d, c, b, color_);
  } else {
    EmitQuad(a, b, c, d, color_);
  }
}

void MeshBuilder::Box(const glm::vec3& center, const glm::vec3& size) {
  // abs lets a negative size give the same box instead of swapping lo and hi. With one axis at 0
  // the four faces along it have no area and are dropped, leaving two back to back.
  const glm::vec3 h = glm::abs(size) * 0.5f;
  const glm::vec3 lo = center - h, hi = center + h;
  // Each face: its four corners around it, and its outward axis.
  Quad({hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z}, {1, 0, 0});
  Quad({lo.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, hi.y, lo.z}, {-1, 0, 0});
  Quad({lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z}, {0, 1, 0});
  Quad({lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}, {0, -1, 0});
  Quad({lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {0, 0, 1});
  Quad({lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, lo.y, lo.z}, {0, 0, -1});
}

// Builds the wall slice by slice upward from base, the centre of the bottom ring. Slices share no
// vertices, which keeps each one flat-shaded.
void MeshBuilder::Cylinder(const glm::vec3& base, float radius, float height, int segments, bool caps) {
  if (segments < 3) segments = 3;
  const glm::vec3 up(0.f, height, 0.f);
  const float step = glm::two_pi<float>() / static_cast<float>(segments);
  for (int i = 0; i < segments; ++i) {
    const float t0 = step * static_cast<float>(i), t1 = step * static_cast<float>(i + 1);
    const glm::vec3 p0 = base + glm::vec3(std::cos(t0) * radius, 0.f, std::sin(t0) * radius);
    const glm::vec3 p1 = base + glm::vec3(std::cos(t1) * radius, 0.f, std::sin(t1) * radius);
    // The middle angle of the slice serves as its outward direction: with 4 segments the first
    // slice faces 45°.
    const float tm = (t0 + t1) * 0.5f;
    Quad(p0, p0 + up, p1 + up, p1, {std::cos(tm), 0.f, std::sin(tm)});
    if (caps) {
      EmitFacing(base + up, p0 + up, p1 + up, {0.f, 1.f, 0.f});
      EmitFacing(base, p0, p1, {0.f, -1.f, 0.f});
    }
  }
}

void MeshBuilder::Cone(const glm::vec3& base, float radius, float height, int segments, bool cap) {
  if (segments < 3) segments = 3;
  const glm::vec3 tip = base + glm::vec3(0.f, height, 0.f);
  const float step = glm::two_pi<float>() / static_cast<float>(segments);
  for (int i = 0; i < segments; ++i) {
    const float t0 = step * static_cast<float>(i), t1 = step * static_cast<float>(i + 1);
    const glm::vec3 p0 = base + glm::vec3(std::cos(t0) * radius, 0.f, std::sin(t0) * radius);
    const glm::vec3 p1 = base + glm::vec3(std::cos(t1) * radius, 0.f, std::sin(t1) * radius);
    const float tm = (t0 + t1) * 0.5f;
    // The wall's normal leans up by radius / height: radius 1 and height 2 give a y of 0.5 for
    // each unit outward. The max avoids dividing by zero for a flat cone.
    const glm::vec3 out(std::cos(tm), radius / std::max(height, 1e-6f), std::sin(tm));
    EmitFacing(tip, p0, p1, out);
    if (cap) EmitFacing(base, p0, p1, {0.f, -1.f, 0.f});
  }
}

void MeshBuilder::Sphere(const glm::vec3& center, float radius, int segments, int rings) {
  if (segments < 3) segments = 3;
  if (rings < 2) rings = 2;
  auto point = [&](int ring, int seg) {
    // Ring 0 is the bottom pole and the last ring the top one: 4 rings give latitudes -90°, -45°,
    // 0°, 45° and 90°.
    const float lat = -glm::half_pi<float>() + glm::pi<float>() * static_cast<float>(ring) / static_cast<float>(rings);
    const float lon = glm::two_pi<float>() * static_cast<float>(seg) / static_cast<float>(segments);
    return center + radius * glm::vec3(std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon));
  };
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      const glm::vec3 a = point(r, s), b = point(r + 1, s), c = point(r + 1, s + 1), d = point(r, s + 1);
      // At the poles two corners meet and EmitQuad reduces the quad to a triangle. Outward is
      // simply from the centre to the middle of the face.
      Quad(a, b, c, d, (a + b + c + d) * 0.25f - center);
    }
  }
}

// Turns a profile around the Y axis, with x as the radius and y as the height. Ends are not
// capped, so a closed shape needs a profile that starts and ends at x = 0.
void MeshBuilder::Lathe(const std::vector<glm::vec2>& profile, int segments) {
  if (profile.size() < 2) return;
  if (segments < 3) segments = 3;
  const float step = glm::two_pi<float>() / static_cast<float>(segments);
  for (size_t j = 0; j + 1 < profile.size(); ++j) {
    const glm::vec2 p0 = profile[j], p1 = profile[j + 1];
    const glm::vec2 t = p1 - p0;
    // From (1, 0) to (1, 2) this gives (2, 0), away from the axis; listing the same points top to
    // bottom would make the surface face inward.
    const glm::vec2 n2(t.y, -t.x);  // outward: right of the bottom-to-top direction
    for (int i = 0; i < segments; ++i) {
      const float t0 = step * static_cast<float>(i), t1 = step * static_cast<float>(i + 1);
      auto at = [](glm::vec2 p, float th) { return glm::vec3(p.x * std::cos(th), p.y, p.x * std::sin(th)); };
      const float tm = (t0 + t1) * 0.5f;
      const glm::vec3 out = glm::vec3(std::cos(tm), 0.f, std::sin(tm)) * n2.x + glm::vec3(0.f, n2.y, 0.f);
      Quad(at(p0, t0), at(p1, t0), at(p1, t1), at(p0, t1), out);
    }
  }
}

// Sweeps a profile along a path, with profile x along each point's right vector and y along its up
// vector. The two ends stay open, and fewer than two points in either list add nothing.
void MeshBuilder::Extrude(const std::vector<glm::vec2>& profile, const std::vector<glm::vec3>& path,
                          bool closedProfile, bool doubleSided) {
  if (profile.size() < 2 || path.size() < 2) return;
  const size_t n = path.size();
  std::vector<glm::vec3> right(n), up(n);
  for (size_t i = 0; i < n; ++i) {
    // The direction at a point runs from its previous to its next neighbour, so bends are shared
    // evenly; the first and last points use their single neighbour.
    glm::vec3 t = path[std::min(i + 1, n - 1)] - path[i == 0 ? 0 : i - 1];
    if (glm::dot(t, t) < kDegenerate) t = {0.f, 0.f, 1.f};
    t = glm::normalize(t);
    glm::vec3 r = Cross(glm::vec3(0.f, 1.f, 0.f), t);
    // On a vertical path the cross product with the Y axis vanishes, so world X stands in for
    // right.
    r = glm::dot(r, r) < 1e-8f ? glm::vec3(1.f, 0.f, 0.f) : glm::normalize(r);
    right[i] = r;
    up[i] = Cross(t, r);
  }
  glm::vec2 centroid(0.f);
  for (const glm::vec2& p : profile) centroid += p;
  centroid /= static_cast<float>(profile.size());
  // A closed profile gets one more edge, from the last point back to the first: 4 points make 4
  // edges instead of 3.
  const size_t segs = closedProfile ? profile.size() : profile.size() - 1;
  for (size_t i = 0; i + 1 < n; ++i) {
    auto at = [&](size_t ring, glm::vec2 p) { return path[ring] + right[ring] * p.x + up[ring] * p.y; };
    for (size_t j = 0; j < segs; ++j) {
      const glm::vec2 p0 = profile[j], p1 = profile[(j + 1) % profile.size()];
      // A closed profile faces away from the average of its points, which suits roughly convex
      // outlines. An open one faces right of its drawing direction, so on a level path a line from
      // (1, 0) to (0, 0) faces up.
      glm::vec2 n2 = closedProfile ? (p0 + p1) * 0.5f - centroid : glm::vec2(p1.y - p0.y, -(p1.x - p0.x));
      const glm::vec3 r = (right[i] + right[i + 1]) * 0.5f, u = (up[i] + up[i + 1]) * 0.5f;
      const glm::vec3 out = r * n2.x + u * n2.y;
      // Each ring uses its own right and up, not the averages above, so neighbouring sections meet
      // without gaps.
      const glm::vec3 a = at(i, p0), b = at(i + 1, p0), c = at(i + 1, p1), d = at(i, p1);
      Quad(a, b, c, d, out);
      if (doubleSided) Quad(a, b, c, d, -out);
    }
  }
}

void MeshBuilder::TerrainStrip(float x0, float z0, float width, float length, int cellsX, int cellsZ,
                               const HeightFn& height, const ColorFn& color) {
  if (cellsX < 1) cellsX = 1;
  if (cellsZ < 1) cellsZ = 1;
  const float dx = width / static_cast<float>(cellsX), dz = length / static_cast<float>(cellsZ);
  auto at = [&](int i, int j) {
    const float x = x0 + dx * static_cast<float>(i), z = z0 + dz * static_cast<float>(j);
    // The height is asked again for every cell that touches a corner, so the function must return
    // the same value for the same x and z or cracks open. Without a function the strip is flat at
    // 0.
    float y = height ? height(x, z) : 0.f;
    if (!std::isfinite(y)) y = 0.f;
    return glm::vec3(x, y, z);
  };
  const glm::vec3 upDir(0.f, 1.f, 0.f);
  for (int j = 0; j < cellsZ; ++j) {
    for (int i = 0; i < cellsX; ++i) {
      const glm::vec3 a = at(i, j), b = at(i, j + 1), c = at(i + 1, j + 1), d = at(i + 1, j);
      // Alternate the diagonal so the facets do not all lean the same way.
      const bool flip = ((i + j) & 1) != 0;
      // An even cell is split along a–c into abc and acd, an odd one along b–d into abd and bcd.
      const glm::vec3 t0[3] = {a, b, flip ? d : c};
      const glm::vec3 t1[3] = {flip ? b : a, c, d};
      for (const glm::vec3* t : {t0, t1}) {
        const glm::vec3 centre = (t[0] + t[1] + t[2]) / 3.f;
        // The colour function takes x, z and then the height, at the triangle's centre and before
        // the transform.
        const glm::vec4 col = color ? color(centre.x, centre.z, centre.y) : color_;
        EmitFacing(t[0], t[1], t[2], upDir, col);
      }
    }
  }
}

// Appends a copy of a mesh with its own colours and texture coordinates, ignoring the current
// colour. Its submeshes are not kept: all its triangles join the one now open.
void MeshBuilder::Merge(const Mesh& mesh, const glm::mat4& transform) {
  // The given transform acts first, then the builder's own.
  const glm::mat4 m = transform_ * transform;
  // The inverse transpose keeps normals perpendicular to their surfaces under uneven scaling.
  const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
  const bool mirror = glm::determinant(glm::mat3(m)) < 0.f;
  const auto base = static_cast<uint32_t>(vertices_.size());
  for (const Vertex& v : mesh.vertices) {
    Vertex out = v;
    out.position = glm::vec3(m * glm::vec4(v.position, 1.f));
    const glm::vec3 n = nm * v.normal;
    out.normal = glm::dot(n, n) > 0.f ? glm::normalize(n) : glm::vec3(0.f, 1.f, 0.f);
    vertices_.push_back(out);
  }
  const auto count = static_cast<uint32_t>(mesh.vertices.size());
  // Testing i + 2 skips an incomplete last triangle and copes with an empty list.
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
    // Once base is added, an index past this mesh could land on a vertex of a shape added later,
    // so the triangle is skipped.
    if (a >= count || b >= count || c >= count) continue;
    if (mirror) {
      indices_.insert(indices_.end(), {base + a, base + c, base + b});
    } else {
      indices_.insert(indices_.end(), {base + a, base + b, base + c});
    }
  }
}

MeshPtr MeshBuilder::Build(const std::string& name) const {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = name;
  mesh->vertices = vertices_;
  mesh->indices = indices_;
  if (!submeshes_.empty()) {
    mesh->submeshes = submeshes_;
    Submesh& last = mesh->submeshes.back();
    // Only the copy's last submesh is closed; the builder stays open, so more shapes can be added
    // and Build called again.
    last.indexCount = static_cast<uint32_t>(indices_.size()) - last.firstIndex;
  }
  // Has to come after the vertices and indices are in place, since the bounds are computed from
  // them.
  mesh->MarkChanged();
  return mesh;
}

void MeshBuilder::Clear() {
  vertices_.clear();
  indices_.clear();
  submeshes_.clear();
  color_ = glm::vec4(1.f);
  ResetTransform();
}

// Built on the first call and then shared by all callers, so editing the returned mesh changes it
// for everyone. It faces +Y.
MeshPtr UnitQuadXZ() {
  static MeshPtr quad = [] {
    MeshBuilder b;
    b.Quad({-0.5f, 0.f, -0.5f}, {-0.5f, 0.f, 0.5f}, {0.5f, 0.f, 0.5f}, {0.5f, 0.f, -0.5f}, {0.f, 1.f, 0.f});
    return b.Build("UnitQuadXZ");
  }();
  return quad;
}

// Shared in the same way, but upright and facing -Z.
MeshPtr UnitQuadXY() {
  static MeshPtr quad = [] {
    MeshBuilder b;
    b.Quad({-0.5f, -0.5f, 0.f}, {-0.5f, 0.5f, 0.f}, {0.5f, 0.5f, 0.f}, {0.5f, -0.5f, 0.f}, {0.f, 0.f, -1.f});
    return b.Build("UnitQuadXY");
  }();
  return quad;
}

}  // namespace engine
