// Real pictures through OpenGL on the offscreen driver: the render demo's sky, road and fog
// where they belong, and a ride 200 km out drawn exactly like one at the origin.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/render/Camera.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderDemo.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Log.h"
#include "support/Support.h"

namespace {

using namespace engine;

constexpr int kW = 320, kH = 180;

struct Rgb {
  int r, g, b;
};

Rgb At(const Image& img, float fx, float fy) {
  const int x = std::clamp(static_cast<int>(fx * static_cast<float>(img.width)), 0, img.width - 1);
  const int y = std::clamp(static_cast<int>(fy * static_cast<float>(img.height)), 0, img.height - 1);
  const uint8_t* p = img.Pixel(x, y);
  return {p[0], p[1], p[2]};
}

int Luma(Rgb c) { return (c.r * 3 + c.g * 6 + c.b) / 10; }

class Screenshot : public testing::Test {
 protected:
  void SetUp() override {
    RenderSettings::Reset();
    WindowSettings ws;
    ws.width = kW;
    ws.height = kH;
    ws.hidden = true;
    ws.vsync = false;
    ws.highDpi = false;
    if (!window.Create(ws)) GTEST_SKIP() << "no OpenGL context here (set SDL_VIDEODRIVER=offscreen): " << Log::Recent();
    renderer = &Renderer::Install(rt, &window);
    if (!renderer->HasGpu()) GTEST_SKIP() << "the OpenGL back-end did not start";
  }
  void TearDown() override {
    Renderer::Uninstall();
    window.Destroy();
  }
  Image Shot() {
    Image img;
    EXPECT_TRUE(renderer->ReadPixels(img));
    return img;
  }

  Runtime rt;
  Window window;
  Renderer* renderer = nullptr;
};

TEST_F(Screenshot, RenderDemoHasSkyAboveRoadBelowAndFogBetween) {
  RegisterRenderDemo(rt);
  rt.LoadScene("renderDemo");
  testing_support::Step(rt, 120);
  const Image img = Shot();
  ASSERT_EQ(img.width, kW);
  ASSERT_EQ(img.height, kH);

  // Sky: the gap between the buildings at the top, bright and blue-ish.
  const Rgb sky = At(img, 0.47f, 0.03f);
  EXPECT_GT(Luma(sky), 120) << sky.r << "," << sky.g << "," << sky.b;
  EXPECT_GE(sky.b, sky.r - 4);
  // Road: grey asphalt at the bottom centre.
  const Rgb road = At(img, 0.55f, 0.93f);
  EXPECT_LT(std::abs(road.r - road.g), 16);
  EXPECT_LT(std::abs(road.g - road.b), 20);
  EXPECT_GT(Luma(road), 35);
  EXPECT_LT(Luma(road), 150);
  // Fog: where the road meets the horizon it has melted into the fog colour.
  const glm::vec4 fog = RenderSettings::fogColor * 255.f;
  const Rgb far = At(img, 0.485f, 0.405f);
  EXPECT_NEAR(far.r, fog.r, 30) << far.r << "," << far.g << "," << far.b;
  EXPECT_NEAR(far.g, fog.g, 30);
  EXPECT_NEAR(far.b, fog.b, 30);

  EXPECT_GT(renderer->Stats().drawCalls, 10);
  EXPECT_GT(renderer->Stats().instancedDraws, 0);
  EXPECT_GT(renderer->Stats().particles, 100);
}

TEST_F(Screenshot, NightDemoIsDarkButLit) {
  RegisterRenderDemo(rt);
  rt.LoadScene("renderDemoNight");
  testing_support::Step(rt, 90);
  const Image img = Shot();
  EXPECT_LT(Luma(At(img, 0.53f, 0.02f)), 60);  // night sky
  EXPECT_GT(Luma(At(img, 0.5f, 0.85f)), 40);   // the headlight on the road
  int bright = 0;
  for (int y = 0; y < kH / 2; ++y) {
    for (int x = 0; x < kW; ++x) bright += Luma({img.Pixel(x, y)[0], img.Pixel(x, y)[1], img.Pixel(x, y)[2]}) > 170;
  }
  EXPECT_GT(bright, 100);  // lit windows and lamps
}

TEST(ScreenshotFile, TheSameSceneGivesTheSamePicture) {
  testing_support::TempDir dir;
  const std::string a = dir.File("a.png"), b = dir.File("b.png");
  if (!RenderSceneToPng("renderDemo", 20, kW, kH, a)) GTEST_SKIP() << "no OpenGL context: " << Log::Recent();
  ASSERT_TRUE(RenderSceneToPng("renderDemo", 20, kW, kH, b));
  const Image first = LoadPng(a), second = LoadPng(b);
  ASSERT_EQ(first.width, kW);
  ASSERT_EQ(first.height, kH);
  EXPECT_EQ(first.rgba, second.rgba);
}

// A small lit box 10 m ahead; the camera yawed and pitched so that float matrices with large
// translations would not cancel exactly.
Image DrawBoxAhead(Runtime& rt, Renderer& renderer, double cameraZ) {
  rt.RegisterScene("precision", [cameraZ] {
    RenderSettings::fog = false;
    RenderSettings::skybox.reset();
    GameObject* cam = CreateObject("Camera");
    cam->transform.localPosition = {0.25f, 1.5f, static_cast<float>(cameraZ)};
    cam->transform.SetEulerAngles({6.f, 17.f, 0.f});
    auto* c = cam->AddComponent<Camera>();
    c->clearFlags = CameraClear::SolidColor;
    c->backgroundColor = {0.f, 0.f, 0.f, 1.f};
    c->fieldOfView = 20.f;  // a long lens: one pixel is 1.7 cm at 10 m
    MeshBuilder b;
    b.Box({0, 0, 0}, {0.4f, 0.4f, 0.4f});
    auto mat = std::make_shared<Material>("White", ShaderKind::Unlit);
    GameObject* box = CreateObject("Box");
    box->transform.localPosition = {3.35f, 1.1f, static_cast<float>(cameraZ + 10.0)};
    box->transform.SetEulerAngles({0.f, 30.f, 0.f});
    box->AddComponent<MeshRenderer>(b.Build("Box"), mat);
  });
  rt.LoadScene("precision");
  rt.Frame(1.f / 60.f);
  Image img;
  renderer.ReadPixels(img);
  return img;
}

TEST_F(Screenshot, FarDownTheRoadLooksLikeTheOrigin) {
  const Image home = DrawBoxAhead(rt, *renderer, 0.0);
  const Image away = DrawBoxAhead(rt, *renderer, 199990.0);
  int lit = 0, differ = 0;
  for (size_t i = 0; i < home.rgba.size(); i += 4) {
    lit += home.rgba[i] > 128;
    differ += std::abs(home.rgba[i] - away.rgba[i]) > 8;
  }
  ASSERT_GT(lit, 200) << "the box should fill part of the picture";
  EXPECT_EQ(differ, 0);
}

TEST(Png, MissingFileGivesAnEmptyImageAndALogLine) {
  Log::ClearRecent();
  const Image img = LoadPng("no/such/picture.png");
  EXPECT_TRUE(img.Empty());
  EXPECT_NE(Log::Recent().find("no/such/picture.png"), std::string::npos);
  EXPECT_FALSE(SavePng(testing_support::TempDir().File("empty.png"), Image()));
}

}  // namespace
