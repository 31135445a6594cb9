// The bike's lights and ambience: headlight beams by horn, time of day and tunnel; the lowest
// quality; the sun's colour; night and tunnel materials; the mirror's tint; the darkening in a
// tunnel's shade and its timing; the lens flare far ahead, and never in the city.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "bike/BikeTestFixture.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"

namespace {

// Checks how the bike changes its headlight, the sun, its materials and the lens flare with the
// time of day, the horn and tunnels. StartBike sets the time of day before it builds the bike,
// because the bike takes its colours and materials from it when it starts; the sun and the camera
// are made once and shared by the bikes of a test. The shade tests set a flag, wait for a physics
// step to start a fade, and then count frames until runningShadeFades is back to 0. Render
// settings are static, so they are reset before and after each test.
class LightsTest : public BikeTest {
 protected:
  void SetUp() override {
    ResetGameStatics();
    engine::RenderSettings::Reset();
    rt = std::make_unique<engine::Runtime>();
    GameStateManager::terrainLeftBorder = -0.2f;
    GameStateManager::terrainRightBorder = 9.2f;
  }
  void TearDown() override {
    BikeTest::TearDown();
    // The settings also point at this test's sun, which must not carry over into the next test.
    engine::RenderSettings::Reset();
  }

  // The scene's sun and camera, then a bike that starts in it (its first frame has run).
  void StartBike(TimeOfDay timeOfDay, const std::string& prefab = "Lynx600") {
    GameStateManager::timeOfDay = timeOfDay;
    // Made on the first call alone. A later call in the same test replaces the bike and leaves the
    // sun with what the previous one set.
    if (!sun) {
      engine::GameObject* s = engine::CreateObject("Sun");
      sun = s->AddComponent<engine::Light>();
      sun->type = engine::LightType::Directional;
      engine::RenderSettings::sun = sun;
      engine::GameObject* c = engine::CreateObject("Main Camera");
      c->tag = "MainCamera";
      camera = c->AddComponent<engine::Camera>();
    }
    Build(MotorManager::ModelFor(prefab));
    Frames(1);
  }
  // The bike keeps this speed: it never drops below its base speed.
  void HoldSpeedKmh(float kmh) { bike->baseSpeed = bike->curSpeed = Kmh(kmh); }
  // Materials are compared by name. The part must have a mesh renderer and a material, as neither
  // is checked here.
  static std::string MaterialOf(const engine::GameObject* part) {
    return part->GetComponent<engine::MeshRenderer>()->GetMaterial()->name;
  }
  // Frames until the next physics step has noticed the shade flag.
  void FramesUntilAFadeStarts() {
    const int before = bike->runningShadeFades;
    // The flag is noticed in a physics step, which need not fall in the very next frame, so up to
    // five are tried. The counter is compared with its old value because another fade may already
    // be running.
    for (int i = 0; i < 5 && bike->runningShadeFades == before; ++i) Frames(1);
  }
  // Frames until the tunnel-shade fades have all finished (or the limit).
  int FramesUntilFadesEnd(int limit = 2000) {
    // The number returned is the length of the fade in frames; the limit keeps a fade that never
    // ends from hanging the test.
    int n = 0;
    while (bike->runningShadeFades > 0 && n < limit) {
      Frames(1);
      ++n;
    }
    return n;
  }

