// The renderer on its null back-end: what reaches the draw list, in what order, with which
// lights, and what it costs — no GL context needed.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/Camera.h"
#include "platform/render/Draw2D.h"
#include "platform/render/Light.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderDemo.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/runtime/AllocStats.h"
#include "platform/runtime/GameObject.h"
#include "support/Support.h"

namespace {

using namespace engine;

// One mesh shared by every box and every test in the process. Boxes can only be drawn as instances
// of each other because they hold the same mesh pointer.
MeshPtr Cube() {
  static MeshPtr cube = [] {
    MeshBuilder b;
    b.Box({0, 0, 0}, {1, 1, 1});
    return b.Build("Cube");
  }();
  return cube;
}

// Runs whole frames through the renderer with no window, then reads what it recorded in Stats()
// and LastFrame(). The camera stands at height 1 on the origin and looks along +Z, so a box's z is
// its distance ahead.
class NullRenderer : public testing::Test {
 protected:
  void SetUp() override {
    RenderSettings::Reset();
    renderer = &Renderer::Install(rt, nullptr);
    renderer->SetScreenSize(320, 180);
    renderer->SetQuality(3);
    GameObject* camObj = CreateObject("MainCamera");
    camObj->tag = "MainCamera";
    camObj->transform.localPosition = {0.f, 1.f, 0.f};
    camera = camObj->AddComponent<Camera>();
    camera->farClip = 200.f;
  }
  // The installed renderer and the Draw2D list are global and outlive the fixture, so both are
  // reset here or they would leak into the next test.
  void TearDown() override {
    Renderer::Uninstall();
    Draw2D::Clear();
  }

  // Without a material of its own a box gets the fixture's shared one, which lets plain boxes fall
  // into a single draw.
  MeshRenderer* Box(const glm::vec3& pos, MaterialPtr mat = nullptr, const std::string& name = "Box") {
    GameObject* o = CreateObject(name);
    o->transform.localPosition = pos;
    return o->AddComponent<MeshRenderer>(Cube(), mat ? mat : solid);
  }
  Light* PointLight(const glm::vec3& pos, float range) {
    GameObject* o = CreateObject("Lamp");
    o->transform.localPosition = pos;
    auto* l = o->AddComponent<Light>();
    l->type = LightType::Point;
    l->range = range;
    return l;
  }
  void Frame() { rt.Frame(1.f / 60.f); }

