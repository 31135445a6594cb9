// The mesh kit: triangle counts, unit normals facing outwards, bounds, submeshes, merging.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/MeshBuilder.h"

namespace {

using engine::MeshBuilder;
using engine::MeshPtr;

struct ShapeCase {
  std::string name;
  std::function<void(MeshBuilder&)> build;
  size_t triangles;
  glm::vec3 boundsMin, boundsMax;
  glm::vec3 center;  // inside the shape: every face must face away from it
};

class ShapeTest : public testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeTest, CountsNormalsBoundsAndFacing) {
  const ShapeCase& c = GetParam();
  MeshBuilder b;
  c.build(b);
  const MeshPtr mesh = b.Build(c.name);
  EXPECT_EQ(mesh->TriangleCount(), c.triangles);
  const engine::Bounds& bounds = mesh->GetBounds();
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(bounds.min[k], c.boundsMin[k], 1e-4f) << "axis " << k;
    EXPECT_NEAR(bounds.max[k], c.boundsMax[k], 1e-4f) << "axis " << k;
  }
  // Indices come in threes. The normal is read from the first corner alone, which is enough to
  // stand for a flat face.
  for (size_t i = 0; i < mesh->indices.size(); i += 3) {
    const engine::Vertex& a = mesh->vertices[mesh->indices[i]];
    const engine::Vertex& v1 = mesh->vertices[mesh->indices[i + 1]];
    const engine::Vertex& v2 = mesh->vertices[mesh->indices[i + 2]];
    ASSERT_NEAR(glm::length(a.normal), 1.f, 1e-4f);
    // Flat shading: the stored normal is the face's own, and the winding agrees with it.
    const glm::vec3 face = glm::normalize(glm::cross(v1.position - a.position, v2.position - a.position));
    ASSERT_GT(glm::dot(face, a.normal), 0.999f) << "triangle " << i / 3;
    const glm::vec3 centroid = (a.position + v1.position + v2.position) / 3.f;
    // A normal that points away from the inner point gives a positive product. That holds for
    // shapes like these, whose faces can all be seen from center.
    ASSERT_GT(glm::dot(a.normal, centroid - c.center), 0.f) << "triangle " << i / 3 << " faces inwards";
  }
}

