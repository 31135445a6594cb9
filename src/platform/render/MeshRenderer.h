// Draws a mesh at its object's world pose with one material per submesh. The material array
// can be swapped entry by entry (night materials, the bike's paint); materials are shared.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Registered.h"
#include "platform/runtime/Component.h"

namespace engine {

class MeshRenderer : public Component, public Registered<MeshRenderer> {
 public:
  MeshPtr mesh;
  std::vector<MaterialPtr> materials;  // submesh i takes entry i (the last one repeats)
  bool visible = true;                 // hidden renderers stay enabled but draw nothing
  glm::vec4 tint{1.f};                 // per-renderer colour multiplier (repeated props, traffic)
  int minQuality = 1;                  // drawn only at this quality level (1…3) or above
  bool billboard = false;              // turned to face the camera (glows, sprites)

  // A dark soft patch on the ground under the object, sized from its mesh's footprint.
  bool castsBlobShadow = false;
  float blobShadowStrength = 0.55f;    // 0…1 darkness at the centre
  glm::vec2 blobShadowScale{1.25f, 1.15f};  // × footprint width and length
  float blobShadowHeight = 0.f;        // world y of the ground under it (metres)

  // Baked-lighting slot and scale/offset: stored for the scenery code, not drawn.
  int lightmapIndex = -1;
  glm::vec4 lightmapScaleOffset{1.f, 1.f, 0.f, 0.f};

  MeshRenderer() = default;
  MeshRenderer(MeshPtr m, MaterialPtr material) : mesh(std::move(m)) { materials.push_back(std::move(material)); }
  MeshRenderer(MeshPtr m, std::vector<MaterialPtr> mats) : mesh(std::move(m)), materials(std::move(mats)) {}

  const MaterialPtr& GetMaterial(size_t submesh = 0) const;
  void SetMaterial(MaterialPtr material, size_t slot = 0);

  void OnEnable() override { Register(this); }
  void OnDisable() override { Unregister(); }
  void OnDestroy() override { Unregister(); }
};

}  // namespace engine
