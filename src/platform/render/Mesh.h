// Triangle meshes: CPU-side vertices and indices, split into submeshes that each take one
// material of a MeshRenderer. The GPU copy is made by the renderer on first use and again
// whenever MarkChanged bumps the version, so scenery meshes are static buffers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace engine {

struct Vertex {
  glm::vec3 position{0.f};  // metres, object space
  glm::vec3 normal{0.f, 1.f, 0.f};
  glm::vec4 color{1.f};     // linear 0…1, multiplied with the material colour
  glm::vec2 uv{0.f};
};

struct Submesh {
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
};

struct Bounds {
  glm::vec3 min{0.f};
  glm::vec3 max{0.f};
  glm::vec3 Center() const { return (min + max) * 0.5f; }
  glm::vec3 Size() const { return max - min; }
  float Radius() const;  // of the sphere around the box
};

class Mesh {
 public:
  Mesh();
  ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  std::string name;
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;   // triangles
  std::vector<Submesh> submeshes;  // empty: the whole index list is one submesh

  // Call after editing vertices or indices: recomputes the bounds and schedules an upload.
  void MarkChanged();
  uint32_t Version() const { return version_; }
  uint64_t Id() const { return id_; }
  const Bounds& GetBounds() const { return bounds_; }
  size_t TriangleCount() const { return indices.size() / 3; }
  size_t SubmeshCount() const { return submeshes.empty() ? 1 : submeshes.size(); }
  Submesh GetSubmesh(size_t i) const;

  // Owned by the GL back-end: buffer names, the version they hold and the context they
  // belong to (names from an earlier, destroyed context are stale).
  struct Gpu {
    uint32_t vao = 0, vbo = 0, ibo = 0;
    uint32_t uploadedVersion = 0;
    uint32_t context = 0;
  };
  Gpu gpu;

 private:
  Bounds bounds_;
  uint32_t version_ = 1;
  uint64_t id_;
};

using MeshPtr = std::shared_ptr<Mesh>;

// GPU buffers of destroyed meshes, freed by the GL back-end at its next frame (the mesh may
// die where no context is current).
struct GpuGarbage {
  static void Add(const Mesh::Gpu& gpu);
  static std::vector<Mesh::Gpu>& Pending();
};

}  // namespace engine
