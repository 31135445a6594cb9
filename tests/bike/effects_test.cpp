// The effects around the bike: what each weather and quality sets up, the splashes by speed, the
// weather in tunnels, thunder that is never heard in a tunnel or after the run, the sparks by side,
// the speed streaks, the light patch at night on low quality, the haptic pulses and the wheel spin.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "bike/BikeTestFixture.h"
#include "bike/EffectManager.h"
#include "bike/Haptics.h"
#include "bike/WheelRotation.h"
#include "platform/input/Input.h"
#include "platform/render/ParticleSystem.h"

namespace {

// Drives EffectManager through weather, quality, speed and tunnel changes and reads back its
// particle systems, objects and counters. Weather, time of day and quality are statics that a test
// sets before StartBike, because the effects are chosen when the bike starts. StepAt writes a
// speed into the bike and steps the effects alone, while the thunder test runs whole frames with
// the bike switched off. The haptic test collects its pulses in the list below through an input
// hook, and the wheel test needs no bike.
std::vector<HapticPulse> pulses;
// A plain function has no state of its own, so it stores what it receives in the list above.
void RecordPulse(float strength, float seconds) { pulses.push_back({strength, seconds}); }

class EffectsTest : public BikeTest {
 protected:
  void SetUp() override {
    ResetGameStatics();
    rt = std::make_unique<engine::Runtime>();
    RegisterBikePrefabs();
    GameStateManager::terrainLeftBorder = -0.2f;
    GameStateManager::terrainRightBorder = 9.2f;
    // The camera exists before a bike starts, because the lens rain becomes its child.
    camera = engine::CreateObject("Main Camera");
    camera->tag = "MainCamera";
  }
  // A bike and its effects, started.
  void StartBike() {
    Build(MotorManager::ModelFor(MotorManager::GetEntry(0).prefabName));
    Frames(1);
    // Fetched again for each bike, since some tests start several; the check below makes sure the
    // instance belongs to the new bike and not to the one before.
    fx = EffectManager::Instance();
    ASSERT_NE(fx, nullptr);
    ASSERT_EQ(fx->motorMover, bike);
  }
  // The effects' physics step with the bike at a speed; the bike itself holds still.
  void StepAt(float kmh, int steps = 1) {
    bike->curSpeed = Kmh(kmh);
    // The runtime does not advance here, so the speed just written stays the same for all the
    // steps.
    for (int i = 0; i < steps; ++i) fx->Step(engine::Time::kFixedDeltaTime);
  }

