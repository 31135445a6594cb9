// The mesh-building kit behind all of the game's art: boxes, cylinders, cones, spheres,
// extrusions along a path, lathes, terrain strips and quads, with vertex colours. Every
// triangle gets its own vertices and face normal, which gives the flat-shaded low-poly look.
//
// Winding: a triangle a, b, c faces the side from which it is seen clockwise, i.e. its
// normal is cross(b − a, c − a). Shapes are emitted facing outwards.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/render/Mesh.h"

namespace engine {

class MeshBuilder {
 public:
  MeshBuilder();

  // State for the shapes that follow.
  MeshBuilder& SetColor(const glm::vec4& color);
  MeshBuilder& SetColor(const glm::vec3& rgb) { return SetColor(glm::vec4(rgb, 1.f)); }
  MeshBuilder& SetTransform(const glm::mat4& m);  // object-space placement (a mirror flips winding back)
  MeshBuilder& ResetTransform() { return SetTransform(glm::mat4(1.f)); }
  // The following triangles form the next submesh (drawn with the renderer's next material).
  MeshBuilder& NextSubmesh();

  void Triangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c);
  // Corners in order around the quad; it faces `outward` (the order is fixed up if needed).
  void Quad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d, const glm::vec3& outward);
  void Box(const glm::vec3& center, const glm::vec3& size);
  // Upright along +Y from the centre of its base.
  void Cylinder(const glm::vec3& base, float radius, float height, int segments, bool caps = true);
  void Cone(const glm::vec3& base, float radius, float height, int segments, bool cap = true);
  void Sphere(const glm::vec3& center, float radius, int segments, int rings);
  // Revolves a profile of (radius, y) points, listed bottom to top, about +Y.
  void Lathe(const std::vector<glm::vec2>& profile, int segments);
  // Sweeps a cross-section (x right, y up, metres) along a path of points. A closed profile
  // faces away from its centre; an open one faces to the right of its direction of travel,
  // or both ways when doubleSided.
  void Extrude(const std::vector<glm::vec2>& profile, const std::vector<glm::vec3>& path, bool closedProfile,
               bool doubleSided = false);
  // A ground grid from x0 to x0 + width and z0 to z0 + length, heights from `height(x, z)`,
  // colours from `color(x, z, y)` when given (else the current colour).
  using HeightFn = std::function<float(float x, float z)>;
  using ColorFn = std::function<glm::vec4(float x, float z, float y)>;
  void TerrainStrip(float x0, float z0, float width, float length, int cellsX, int cellsZ, const HeightFn& height,
                    const ColorFn& color = {});
  // Appends another mesh's triangles (all its submeshes) placed by `transform`, colours kept.
  void Merge(const Mesh& mesh, const glm::mat4& transform = glm::mat4(1.f));

  size_t TriangleCount() const { return indices_.size() / 3; }
  size_t VertexCount() const { return vertices_.size(); }
  const std::vector<Vertex>& Vertices() const { return vertices_; }
  MeshPtr Build(const std::string& name) const;
  void Clear();

 private:
  void Emit(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec4& color);
  void EmitFacing(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& outward);
  void EmitFacing(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& outward,
                  const glm::vec4& color);
  void EmitQuad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, const glm::vec4& color);

  std::vector<Vertex> vertices_;
  std::vector<uint32_t> indices_;
  std::vector<Submesh> submeshes_;
  glm::vec4 color_{1.f};
  glm::mat4 transform_{1.f};
  glm::mat3 normalMatrix_{1.f};
  bool mirrored_ = false;
};

// A flat unit quad in XZ facing +Y (1 × 1 m, centred): blob shadows, ground decals, glows.
MeshPtr UnitQuadXZ();
// A flat unit quad in XY facing −Z (towards a camera looking along +Z): billboards.
MeshPtr UnitQuadXY();

}  // namespace engine