  Runtime rt;
  Renderer* renderer = nullptr;
  Camera* camera = nullptr;
  MaterialPtr solid = std::make_shared<Material>("Solid");
};

TEST_F(NullRenderer, ChoosesTheNullBackEndWithoutAContext) {
  EXPECT_FALSE(renderer->HasGpu());
  Image img;
  EXPECT_FALSE(renderer->ReadPixels(img));
  EXPECT_FALSE(renderer->SaveScreenshot(testing_support::TempDir().File("x.png")));
}

TEST_F(NullRenderer, CullsWhatTheCameraCannotSee) {
  MeshRenderer* ahead = Box({0.f, 1.f, 10.f});
  MeshRenderer* behind = Box({0.f, 1.f, -10.f});
  MeshRenderer* beyondFar = Box({0.f, 1.f, 400.f});
  // 80 m to the side at only 10 m ahead is about 83 degrees off the view axis, well outside the
  // frustum although it is nearer than the far plane.
  MeshRenderer* wideLeft = Box({-80.f, 1.f, 10.f});
  Frame();
  EXPECT_TRUE(renderer->WasDrawn(ahead));
  EXPECT_FALSE(renderer->WasDrawn(behind));
  EXPECT_FALSE(renderer->WasDrawn(beyondFar));
  EXPECT_FALSE(renderer->WasDrawn(wideLeft));
  EXPECT_EQ(renderer->Stats().objectsCulled, 3);
  EXPECT_EQ(renderer->Stats().drawCalls, 1);
  // Six faces of two triangles for the one box that survived culling.
  EXPECT_EQ(renderer->Stats().triangles, 12);

  camera->transform().SetEulerAngles({0.f, 180.f, 0.f});  // turn round
  Frame();
  EXPECT_FALSE(renderer->WasDrawn(ahead));
  EXPECT_TRUE(renderer->WasDrawn(behind));
}

TEST_F(NullRenderer, HiddenDisabledAndOtherLayersDrawNothing) {
  Box({0.f, 1.f, 10.f})->visible = false;
  Box({0.5f, 1.f, 10.f})->SetEnabled(false);
  MeshRenderer* sky = Box({-0.5f, 1.f, 10.f});
  sky->Object().layer = 8;
  // Clears bit 8 and keeps the other bits, so only the box moved to layer 8 is masked out.
  camera->cullingMask = ~(1u << 8);
  MeshRenderer* fancy = Box({1.f, 1.f, 10.f});
  fancy->minQuality = 3;
  // One below what the last box demands. With the other three hidden, disabled or masked, nothing
  // is left to draw until the quality goes back to 3.
  renderer->SetQuality(2);
  Frame();
  EXPECT_EQ(renderer->Stats().drawCalls, 0);
  renderer->SetQuality(3);
  Frame();
  EXPECT_TRUE(renderer->WasDrawn(fancy));
  EXPECT_EQ(renderer->Stats().drawCalls, 1);
}

TEST_F(NullRenderer, RepeatsShareOneInstancedDraw) {
  auto other = std::make_shared<Material>("Other");
  // Five rows of eight, x from -4 to 3 and z from 10 to 22, all kept within view so that culling
  // does not change the counts.
  for (int i = 0; i < 40; ++i) Box({static_cast<float>(i % 8) - 4.f, 1.f, 10.f + static_cast<float>(i / 8) * 3.f});
  for (int i = 0; i < 5; ++i) Box({static_cast<float>(i) - 2.f, 3.f, 12.f}, other);
  Frame();
  const RenderStats& st = renderer->Stats();
  // Same mesh but two materials, so 40 boxes go into one draw and 5 into the other.
  EXPECT_EQ(st.drawCalls, 2);
  EXPECT_EQ(st.instancedDraws, 2);
  EXPECT_EQ(st.objectsDrawn, 45);
  EXPECT_EQ(st.triangles, 45 * 12);
  const FrameData& f = renderer->LastFrame();
  ASSERT_EQ(f.items.size(), 2u);
  // Only the sum is checked, because the order of the two opaque materials is not part of the
  // rule.
  EXPECT_EQ(f.items[0].instanceCount + f.items[1].instanceCount, 45u);
  EXPECT_EQ(f.instances.size(), 45u);
}

TEST_F(NullRenderer, OpaqueByMaterialThenBlendedBackToFront) {
  auto glass = std::make_shared<Material>("Glass", ShaderKind::Lit, BlendMode::Transparent);
  auto smoke = std::make_shared<Material>("Smoke", ShaderKind::Unlit, BlendMode::Additive);
  auto other = std::make_shared<Material>("Other");
  // Added near, far, middle on purpose, so creation order cannot pass for depth order.
  Box({0.f, 1.f, 8.f}, glass, "near glass");
  Box({0.f, 1.f, 30.f}, glass, "far glass");
  Box({0.f, 1.f, 20.f}, smoke, "smoke between");
  Box({1.f, 1.f, 12.f}, other);
  Box({-1.f, 1.f, 12.f}, solid);
  Box({2.f, 1.f, 14.f}, other);
  Frame();
  const FrameData& f = renderer->LastFrame();
  ASSERT_EQ(f.items.size(), 5u);
  // Opaque first, one draw per material; then the blended ones far to near, which keeps
  // the two glass boxes apart because the smoke lies between them.
  EXPECT_EQ(f.items[0].material->blend, BlendMode::Opaque);
  EXPECT_EQ(f.items[1].material->blend, BlendMode::Opaque);
  EXPECT_NE(f.items[0].material, f.items[1].material);
  // Two boxes of one material and one of the other. The two share a draw even though they were not
  // created next to each other.
  EXPECT_EQ(f.items[0].instanceCount + f.items[1].instanceCount, 3u);
  EXPECT_EQ(f.items[2].material, glass.get());
  EXPECT_EQ(f.items[3].material, smoke.get());
  EXPECT_EQ(f.items[4].material, glass.get());
  float lastZ = 1e9f;
  for (size_t i = 2; i < 5; ++i) {
    // The fourth column of the model matrix is the translation. The values should fall from 30
    // through 20 to 8.
    const float z = f.instances[f.items[i].instanceFirst].model[3].z;
    EXPECT_LT(z, lastZ);
    lastZ = z;
  }
}

TEST_F(NullRenderer, EachDrawTakesItsNearestFewLights) {
  MeshRenderer* target = Box({0.f, 1.f, 20.f});
  // Out of order, so the result must come from sorting. Five lights reach the box within their
  // range of 12, one more than a draw holds, and the one at 9 drops out.
  const float distances[] = {2.f, 9.f, 4.f, 7.f, 3.f, 30.f};
  for (float d : distances) PointLight({d, 1.f, 20.f}, 12.f);
  Frame();
  ASSERT_TRUE(renderer->WasDrawn(target));
  const FrameData& f = renderer->LastFrame();
  ASSERT_EQ(f.items.size(), 1u);
  const DrawItem& item = f.items[0];
  ASSERT_EQ(item.lightCount, kMaxLightsPerDraw);  // the one 30 m away is out of range anyway
  float seen[kMaxLightsPerDraw];
  for (int k = 0; k < item.lightCount; ++k) {
    // A draw stores light indices relative to its own pass, so the pass's first light has to be
    // added to reach the frame's shared array.
    const LightData& l = f.lights[f.passes[0].firstLight + item.lights[k]];
    // The lamps differ from the box only in x and the camera is at x = 0, so x is the distance and
    // tells which lamp it is.
    seen[k] = l.positionRange.x;
  }
  EXPECT_FLOAT_EQ(seen[0], 2.f);
  EXPECT_FLOAT_EQ(seen[1], 3.f);
  EXPECT_FLOAT_EQ(seen[2], 4.f);
  EXPECT_FLOAT_EQ(seen[3], 7.f);

  renderer->SetQuality(1);
  Frame();
  // A lower quality level also cuts the number of lights per draw.
  EXPECT_EQ(renderer->LastFrame().items[0].lightCount, 2);
}

TEST_F(NullRenderer, CamerasDrawInDepthOrderWithTheirOwnLayers) {
  GameObject* skyObj = CreateObject("SkyCamera");
  auto* sky = skyObj->AddComponent<Camera>();
  sky->depth = -1.f;
  // The two masks are complements, so each box belongs to exactly one camera and each pass ends up
  // with one item.
  sky->cullingMask = 1u << 8;
  camera->cullingMask = ~(1u << 8);
  MeshRenderer* dome = Box({0.f, 1.f, 10.f});
  dome->Object().layer = 8;
  MeshRenderer* world = Box({0.f, 1.f, 11.f});
  Frame();
  const FrameData& f = renderer->LastFrame();
  ASSERT_EQ(f.passes.size(), 2u);
  // The lower depth draws first even though this camera was created second.
  EXPECT_EQ(f.passes[0].camera, sky);
  EXPECT_EQ(f.passes[1].camera, camera);
  EXPECT_EQ(f.passes[0].itemCount, 1u);
  EXPECT_EQ(f.passes[1].itemCount, 1u);
  EXPECT_TRUE(renderer->WasDrawn(dome));
  EXPECT_TRUE(renderer->WasDrawn(world));
  EXPECT_EQ(renderer->Stats().cameras, 2);
}

TEST_F(NullRenderer, BlobShadowsAreOneMoreBatchedDraw) {
  for (int i = 0; i < 6; ++i) Box({static_cast<float>(i) - 3.f, 0.5f, 15.f})->castsBlobShadow = true;
  Frame();
  // One instanced draw for the six boxes and one for all their shadows. Each shadow is a quad of
  // two triangles, which gives 72 + 12 = 84.
  EXPECT_EQ(renderer->Stats().drawCalls, 2);
  EXPECT_EQ(renderer->Stats().triangles, 6 * 12 + 6 * 2);
}

TEST_F(NullRenderer, TwoDimensionalQuadsAreBatchedThenCleared) {
  Draw2D::Rect({0, 0, 10, 10}, {1, 0, 0, 1});
  Draw2D::Rect({10, 0, 10, 10}, {0, 1, 0, 1});
  Draw2D::PushClip({0, 0, 50, 50});
  Draw2D::Rect({0, 20, 10, 10}, {0, 0, 1, 1});
  Draw2D::PopClip();
  Frame();
  EXPECT_EQ(renderer->Stats().quads2D, 3);
  EXPECT_EQ(renderer->LastFrame().uiBatches.size(), 2u);  // the clipped one starts a batch
  // No meshes are in view, so both draw calls come from the 2D batches: two rectangles without a
  // clip, then one inside it.
  EXPECT_EQ(renderer->Stats().drawCalls, 2);
  // Drawing the frame also empties the queue, so callers must submit their quads again every
  // frame.
  EXPECT_TRUE(Draw2D::Quads().empty());
  EXPECT_EQ(Draw2D::ScreenSize(), glm::vec2(320.f, 180.f));
}

TEST_F(NullRenderer, MeshesUploadOncePerVersion) {
  Box({0.f, 1.f, 10.f});
  Frame();
  const int first = renderer->Stats().bufferUploads;
  Frame();
  // Uploads that recur every frame appear in both counts, so the difference leaves only what the
  // mesh itself cost.
  const int steady = renderer->Stats().bufferUploads;
  EXPECT_EQ(first - steady, 2);  // vertices and indices, the first frame only
  MeshRenderer* changing = Box({1.f, 1.f, 10.f});
  changing->mesh = Cube();
  // Both boxes share this mesh, so the new version is sent once, again as two buffers, and not
  // once per box.
  Cube()->MarkChanged();
  Frame();
  EXPECT_EQ(renderer->Stats().bufferUploads - steady, 2);
}

TEST_F(NullRenderer, ObjectsFarDownTheRoadProjectLikeObjectsNearTheOrigin) {
  Box({0.3f, 1.2f, 10.f});
  camera->transform().SetEulerAngles({5.f, 12.f, 0.f});
  const glm::vec3 nearPoint = camera->WorldToScreenPoint({0.3f, 1.2f, 10.f});
  // The camera moves with the point and stays 10 m behind it. Near 200000 neighbouring floats are
  // 1/64 m apart, so a view matrix with the full translation baked in would show as shifted
  // pixels.
  camera->transform().localPosition.z = 199990.f;
  const glm::vec3 farPoint = camera->WorldToScreenPoint({0.3f, 1.2f, 200000.f});
  EXPECT_NEAR(nearPoint.x, farPoint.x, 0.01f);
  EXPECT_NEAR(nearPoint.y, farPoint.y, 0.01f);
  EXPECT_NEAR(nearPoint.z, farPoint.z, 0.001f);
}

TEST_F(NullRenderer, TheGameViewPrefixKeepsTheDefaultWhenItIsJustTheFlip) {
  camera->transform().localPosition = {2.f, 3.f, 50.f};
  camera->transform().SetEulerAngles({10.f, 30.f, 0.f});
  const glm::mat4 before = camera->ViewMatrix();
  // glm takes the values column by column: this is the identity with z negated, the flip the
  // default view already contains, so the view must not change.
  camera->SetViewPrefix(glm::mat4(1.f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, -1.f, 0.f, 0.f, 0.f, 0.f, 1.f));
  const glm::mat4 prefixed = camera->ViewMatrix();
  camera->SetViewMatrix(before);
  const glm::mat4 full = camera->ViewMatrix();
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      EXPECT_NEAR(before[c][r], prefixed[c][r], 1e-5f);
      // The tolerance is wider than for the prefix, since here a complete matrix including its
      // translation is handed over.
      EXPECT_NEAR(before[c][r], full[c][r], 1e-3f);
    }
  }
  // The camera looks down −Z in view space: a point ahead in the world lands at negative z.
  const glm::vec4 ahead = before * glm::vec4(camera->transform().Position() + camera->transform().Forward() * 5.f, 1.f);
  EXPECT_NEAR(ahead.z, -5.f, 1e-3f);
}