  engine::GameObject* camera = nullptr;
  EffectManager* fx = nullptr;
};

TEST_F(EffectsTest, EachWeatherAndQualitySetsUpItsEffects) {
  struct Case {
    bool rain, snow;
    TimeOfDay timeOfDay;
    GraphicsQuality quality;
    bool streaks, lightPatch;
  };
  // In these rows the streaks appear in dry weather and in snow at Medium or High; rain or Low
  // quality leaves them out. The light patch is made in the row that joins Night with Low quality.
  const Case cases[] = {
      {false, false, TimeOfDay::Noon, GraphicsQuality::High, true, false},
      {true, false, TimeOfDay::Noon, GraphicsQuality::High, false, false},
      {false, true, TimeOfDay::Evening, GraphicsQuality::Medium, true, false},
      {false, false, TimeOfDay::Night, GraphicsQuality::Low, false, true},
      {false, false, TimeOfDay::Night, GraphicsQuality::Medium, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rain << c.snow << static_cast<int>(c.timeOfDay) << static_cast<int>(c.quality));
    GameStateManager::isRaining = c.rain;
    GameStateManager::isSnowing = c.snow;
    GameStateManager::timeOfDay = c.timeOfDay;
    Globals::graphicsQuality = c.quality;
    StartBike();
    // An effect that is not chosen stays null, so its pointer has to be checked before use.
    EXPECT_EQ(fx->speedParticles != nullptr, c.streaks);
    EXPECT_EQ(fx->lightCast != nullptr, c.lightPatch);
    // Evening counts as night too.
    EXPECT_EQ(fx->isNight, c.timeOfDay != TimeOfDay::Noon);
    EXPECT_EQ(fx->rain != nullptr, c.rain);
    EXPECT_EQ(fx->snow != nullptr, c.snow);
    if (c.rain) {
      ASSERT_NE(fx->lensRain, nullptr);
      EXPECT_EQ(fx->lensRain->Parent(), camera) << "the drops ride on the lens";
      EXPECT_NE(fx->splashParticles, nullptr);
      EXPECT_NE(fx->lensRainParticles, nullptr);
      // The first interval is drawn at random, so the test checks its range and that it is a whole
      // number of seconds, not one value.
      EXPECT_GE(fx->thunderInterval, 4.f);
      EXPECT_LE(fx->thunderInterval, 19.f);
      EXPECT_FLOAT_EQ(fx->thunderInterval, std::floor(fx->thunderInterval));
    }
    // The sparks are set up in every weather but wait without playing until the bike scrapes.
    ASSERT_NE(fx->scrapeParticles, nullptr);
    EXPECT_FALSE(fx->scrapeParticles->IsPlaying());
    // Rain and snow keep their place around the moving bike.
    StepAt(100);
    if (c.rain) {
      // Compared exactly: the rain is placed at the bike plus a fixed shift in the same step, with
      // no easing behind it.
      EXPECT_EQ(fx->rain->transform.localPosition, bike->GetPosition() + fx->rainShiftVec);
    }
    if (c.snow) {
      EXPECT_EQ(fx->snow->transform.localPosition, bike->GetPosition() + fx->snowShiftVec);
    }
  }
}

TEST_F(EffectsTest, SplashesThinOutAndShortenWithSpeed) {
  GameStateManager::isRaining = true;
  StartBike();
  struct Case {
    float kmh, emission, lifetime, rainSpeed;
  };
  // The emission is 1500 less 10 per km/h and stops at 0: 30 km/h gives 1200, 150 and 200 give 0.
  // The lifetime shortens to 0.1 and stays there. The rain's start speed is -0.066 per km/h
  // without a limit in these rows, so 200 gives -13.2.
  for (const Case c : {Case{0, 1500, 0.3f, 0}, Case{30, 1200, 0.2f, -1.98f}, Case{100, 500, 0.1f, -6.6f},
                       Case{150, 0, 0.1f, -9.9f}, Case{200, 0, 0.1f, -13.2f}}) {
    StepAt(c.kmh);
    EXPECT_NEAR(fx->splashParticles->emissionRate, c.emission, 1e-2) << c.kmh;
    EXPECT_NEAR(fx->splashParticles->startLifetime, c.lifetime, 1e-5) << c.kmh;
    EXPECT_NEAR(fx->rainParticles->startSpeed, c.rainSpeed, 1e-4) << c.kmh;
  }
}

TEST_F(EffectsTest, TunnelsStopTheWeatherAndLeavingBringsItBack) {
  // Rain and snow take turns, each with a new bike, because the particle systems of the other
  // weather do not exist.
  for (const bool rain : {true, false}) {
    GameStateManager::isRaining = rain;
    GameStateManager::isSnowing = !rain;
    StartBike();
    bike->isInTunnel = true;
    // One step is enough to stop the emission; the systems themselves stay, so that leaving can
    // start them again.
    StepAt(80);
    EXPECT_TRUE(fx->isMotorInTunnel);
    if (rain) {
      EXPECT_FLOAT_EQ(fx->rainParticles->emissionRate, 0.f);
      EXPECT_FLOAT_EQ(fx->lensRainParticles->emissionRate, 0.f);
      EXPECT_FLOAT_EQ(fx->splashParticles->emissionRate, 0.f);
      EXPECT_FLOAT_EQ(fx->splashParticles->startLifetime, 0.1f);
    } else {
      EXPECT_FLOAT_EQ(fx->snowParticles->emissionRate, 0.f);
    }
    bike->isInTunnel = false;
    StepAt(80);
    if (rain) {
      EXPECT_FLOAT_EQ(fx->rainParticles->emissionRate, EffectManager::kRainEmission);
      EXPECT_FLOAT_EQ(fx->lensRainParticles->emissionRate, EffectManager::kLensRainEmission);
      // The splashes return to the rate for the current speed, not to a constant: 1500 - 80 × 10 =
      // 700.
      EXPECT_FLOAT_EQ(fx->splashParticles->emissionRate, EffectManager::SplashEmission(80));
    } else {
      EXPECT_FLOAT_EQ(fx->snowParticles->emissionRate, EffectManager::kSnowEmission);
    }
  }
}

TEST_F(EffectsTest, ThunderFlashesButIsNeverHeardInATunnelOrAfterTheRun) {
  struct Case {
    bool tunnelAfterFlash, runEndsAfterFlash;
    int claps;
  };
  // The clap depends on the state at the time it is due, not at the flash, so either change in
  // between silences it.
  for (const Case c : {Case{false, false, 1}, Case{true, false, 0}, Case{false, true, 0}}) {
    GameStateManager::gameState = GameState::Running;
    GameStateManager::isRaining = true;
    StartBike();
    bike->SetEnabled(false);  // the bike holds still; the effects run on their own
    // Replaces the random first interval with a short one, so that the flash comes within the next
    // few frames.
    fx->thunderInterval = 0.05f;
    fx->thunderTimer = 0;
    Frames(6);  // a little over the interval in physics steps
    EXPECT_EQ(fx->thunderFlashes, 1);
    EXPECT_GE(fx->thunderInterval, 10.f) << "later flashes come 10 … 29 s apart";
    if (c.tunnelAfterFlash) bike->isInTunnel = true;
    if (c.runEndsAfterFlash) GameStateManager::gameState = GameState::Finished;
    // Three seconds are longer than the longest delay of a clap and shorter than the shortest wait
    // for another flash, so exactly one clap can fall in this time.
    Frames(60 * 3);  // the clap comes 0.8 … 2.2 s after its flash
    EXPECT_EQ(fx->thunderClaps, c.claps) << c.tunnelAfterFlash << c.runEndsAfterFlash;
    EXPECT_EQ(fx->thunderFlashes, 1);
  }
}

TEST_F(EffectsTest, SparksFlyFromTheSideThatScrapes) {
  StartBike();
  engine::GameObject* anchor = bike->Object().FindDescendant("ScrapePos");
  ASSERT_NE(anchor, nullptr);
  // The size alone is kept, because the sign of x changes with the side that scrapes.
  const float x = std::fabs(anchor->transform.localPosition.x);
  struct Case {
    bool left, right;
    float anchorX, yaw;
    bool playing;
  };
  // The rows build on each other: when scraping ends in the third, the anchor and yaw stay as the
  // right side left them and only the playing stops. The fourth shows that the sparks start again.
  for (const Case c : {Case{true, false, -x, 200.f, true}, Case{false, true, x, 160.f, true},
                       Case{false, false, x, 160.f, false}, Case{true, false, -x, 200.f, true}}) {
    bike->isScrapingLeft = c.left;
    bike->isScrapingRight = c.right;
    StepAt(60);
    EXPECT_FLOAT_EQ(anchor->transform.localPosition.x, c.anchorX);
    EXPECT_NEAR(fx->scrapeEffect->transform.LocalEulerAngles().y, c.yaw, 1e-3);  // −160 reads as 200
    EXPECT_EQ(fx->scrapeParticles->IsPlaying(), c.playing);
  }
}

TEST_F(EffectsTest, SpeedStreaksThickenWithSpeedOnlyWhileRunning) {
  StartBike();
  ASSERT_NE(fx->speedParticles, nullptr);
  struct Case {
    GameState state;
    float kmh, emission;
  };
  // A fifth of the speed, cut to a whole number: 233 / 5 = 46.6 gives 46. Once the run is finished
  // the rate is 0 whatever the speed.
  for (const Case c : {Case{GameState::Running, 100, 20}, Case{GameState::Running, 233, 46},
                       Case{GameState::Finished, 150, 0}}) {
    GameStateManager::gameState = c.state;
    StepAt(c.kmh);
    EXPECT_FLOAT_EQ(fx->speedParticles->emissionRate, c.emission) << c.kmh;
    // The streaks keep their place 2 above and 50 ahead of the bike, even in the finished row.
    EXPECT_EQ(fx->speedEffect->transform.localPosition, bike->GetPosition() + glm::vec3(0.f, 2.f, 50.f));
  }
}

TEST_F(EffectsTest, TheLightPatchLiesOnTheRoadAheadAndTurnsWithTheBars) {
  // Night together with Low quality is what creates the patch, so both are set before the bike
  // starts.
  GameStateManager::timeOfDay = TimeOfDay::Night;
  Globals::graphicsQuality = GraphicsQuality::Low;
  StartBike();
  ASSERT_NE(fx->lightCast, nullptr);
  bike->handleRotateAmount = 8.f;
  // The patch is placed in Update, not in the physics step that StepAt runs.
  fx->Update();
  const glm::vec3 p = bike->GetPosition();
  const engine::Transform& t = fx->lightCast->transform;
  // The patch moves sideways by a tenth of the bars' turn: 8 gives 0.8.
  EXPECT_NEAR(t.localPosition.x, p.x + 0.8f, 1e-4);
  // The height is fixed and does not follow the bike's.
  EXPECT_FLOAT_EQ(t.localPosition.y, 0.3f);
  EXPECT_NEAR(t.localPosition.z, p.z + 6.f, 1e-3);
  // The patch faces up, and most of it lies ahead of its centre.
  EXPECT_GT(t.TransformDirection({0.f, 0.f, 1.f}).y, 0.99f);
  // The patch's own +y points back towards the bike. The bound of -0.9 allows about 25° of turn
  // with the bars.
  EXPECT_LT(t.TransformDirection({0.f, 1.f, 0.f}).z, -0.9f);
}

TEST_F(EffectsTest, HapticPulsesAreStrongForCrashesAndBlowsAndLightForCash) {
  engine::InputHooks hooks;
  hooks.hapticPulse = &RecordPulse;
  // The recorder is installed before the bike starts, and the list is emptied afterwards, so that
  // just the two calls below are counted.
  engine::Input::SetHooks(hooks);
  StartBike();
  pulses.clear();
  engine::GameObject* cash = engine::CreateObject("Cash");
  cash->tag = "Cash";
  bike->CollectCash(*cash);
  bike->Crash();
  // Fatal, because the lines below index both entries. Cash was collected first, so its light
  // pulse is entry 0 and the crash is entry 1.
  ASSERT_EQ(pulses.size(), 2u);
  EXPECT_FLOAT_EQ(pulses[0].strength, 0.3f);
  EXPECT_FLOAT_EQ(pulses[0].seconds, 0.05f);
  EXPECT_FLOAT_EQ(pulses[1].strength, 1.f);
  EXPECT_FLOAT_EQ(pulses[1].seconds, 0.4f);
  // Removes the recorder, so that later tests do not write into this list.
  engine::Input::Reset();
}

TEST_F(EffectsTest, AWheelSpinsItsRateEveryPhysicsStep) {
  engine::GameObject* wheel = engine::CreateObject("Wheel");
  wheel->AddComponent<WheelRotation>()->speed = 3.f;
  // Each frame lasts one fixed step, so ten frames make ten steps: 10 × 3° = 30°.
  for (int i = 0; i < 10; ++i) rt->Frame(engine::Time::kFixedDeltaTime);
  const glm::vec3 up = wheel->transform.TransformDirection({0.f, 1.f, 0.f});
  // The wheel turns about x, so its up direction moves in the y-z plane, and the arc tangent of z
  // over y is the angle; 57.29578 turns radians into degrees.
  EXPECT_NEAR(std::atan2(up.z, up.y) * 57.29578f, 30.f, 1e-2);
  EXPECT_NEAR(up.x, 0.f, 1e-6);
}

}  // namespace
