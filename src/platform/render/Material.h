// Materials: a shader kind, a blend mode and named properties ("_Color", "_EmissionColor",
// "_EmissionFactor", "_FresnelPower", "_echoRGBA", "_EnvTimer", texture slots, …). One
// material is shared by many renderers through std::shared_ptr, so editing it (the weather
// tinting the scenery, the tunnel dimming the mirror) changes every object that uses it.
//
// Properties the shaders read (others are stored and readable, but not drawn):
//   "_Color"          colour, default white: multiplies vertex colours and "_MainTex"
//   "_EmissionColor"  colour, default black; scaled by "_EmissionFactor" (default 1): glows,
//                     unlit and only half swallowed by fog
//   "_FresnelPower"   float, 0 = off: rim glow (1 − N·V)^power in "_FresnelColor" (default white)
//   "_echoRGBA"       vector, default (1,1,1,1): a tint on the lit colour (the weather's diffuse)
//   "_EnvTimer"       float: scrolls the texture coordinates by ("_ScrollSpeed" xy) × timer
//   "_Specular"       float 0…1: highlights from the point and spot lights (wet roads)
//   "_MainTex"        texture; "_TransparencyLM": a decal blended over the colour by its alpha
//   Sky materials: "_SkyTop", "_SkyHorizon", "_SkyBottom", "_SunColor", "_SunSize", "_Clouds",
//                  "_CloudColor", "_Stars", "_HorizonFog", "_SunDirection" (see Sky.h)
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

#include "platform/render/Image.h"

namespace engine {

enum class ShaderKind : uint8_t {
  Lit,    // sun, ambient, up to four point/spot lights, fog
  Unlit,  // colour × texture × vertex colour, fog
  Sky,    // gradient, sun disc, clouds or stars; drawn behind everything
};

enum class BlendMode : uint8_t { Opaque, Transparent, Additive };

// What the renderer reads each draw, resolved from the named properties when they change.
struct MaterialParams {
  glm::vec4 color{1.f};
  glm::vec4 emission{0.f};    // rgb already × "_EmissionFactor"
  glm::vec4 fresnelColor{1.f};
  glm::vec4 tint{1.f};        // "_echoRGBA"
  float fresnelPower = 0.f;
  float specular = 0.f;
  glm::vec4 scroll{0.f};      // uv offset from "_EnvTimer" × "_ScrollSpeed"
  TextureId mainTex = 0;
  TextureId decalTex = 0;
  // sky
  glm::vec4 skyTop{0.25f, 0.45f, 0.85f, 1.f};
  glm::vec4 skyHorizon{0.75f, 0.85f, 0.95f, 1.f};
  glm::vec4 skyBottom{0.55f, 0.6f, 0.65f, 1.f};
  glm::vec4 sunColor{1.f, 0.95f, 0.8f, 1.f};
  float sunSize = 0.035f;   // radians, radius of the disc
  float clouds = 0.f;       // 0…1 cover
  glm::vec4 cloudColor{1.f};
  float stars = 0.f;        // 0…1 density
  float horizonFog = 1.f;   // how much of the fog colour the horizon takes
  glm::vec4 sunDirection{0.f};  // towards the disc when w > 0; else the sun light's
};

class Material {
 public:
  explicit Material(std::string name = "Material", ShaderKind shader = ShaderKind::Lit,
                    BlendMode blend = BlendMode::Opaque);
  // A copy with its own properties (the game's "instance" of a shared material).
  std::shared_ptr<Material> Clone(const std::string& newName = "") const;

  std::string name;
  ShaderKind shader;
  BlendMode blend;
  int renderQueue = -1;   // draw order bucket; −1: by blend mode (sky 1000, opaque 2000, blended 3000)
  bool doubleSided = false;
  bool depthWrite = true; // blended materials never write depth
  bool fog = true;
  bool instancing = true; // repeated uses may be drawn in one instanced call

  bool NameContains(std::string_view part) const { return name.find(part) != std::string::npos; }
  int Queue() const;

  void SetColor(std::string_view property, const glm::vec4& value);
  void SetVector(std::string_view property, const glm::vec4& value);
  void SetFloat(std::string_view property, float value);
  void SetTexture(std::string_view property, TextureId texture);
  // Missing properties read as the defaults listed above (or 0 / white / no texture).
  glm::vec4 GetColor(std::string_view property) const;
  glm::vec4 GetVector(std::string_view property) const { return GetColor(property); }
  float GetFloat(std::string_view property) const;
  TextureId GetTexture(std::string_view property) const;
  bool HasProperty(std::string_view property) const;

  // Shorthands for the main colour.
  void SetColor(const glm::vec4& value) { SetColor("_Color", value); }
  glm::vec4 Color() const { return GetColor("_Color"); }

  const MaterialParams& Params() const;
  uint64_t Id() const { return id_; }
  uint32_t Version() const { return version_; }

 private:
  enum class Type : uint8_t { Vector, Float, Texture };
  struct Property {
    std::string name;
    Type type;
    glm::vec4 value{0.f};
    TextureId texture = 0;
  };
  Property* Find(std::string_view property);
  const Property* Find(std::string_view property) const;
  Property& Upsert(std::string_view property, Type type);
  void Resolve() const;

  std::vector<Property> properties_;
  mutable MaterialParams params_;
  mutable bool dirty_ = true;
  uint32_t version_ = 1;
  uint64_t id_;
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace engine