  engine::Light* sun = nullptr;
  engine::Camera* camera = nullptr;
};

TEST_F(LightsTest, TheHeadlightBeamFollowsTheHornTheTimeOfDayAndTheTunnel) {
  StartBike(TimeOfDay::Noon);
  ASSERT_NE(bike->spotLightScript, nullptr);
  EXPECT_FALSE(bike->spotLightScript->Enabled()) << "off before the first step";
  struct Case {
    TimeOfDay timeOfDay;
    bool tunnel, horn;
    SpotLightState state;
    float angle, range, intensity;  // when on
  };
  // The horn chooses the long beam, and without it the beam is short or off. A tunnel matters at
  // Noon, where it has states of its own; at Night the beam is the same inside and outside. The
  // last row repeats the first to show that the light goes off again after it was on.
  const Case cases[] = {
      {TimeOfDay::Noon, false, false, SpotLightState::Closed, 0, 0, 0},
      {TimeOfDay::Noon, false, true, SpotLightState::LongInLight, 80, 68, 0.8f},
      {TimeOfDay::Noon, true, false, SpotLightState::ShortInTunnel, 75, 60, 1.5f},
      {TimeOfDay::Noon, true, true, SpotLightState::LongInTunnel, 80, 75, 1.7f},
      {TimeOfDay::Evening, false, false, SpotLightState::ShortInDark, 75, 60, 4.2f},
      {TimeOfDay::Night, false, true, SpotLightState::LongInDark, 80, 85, 4.5f},
      {TimeOfDay::Night, true, false, SpotLightState::ShortInDark, 75, 60, 4.2f},
      {TimeOfDay::Night, true, true, SpotLightState::LongInDark, 80, 85, 4.5f},
      {TimeOfDay::Noon, false, false, SpotLightState::Closed, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // The same bike serves all rows, so the step has to read the time of day afresh and not rely
    // on what held at the start.
    GameStateManager::timeOfDay = c.timeOfDay;
    bike->isInTunnel = c.tunnel;
    c.horn ? bike->HornPressed() : bike->HornReleased();
    bike->PhysicsStep();
    SCOPED_TRACE(static_cast<int>(c.state));
    EXPECT_EQ(bike->spotLightState, c.state);
    // The old state catches up within the same step, so the next step sees a change only if there
    // is a new one.
    EXPECT_EQ(bike->oldSpotLightState, c.state);
    const engine::Light& light = *bike->spotLightScript;
    EXPECT_EQ(light.Enabled(), c.state != SpotLightState::Closed);
    // The zeros in a closed row are fillers; the settings of a light that is off are not compared.
    if (c.state == SpotLightState::Closed) continue;
    EXPECT_FLOAT_EQ(light.spotAngle, c.angle);
    EXPECT_FLOAT_EQ(light.range, c.range);
    EXPECT_FLOAT_EQ(light.intensity, c.intensity);
  }
}

TEST_F(LightsTest, AtTheLowestQualityTheHeadlightStaysOff) {
  Globals::graphicsQuality = GraphicsQuality::Low;
  StartBike(TimeOfDay::Night);
  // Night, horn and tunnel together would give the long beam at a higher quality, so the quality
  // alone keeps it off.
  bike->HornPressed();
  bike->isInTunnel = true;
  Frames(30);
  EXPECT_EQ(bike->spotLightState, SpotLightState::Closed);
  EXPECT_FALSE(bike->spotLightScript->Enabled());
}

TEST_F(LightsTest, TheSunTakesTheColourOfTheTimeOfDay) {
  struct Case {
    TimeOfDay timeOfDay;
    float grey, intensity;
  };
  for (const Case c : {Case{TimeOfDay::Noon, 1.f, 1.5f}, Case{TimeOfDay::Evening, 0.6f, 2.f},
                       Case{TimeOfDay::Night, 0.26f, 1.f}}) {
    StartBike(c.timeOfDay);
    // One sun serves the three rows, so its colour must be set outright; scaling what the row
    // before left would give a darker grey each time.
    EXPECT_EQ(sun->color, glm::vec4(c.grey, c.grey, c.grey, 1.f));
    EXPECT_FLOAT_EQ(sun->intensity, c.intensity);
    // The bike's stored copy is the colour it has just set, not the one the sun had before.
    EXPECT_EQ(bike->orjDirectionalColor, sun->color);
  }
}

TEST_F(LightsTest, TheMirrorShowsTheWeathersHazeAndDarkensAfterDusk) {
  struct Case {
    TimeOfDay timeOfDay;
    glm::vec4 fog;
    const char* material;
  };
  // Evening already uses the night material, while the fog colour goes into the mirror unchanged
  // at any of the three times.
  for (const Case& c : {Case{TimeOfDay::Noon, {0.72f, 0.8f, 0.88f, 1.f}, "Bike_Mirror"},
                        Case{TimeOfDay::Evening, {0.85f, 0.62f, 0.5f, 1.f}, "Bike_MirrorNight"},
                        Case{TimeOfDay::Night, {0.05f, 0.06f, 0.1f, 1.f}, "Bike_MirrorNight"}}) {
    // Set before the bike starts, since the mirror takes the fog colour then.
    engine::RenderSettings::fogColor = c.fog;
    StartBike(c.timeOfDay);
    ASSERT_TRUE(bike->hasMirror);
    EXPECT_EQ(bike->mirrorMat->name, c.material);
    EXPECT_EQ(bike->mirrorMat->GetColor("_Color"), c.fog);
    EXPECT_FLOAT_EQ(bike->orjMirrorFresnelPower, bike->mirrorMat->GetFloat("_FresnelPower"));
    for (const MaterialChange& m : bike->materialsToBeChangedOnlyAtNight) EXPECT_EQ(MaterialOf(m.objToBeChanged), c.material);
  }
}

TEST_F(LightsTest, NightLightsTheInstrumentsAndTunnelsDoSoOnlyAtNoon) {
  StartBike(TimeOfDay::Night);
  // An empty list would let the loops below pass without checking anything.
  ASSERT_FALSE(bike->materialsToBeChanged.empty());
  for (const MaterialChange& m : bike->materialsToBeChanged) EXPECT_EQ(MaterialOf(m.objToBeChanged), m.newMaterial->name);
  // Going in and out at Night must leave the lit materials alone: the return to the old ones
  // belongs to Noon.
  bike->isInTunnel = true;
  bike->PhysicsStep();
  bike->isInTunnel = false;
  bike->PhysicsStep();
  for (const MaterialChange& m : bike->materialsToBeChanged) EXPECT_EQ(MaterialOf(m.objToBeChanged), m.newMaterial->name);

  StartBike(TimeOfDay::Noon);
  for (const MaterialChange& m : bike->materialsToBeChanged) EXPECT_EQ(MaterialOf(m.objToBeChanged), m.oldMaterial->name);
  bike->isInTunnel = true;
  // One step after each change of the flag is enough for the swap, in both directions.
  bike->PhysicsStep();
  for (const MaterialChange& m : bike->materialsToBeChanged) EXPECT_EQ(MaterialOf(m.objToBeChanged), m.newMaterial->name);
  bike->isInTunnel = false;
  bike->PhysicsStep();
  for (const MaterialChange& m : bike->materialsToBeChanged) EXPECT_EQ(MaterialOf(m.objToBeChanged), m.oldMaterial->name);
}

TEST_F(LightsTest, TunnelShadeDarkensInTheTimeItsSpeedGivesAndBrightensBack) {
  // At s km/h each frame closes 6 % of s / 2.5 per second of the gap: the darkening is within 0.01
  // of its end after ln 0.01 / ln(1 − s × 0.024 / 60) frames at 60 fps.
  struct Case {
    float kmh;
    int frames;
  };
  // At 100 km/h a frame closes 100 × 0.024 / 60 = 4 % of the gap, and ln 0.01 / ln 0.96 = 112.8,
  // so 113 frames. At 200 km/h it is 8 % and 55.2, so 56.
  for (const Case c : {Case{100, 113}, Case{200, 56}}) {
    engine::RenderSettings::ambientLight = {0.5f, 0.4f, 0.3f, 1.f};
    StartBike(TimeOfDay::Noon);
    // The rate follows the speed, so the frame count can be foretold only while the speed stays
    // constant.
    HoldSpeedKmh(c.kmh);
    // Taken after the start, when the bike has set the sun for Noon, and before the shade changes
    // anything.
    const glm::vec4 ambient = engine::RenderSettings::ambientLight, sunColor = sun->color;
    const float fresnel = bike->mirrorMat->GetFloat("_FresnelPower");
    const float emission = bike->mirrorMat->GetFloat("_EmissionFactor");
    const glm::vec4 day = bike->cluster.digitalIndicatorColorDay, night = bike->cluster.digitalIndicatorColorNight;

    bike->isInTunnelShadow = true;
    FramesUntilAFadeStarts();
    EXPECT_EQ(bike->runningShadeFades, 1);
    const int n = FramesUntilFadesEnd();
    // One frame of slack, because the wait above may already have run the first frame of the fade.
    EXPECT_NEAR(n, c.frames, 1) << c.kmh << " km/h";
    // Compared exactly: once the gap is small the fade sets the end value itself. The colours drop
    // to a fifth, so 0.5, 0.4 and 0.3 become 0.1, 0.08 and 0.06, and alpha stays 1.
    EXPECT_EQ(engine::RenderSettings::ambientLight, glm::vec4(glm::vec3(ambient) * 0.2f, 1.f));
    EXPECT_EQ(sun->color, glm::vec4(glm::vec3(sunColor) * 0.2f, 1.f));
    EXPECT_FLOAT_EQ(camera->farClip, bike->nightCameraFarDistance);
    EXPECT_FLOAT_EQ(bike->mirrorMat->GetFloat("_FresnelPower"), bike->nightMirrorFresnelPower);
    EXPECT_FLOAT_EQ(bike->mirrorMat->GetFloat("_EmissionFactor"), bike->nightMirrorEmissionFactor);
    EXPECT_EQ(bike->digitalIndicatorColor, night);

    bike->isInTunnelShadow = false;
    FramesUntilAFadeStarts();
    EXPECT_NEAR(FramesUntilFadesEnd(), c.frames, 1);
    // The outside light returns exactly, so repeated tunnels do not make it drift.
    EXPECT_EQ(engine::RenderSettings::ambientLight, ambient);
    EXPECT_EQ(sun->color, sunColor);
    EXPECT_FLOAT_EQ(camera->farClip, bike->orjCameraFarDistance);
    EXPECT_FLOAT_EQ(bike->mirrorMat->GetFloat("_FresnelPower"), fresnel);
    EXPECT_FLOAT_EQ(bike->mirrorMat->GetFloat("_EmissionFactor"), emission);
    EXPECT_EQ(bike->digitalIndicatorColor, day);
  }
}

TEST_F(LightsTest, AStandingBikeNeverFinishesAFade) {
  float v = 1.f;
  // The share closed in each frame is proportional to the speed, so at speed 0 the value does not
  // move however many frames pass.
  for (int i = 0; i < 100000; ++i) v = MotorMover::ShadeFadeStep(v, 0.f, 0.f, 1.f / 60.f);
  EXPECT_FLOAT_EQ(v, 1.f);
}

TEST_F(LightsTest, QuickInAndOutRunsBothFadesAndTheLastToEndWins) {
  engine::RenderSettings::ambientLight = {0.5f, 0.5f, 0.5f, 1.f};
  StartBike(TimeOfDay::Evening);
  HoldSpeedKmh(150);
  const glm::vec4 ambient = engine::RenderSettings::ambientLight;
  bike->isInTunnelShadow = true;
  // At 150 km/h a frame closes 6 %, so the fade needs about 75 frames and is still running after
  // these 10.
  Frames(10);
  bike->isInTunnelShadow = false;
  FramesUntilAFadeStarts();
  // A new fade does not cancel the one before it; both write the same light until the earlier one
  // ends.
  EXPECT_EQ(bike->runningShadeFades, 2);
  FramesUntilFadesEnd();
  // The brightening started later, so it ended last: the outside light is back.
  EXPECT_EQ(engine::RenderSettings::ambientLight, ambient);
  EXPECT_FLOAT_EQ(camera->farClip, bike->orjCameraFarDistance);
}

TEST_F(LightsTest, ABikeWithoutAMirrorSkipsTheMirror) {
  GameStateManager::timeOfDay = TimeOfDay::Noon;
  // Built without StartBike, because the list has to be emptied between the build and the first
  // frame, in which the bike looks for its mirror.
  Build(MotorManager::ModelFor("Lynx600"));
  bike->materialsToBeChangedOnlyAtNight.clear();
  Frames(1);
  EXPECT_FALSE(bike->hasMirror);
  EXPECT_EQ(bike->mirrorMat, nullptr);
  HoldSpeedKmh(150);
  bike->isInTunnelShadow = true;
  FramesUntilAFadeStarts();
  // More than 0 frames shows that a fade really ran, and that it can finish with no mirror
  // material to change.
  EXPECT_GT(FramesUntilFadesEnd(), 0);
  EXPECT_EQ(bike->runningShadeFades, 0);
}

TEST_F(LightsTest, TheLensFlareStaysFarAheadButNeverInTheCity) {
  struct Case {
    Location location;
    bool shown;
  };
  for (const Case c : {Case{Location::Highway, true}, Case{Location::Desert, true}, Case{Location::City, false}}) {
    GameStateManager::location = c.location;
    GameStateManager::isLensFlareActive = true;
    // The flare is in the scene before the bike starts, so that the bike can find it.
    engine::GameObject* flareObj = engine::CreateObject("LensFlare");
    flareObj->transform.localPosition = {5.f, 40.f, 0.f};
    auto* flare = flareObj->AddComponent<engine::LensFlare>();
    StartBike(TimeOfDay::Noon);
    bike->PhysicsStep();
    EXPECT_EQ(flareObj->ActiveSelf(), c.shown) << static_cast<int>(c.location);
    // In the city the bike keeps no link to the flare, and the object is switched off.
    EXPECT_EQ(bike->lensFlareTrans.Get(), c.shown ? flare : nullptr);
    if (c.shown) {
      // The flare is moved along z to stay 20000 ahead of the bike, while its height remains the
      // one it was given.
      EXPECT_FLOAT_EQ(flareObj->transform.localPosition.z, bike->transform().localPosition.z + 20000.f);
      EXPECT_FLOAT_EQ(flareObj->transform.localPosition.y, 40.f);
    }
    engine::Destroy(flareObj);
    // A frame passes after the flare is destroyed and before the next row makes its own, so that
    // two do not stand in the scene together.
    Frames(1);
  }
}

}  // namespace