TEST_F(NullRenderer, ParticlesDrawAsOneSpriteBatch) {
  GameObject* o = CreateObject("Sparks");
  o->transform.localPosition = {0.f, 1.f, 8.f};
  auto* ps = o->AddComponent<ParticleSystem>();
  // With no emission of its own the system shows exactly the 30 particles emitted by hand, even
  // after the frame has simulated it.
  ps->emissionRate = 0.f;
  ps->Emit(30);
  Frame();
  EXPECT_EQ(renderer->Stats().particles, 30);
  EXPECT_EQ(renderer->Stats().drawCalls, 1);
  // Four corners per particle.
  EXPECT_EQ(renderer->LastFrame().particleVertices.size(), 120u);
}

TEST_F(NullRenderer, RenderDemoFramesAllocateNothingOnceWarm) {
  // Without the hook nothing would be counted and the zero below would prove nothing.
  if (!AllocStats::Hooked()) GTEST_SKIP() << "allocation hook not linked";
  renderer->SetScreenSize(1280, 720);
  RegisterRenderDemo(rt);
  rt.LoadScene("renderDemoNight");
  // The warm-up lets buffers and pools grow to their working size. The two checks after it make
  // sure the scene is really busy before allocations are counted.
  testing_support::Step(rt, 120);
  EXPECT_GT(renderer->Stats().drawCalls, 10);
  EXPECT_GT(renderer->Stats().particles, 100);
  const AllocStats::Scope scope;
  testing_support::Step(rt, 60);
  EXPECT_EQ(scope.Taken(), 0u);
}

}  // namespace