// Side quads count two triangles and fan pieces one. The capped cylinder has 8 · 2 for its side
// and 8 per cap, 32; the sphere has two middle bands of 8 · 2 and two pole bands of 8, 48. A
// six-sided ring with a corner on the x axis has none on z, so its bound there is sin 60°, about
// 0.87, not the radius.
INSTANTIATE_TEST_SUITE_P(
    Kit, ShapeTest,
    testing::Values(
        ShapeCase{"Box", [](MeshBuilder& b) { b.Box({1, 2, 3}, {2, 4, 6}); }, 12, {0, 0, 0}, {2, 4, 6}, {1, 2, 3}},
        ShapeCase{"CylinderCapped", [](MeshBuilder& b) { b.Cylinder({0, 0, 0}, 1.f, 2.f, 8); }, 8 * 4,
                  {-1, 0, -std::sin(glm::radians(90.f))}, {1, 2, 1}, {0, 1, 0}},
        ShapeCase{"CylinderOpen", [](MeshBuilder& b) { b.Cylinder({0, 0, 0}, 1.f, 2.f, 6, false); }, 6 * 2,
                  {-1, 0, -std::sin(glm::radians(60.f))}, {1, 2, std::sin(glm::radians(60.f))}, {0, 1, 0}},
        ShapeCase{"Cone", [](MeshBuilder& b) { b.Cone({0, 0, 0}, 1.f, 3.f, 4); }, 4 * 2, {-1, 0, -1}, {1, 3, 1},
                  {0, 0.5f, 0}},
        // Poles turn the top and bottom bands into single triangles.
        ShapeCase{"Sphere", [](MeshBuilder& b) { b.Sphere({0, 0, 0}, 2.f, 8, 4); }, 8 * 2 * 2 + 8 * 2, {-2, -2, -2},
                  {2, 2, 2}, {0, 0, 0}},
        ShapeCase{"Lathe", [](MeshBuilder& b) { b.Lathe({{0.f, 0.f}, {1.f, 0.5f}, {1.f, 2.f}, {0.f, 2.5f}}, 4); },
                  4 * 1 + 4 * 2 + 4 * 1, {-1, 0, -1}, {1, 2.5f, 1}, {0, 1.25f, 0}},
        ShapeCase{"ExtrudedSquareTube",
                  [](MeshBuilder& b) {
                    // Four sides over the two spans between three path points, two triangles each,
                    // make 16. The ends stay open, as caps would add to the count.
                    b.Extrude({{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}, {{0, 5, 0}, {0, 5, 4}, {0, 5, 10}}, true);
                  },
                  4 * 2 * 2, {-1, 4, 0}, {1, 6, 10}, {0, 5, 5}}),
    [](const testing::TestParamInfo<ShapeCase>& p) { return p.param.name; });

TEST(MeshBuilder, TerrainStripFollowsItsHeightsAndFacesUp) {
  MeshBuilder b;
  // Starts at (-5, 0) and is 10 wide and 20 long in 5 by 10 cells. Height runs from 0.1 · -5 =
  // -0.5 to 0.1 · 5 + 0.05 · 20 = 1.5.
  b.TerrainStrip(-5.f, 0.f, 10.f, 20.f, 5, 10, [](float x, float z) { return 0.1f * x + 0.05f * z; });
  const MeshPtr mesh = b.Build("Terrain");
  EXPECT_EQ(mesh->TriangleCount(), 5u * 10u * 2u);
  EXPECT_NEAR(mesh->GetBounds().min.y, -0.5f, 1e-4f);
  EXPECT_NEAR(mesh->GetBounds().max.y, 0.5f + 1.f, 1e-4f);
  for (const engine::Vertex& v : mesh->vertices) {
    EXPECT_NEAR(v.position.y, 0.1f * v.position.x + 0.05f * v.position.z, 1e-4f);
    // The slope's true normal has y = 1 / sqrt(1 + 0.01 + 0.0025), about 0.99.
    EXPECT_GT(v.normal.y, 0.9f);
  }
}

TEST(MeshBuilder, NaNHeightsBecomeFlatGround) {
  MeshBuilder b;
  b.TerrainStrip(0.f, 0.f, 2.f, 2.f, 2, 2, [](float, float) { return std::nanf(""); });
  const MeshPtr mesh = b.Build("Bad");
  EXPECT_EQ(mesh->TriangleCount(), 8u);
  // Reading 0 here also shows that no NaN reached this bound, as NaN equals nothing.
  EXPECT_FLOAT_EQ(mesh->GetBounds().max.y, 0.f);
}

TEST(MeshBuilder, MirroredTransformKeepsFacesOutward) {
  MeshBuilder b;
  // The rightmost matrix acts first: the box moves to x = 3, then the flip takes its centre to -3.
  // A mirror also reverses winding, so the builder has to swap the corner order back for faces to
  // agree with their normals.
  b.SetTransform(glm::scale(glm::mat4(1.f), {-1.f, 1.f, 1.f}) * glm::translate(glm::mat4(1.f), {3.f, 0.f, 0.f}));
  b.Box({0, 0, 0}, {1, 1, 1});
  const MeshPtr mesh = b.Build("Mirrored");
  for (size_t i = 0; i < mesh->indices.size(); i += 3) {
    const glm::vec3 a = mesh->vertices[mesh->indices[i]].position;
    const glm::vec3 n = mesh->vertices[mesh->indices[i]].normal;
    const glm::vec3 face = glm::cross(mesh->vertices[mesh->indices[i + 1]].position - a,
                                      mesh->vertices[mesh->indices[i + 2]].position - a);
    EXPECT_GT(glm::dot(face, n), 0.f);
    EXPECT_GT(glm::dot(n, a - glm::vec3(-3.f, 0.f, 0.f)), 0.f);
  }
}

TEST(MeshBuilder, SubmeshesSplitTheIndexList) {
  MeshBuilder b;
  b.Box({0, 0, 0}, {1, 1, 1});
  b.NextSubmesh();
  b.Quad({0, 2, 0}, {0, 2, 1}, {1, 2, 1}, {1, 2, 0}, {0, 1, 0});
  const MeshPtr mesh = b.Build("Two");
  ASSERT_EQ(mesh->SubmeshCount(), 2u);
  // 12 triangles of 3 indices make 36, so the quad's 6 begin at index 36.
  EXPECT_EQ(mesh->GetSubmesh(0).indexCount, 36u);
  EXPECT_EQ(mesh->GetSubmesh(1).firstIndex, 36u);
  EXPECT_EQ(mesh->GetSubmesh(1).indexCount, 6u);
  EXPECT_EQ(mesh->GetSubmesh(5).indexCount, 0u);  // out of range: empty, not a crash
}

TEST(MeshBuilder, MergePlacesAnotherMeshAndKeepsItsColours) {
  MeshBuilder part;
  part.SetColor({1.f, 0.f, 0.f, 1.f});
  part.Box({0, 0, 0}, {1, 1, 1});
  const MeshPtr box = part.Build("Part");
  MeshBuilder b;
  b.Merge(*box, glm::translate(glm::mat4(1.f), {10.f, 0.f, 0.f}));
  // Scaled before it is moved, so this box spans -10 - 1 = -11 to -9 in x; the unscaled copy ends
  // at 10 + 0.5 = 10.5.
  b.Merge(*box, glm::translate(glm::mat4(1.f), {-10.f, 0.f, 0.f}) * glm::scale(glm::mat4(1.f), {2.f, 2.f, 2.f}));
  const MeshPtr merged = b.Build("Merged");
  EXPECT_EQ(merged->TriangleCount(), 24u);
  EXPECT_NEAR(merged->GetBounds().min.x, -11.f, 1e-4f);
  EXPECT_NEAR(merged->GetBounds().max.x, 10.5f, 1e-4f);
  EXPECT_EQ(merged->vertices.front().color, glm::vec4(1.f, 0.f, 0.f, 1.f));
}

TEST(Mesh, ChangesBumpTheVersionAndBadIndicesAreDefused) {
  engine::Mesh mesh;
  mesh.vertices.resize(3);
  mesh.vertices[1].position = {1, 0, 0};
  mesh.vertices[2].position = {0, 1, 0};
  mesh.indices = {0, 1, 2, 0, 1, 99, 7};
  const uint32_t before = mesh.Version();
  // The arrays were edited directly, so the mesh learns of it here: this call raises the version,
  // cuts the list to whole triangles and points bad indices at vertex 0. The bounds read
  // afterwards fit the new vertices.
  mesh.MarkChanged();
  EXPECT_GT(mesh.Version(), before);
  EXPECT_EQ(mesh.indices.size(), 6u);  // the dangling 7 is dropped
  EXPECT_EQ(mesh.indices[5], 0u);      // 99 points at a real vertex now
  EXPECT_EQ(mesh.GetBounds().max, glm::vec3(1, 1, 0));
}

}  // namespace
