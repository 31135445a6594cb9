/*
 * Stores material properties by name in a small list and turns them into the plain struct the
 * renderer reads. The setters go through Upsert, which raises the version and marks the resolved
 * values stale; Params then rebuilds them once, on the next read. Reading a property that was
 * never set falls back to the defaults here, so setters, getters and Resolve agree on what a
 * missing name means.
 */
#include "platform/render/Material.h"

#include <cmath>

#include <glm/vec3.hpp>

namespace engine {
namespace {
uint64_t nextMaterialId = 1;

bool Finite(const glm::vec4& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

// Defaults of the properties the shaders read, so a Get before any Set tells the truth.
glm::vec4 DefaultVector(std::string_view name) {
  const MaterialParams d;
  if (name == "_Color" || name == "_echoRGBA" || name == "_FresnelColor" || name == "_CloudColor") return glm::vec4(1.f);
  if (name == "_SkyTop") return d.skyTop;
  if (name == "_SkyHorizon") return d.skyHorizon;
  if (name == "_SkyBottom") return d.skyBottom;
  if (name == "_SunColor") return d.sunColor;
  // "_SunDirection" ends here too: its w of 0 means the sun light's own direction is used.
  return glm::vec4(0.f);
}

float DefaultFloat(std::string_view name) {
  const MaterialParams d;
  if (name == "_EmissionFactor") return 1.f;
  if (name == "_SunSize") return d.sunSize;
  if (name == "_HorizonFog") return d.horizonFog;
  return 0.f;
}
}  // namespace

Material::Material(std::string materialName, ShaderKind shaderKind, BlendMode blendMode)
    : name(std::move(materialName)), shader(shaderKind), blend(blendMode), id_(nextMaterialId++) {
  properties_.reserve(8);
}

std::shared_ptr<Material> Material::Clone(const std::string& newName) const {
  // The constructor gives the copy a fresh id and restarts its version at 1. Texture properties
  // copy only the id, so both materials show the same texture.
  auto m = std::make_shared<Material>(newName.empty() ? name + " (Instance)" : newName, shader, blend);
  m->renderQueue = renderQueue;
  m->doubleSided = doubleSided;
  m->depthWrite = depthWrite;
  m->fog = fog;
  m->instancing = instancing;
  m->properties_ = properties_;
  // The resolved values are not copied, so the clone has to build its own.
  m->dirty_ = true;
  return m;
}

int Material::Queue() const {
  // An explicit queue of 0 or more wins over everything; a sky material gets 1000 whatever its
  // blend mode.
  if (renderQueue >= 0) return renderQueue;
  if (shader == ShaderKind::Sky) return 1000;
  return blend == BlendMode::Opaque ? 2000 : 3000;
}

Material::Property* Material::Find(std::string_view property) {
  for (Property& p : properties_) {
    if (p.name == property) return &p;
  }
  return nullptr;
}

const Material::Property* Material::Find(std::string_view property) const {
  for (const Property& p : properties_) {
    if (p.name == property) return &p;
  }
  return nullptr;
}

// Finds the property or adds it, and counts as a change even if the caller then writes the same
// value. The reference points into the vector, so it must be used before another property is
// added.
Material::Property& Material::Upsert(std::string_view property, Type type) {
  ++version_;
  dirty_ = true;
  if (Property* p = Find(property)) {
    p->type = type;
    return *p;
  }
  properties_.push_back({std::string(property), type, {}, 0});
  return properties_.back();
}

void Material::SetColor(std::string_view property, const glm::vec4& value) {
  // A NaN colour would blank every object sharing the material; keep the old value.
  if (!Finite(value)) return;
  Upsert(property, Type::Vector).value = value;
}

void Material::SetVector(std::string_view property, const glm::vec4& value) { SetColor(property, value); }

void Material::SetFloat(std::string_view property, float value) {
  // Rejected before Upsert, so a bad number neither adds the property nor raises the version.
  if (!std::isfinite(value)) return;
  Upsert(property, Type::Float).value = glm::vec4(value, 0.f, 0.f, 0.f);
}

void Material::SetTexture(std::string_view property, TextureId texture) {
  Upsert(property, Type::Texture).texture = texture;
}

glm::vec4 Material::GetColor(std::string_view property) const {
  const Property* p = Find(property);
  if (!p) return DefaultVector(property);
  // A property set as a float spreads over all four channels: 0.5 reads as (0.5, 0.5, 0.5, 0.5).
  // The other way round, GetFloat on a vector gives its x.
  return p->type == Type::Float ? glm::vec4(p->value.x) : p->value;
}

float Material::GetFloat(std::string_view property) const {
  const Property* p = Find(property);
  return p ? p->value.x : DefaultFloat(property);
}

TextureId Material::GetTexture(std::string_view property) const {
  const Property* p = Find(property);
  return p && p->type == Type::Texture ? p->texture : 0;
}

// True only for names that were set; a name that merely has a default does not count.
bool Material::HasProperty(std::string_view property) const { return Find(property) != nullptr; }

const MaterialParams& Material::Params() const {
  if (dirty_) Resolve();
  return params_;
}

void Material::Resolve() const {
  MaterialParams p;
  p.color = GetColor("_Color");
  const glm::vec4 emission = GetColor("_EmissionColor");
  // Only rgb is scaled: (1, 0.5, 0) with a factor of 2 becomes (2, 1, 0), and w is fixed at 1.
  p.emission = glm::vec4(glm::vec3(emission) * GetFloat("_EmissionFactor"), 1.f);
  p.fresnelColor = GetColor("_FresnelColor");
  p.fresnelPower = GetFloat("_FresnelPower");
  p.tint = GetColor("_echoRGBA");
  p.specular = GetFloat("_Specular");
  const glm::vec4 speed = GetColor("_ScrollSpeed");
  const float timer = GetFloat("_EnvTimer");
  // With a speed of (0.1, 0) and a timer of 5 the offset is (0.5, 0); it is not wrapped to 0…1
  // here.
  p.scroll = glm::vec4(speed.x * timer, speed.y * timer, 0.f, 0.f);
  p.mainTex = GetTexture("_MainTex");
  p.decalTex = GetTexture("_TransparencyLM");
  p.skyTop = GetColor("_SkyTop");
  p.skyHorizon = GetColor("_SkyHorizon");
  p.skyBottom = GetColor("_SkyBottom");
  p.sunColor = GetColor("_SunColor");
  p.sunSize = GetFloat("_SunSize");
  p.clouds = GetFloat("_Clouds");
  p.cloudColor = GetColor("_CloudColor");
  p.stars = GetFloat("_Stars");
  p.horizonFog = GetFloat("_HorizonFog");
  p.sunDirection = GetColor("_SunDirection");
  params_ = p;
  dirty_ = false;
}

}  // namespace engine
