#include "platform/render/Mesh.h"

#include <algorithm>

#include <glm/geometric.hpp>

namespace engine {
namespace {
uint64_t nextMeshId = 1;
}

float Bounds::Radius() const { return glm::length(max - min) * 0.5f; }

Mesh::Mesh() : id_(nextMeshId++) {}

Mesh::~Mesh() {
  if (gpu.vao || gpu.vbo || gpu.ibo) GpuGarbage::Add(gpu);
}

void Mesh::MarkChanged() {
  if (vertices.empty()) {
    bounds_ = {};
  } else {
    bounds_.min = bounds_.max = vertices.front().position;
    for (const Vertex& v : vertices) {
      bounds_.min = glm::min(bounds_.min, v.position);
      bounds_.max = glm::max(bounds_.max, v.position);
    }
  }
  // An index past the vertices would read outside the buffer on the GPU: point it at vertex 0.
  const auto count = static_cast<uint32_t>(vertices.size());
  indices.resize(indices.size() - indices.size() % 3);
  for (size_t i = 0; i < indices.size(); ++i) {
    if (indices[i] >= count) indices[i] = 0;
  }
  ++version_;
}

Submesh Mesh::GetSubmesh(size_t i) const {
  if (submeshes.empty()) return {0, static_cast<uint32_t>(indices.size())};
  if (i >= submeshes.size()) return {};
  Submesh s = submeshes[i];
  const auto total = static_cast<uint32_t>(indices.size());
  s.firstIndex = std::min(s.firstIndex, total);
  s.indexCount = std::min(s.indexCount, total - s.firstIndex);
  return s;
}

void GpuGarbage::Add(const Mesh::Gpu& gpu) { Pending().push_back(gpu); }

std::vector<Mesh::Gpu>& GpuGarbage::Pending() {
  // Never destroyed: static meshes die at exit after any other static would have.
  static auto* pending = new std::vector<Mesh::Gpu>();
  return *pending;
}

}  // namespace engine
