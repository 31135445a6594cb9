// Named material properties, their defaults and what the shaders are given.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/Material.h"
#include "platform/render/Sky.h"
#include "platform/runtime/Resources.h"

namespace {

using engine::Material;

TEST(Material, PropertiesReadBackWhatWasSet) {
  Material m("Traffic_Body_Mirror");
  m.SetColor("_Color", {0.2f, 0.4f, 0.6f, 1.f});
  m.SetVector("_echoRGBA", {0.5f, 0.5f, 0.5f, 1.f});
  m.SetFloat("_FresnelPower", 3.f);
  m.SetFloat("_EnvTimer", 12.5f);
  m.SetTexture("_TransparencyLM", 42);
  EXPECT_EQ(m.GetColor("_Color"), glm::vec4(0.2f, 0.4f, 0.6f, 1.f));
  EXPECT_EQ(m.GetVector("_echoRGBA"), glm::vec4(0.5f, 0.5f, 0.5f, 1.f));
  EXPECT_FLOAT_EQ(m.GetFloat("_FresnelPower"), 3.f);
  EXPECT_FLOAT_EQ(m.GetFloat("_EnvTimer"), 12.5f);
  EXPECT_EQ(m.GetTexture("_TransparencyLM"), 42u);
  EXPECT_TRUE(m.NameContains("_Mirror"));
  EXPECT_FALSE(m.NameContains("_Glove"));
}

// The fallback depends on the name: white for _Color, black for _EmissionColor, 1 for
// _EmissionFactor, and 0 for a name with no default of its own.
TEST(Material, MissingPropertiesReadAsTheirDefaults) {
  Material m;
  EXPECT_EQ(m.GetColor("_Color"), glm::vec4(1.f));
  EXPECT_EQ(m.GetColor("_EmissionColor"), glm::vec4(0.f));
  EXPECT_FLOAT_EQ(m.GetFloat("_EmissionFactor"), 1.f);
  EXPECT_FLOAT_EQ(m.GetFloat("_Unknown"), 0.f);
  EXPECT_EQ(m.GetTexture("_MainTex"), 0u);
  // Reading a default must not store it as a set property.
  EXPECT_FALSE(m.HasProperty("_Color"));
}

// A bad value leaves the property as it was: the factor keeps its 2, and one infinite channel
// drops the whole colour, so _Color still reads as its default.
TEST(Material, NonFiniteValuesAreIgnored) {
  Material m;
  m.SetFloat("_EmissionFactor", 2.f);
  m.SetFloat("_EmissionFactor", std::nanf(""));
  m.SetColor("_Color", {INFINITY, 0.f, 0.f, 1.f});
  EXPECT_FLOAT_EQ(m.GetFloat("_EmissionFactor"), 2.f);
  EXPECT_EQ(m.GetColor("_Color"), glm::vec4(1.f));
}

TEST(Material, ParamsFollowEditsForEveryUser) {
  auto shared = std::make_shared<Material>("Scenery");
  const uint32_t v0 = shared->Version();
  shared->SetColor("_EmissionColor", {1.f, 0.5f, 0.f, 1.f});
  shared->SetFloat("_EmissionFactor", 2.f);
  shared->SetColor("_ScrollSpeed", {0.f, 0.25f, 0.f, 0.f});
  shared->SetFloat("_EnvTimer", 4.f);
  EXPECT_GT(shared->Version(), v0);
  const engine::MaterialParams& p = shared->Params();
  // Emission is colour times factor, (1, 0.5, 0) · 2 = (2, 1, 0), and scroll is speed times timer,
  // 0.25 · 4 = 1.
  EXPECT_EQ(glm::vec3(p.emission), glm::vec3(2.f, 1.f, 0.f));
  EXPECT_FLOAT_EQ(p.scroll.y, 1.f);
  shared->SetFloat("_EmissionFactor", 0.f);  // the tunnel switches the glow off
  // Params is asked for again after the edit, and its values must follow the new factor.
  EXPECT_EQ(glm::vec3(shared->Params().emission), glm::vec3(0.f));
}

TEST(Material, CloneIsIndependent) {
  Material base("Glove");
  base.SetColor({1.f, 0.f, 0.f, 1.f});
  auto copy = base.Clone();
  copy->SetColor({0.f, 1.f, 0.f, 1.f});
  EXPECT_EQ(base.Color(), glm::vec4(1.f, 0.f, 0.f, 1.f));
  EXPECT_EQ(copy->Color(), glm::vec4(0.f, 1.f, 0.f, 1.f));
  EXPECT_NE(copy->Id(), base.Id());
}

TEST(Material, QueuesOrderSkyThenOpaqueThenBlended) {
  Material sky("s", engine::ShaderKind::Sky), solid("o"), glass("t", engine::ShaderKind::Lit, engine::BlendMode::Transparent);
  EXPECT_LT(sky.Queue(), solid.Queue());
  EXPECT_LT(solid.Queue(), glass.Queue());
  // A set renderQueue wins over the place that shader and blend mode give, here moving a blended
  // material to 10.
  glass.renderQueue = 10;
  EXPECT_EQ(glass.Queue(), 10);
}

TEST(Sky, StockSkiesAreResourcesByName) {
  // Registration has to come first: Load finds the skies by name, and an unknown name gives an
  // empty pointer.
  engine::RegisterStockSkies();
  auto night = engine::Resources::Load<Material>("_Skybox/SkyboxMat_Night");
  ASSERT_TRUE(night);
  EXPECT_EQ(night->shader, engine::ShaderKind::Sky);
  EXPECT_GT(night->GetFloat("_Stars"), 0.f);
  EXPECT_FALSE(engine::Resources::Load<Material>("_Skybox/SkyboxMat_NoSuchWeather"));
}

}  // namespace
