// The autopilot riding real runs in-process, as `lanesplit --headless --autopilot` does: a minute
// of Endless in two-way city traffic for several seeds, the bike's steering against the planner's
// model, and letting go of the controls.
#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Autopilot.h"
#include "core/RunTestFixture.h"
#include "platform/app/App.h"
#include "platform/runtime/Time.h"
#include "world/TrafficManager.h"

namespace {

class AutopilotRun : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    engine::Options options;
    options.autopilot = true;
    engine::App::SetOptions(options);
  }
  void TearDown() override {
    pilot = nullptr;
    traffic = nullptr;
    RunTest::TearDown();
    engine::App::SetOptions(engine::Options{});
  }

  void Start(uint64_t seed, DifficultyMode direction = DifficultyMode::TwoWay, Location location = Location::City) {
    engine::Random::Global().Seed(seed);
    StartRun(GameMode::Endless, direction, location, /*withTraffic=*/true);
    pilot = engine::Runtime::Current()->FindObjectOfType<Autopilot>();
    traffic = TrafficManager::Instance();
    ASSERT_NE(pilot, nullptr) << "the run scene creates the autopilot for --autopilot";
    ASSERT_NE(traffic, nullptr);
  }

  Autopilot* pilot = nullptr;
  TrafficManager* traffic = nullptr;
};

class AutopilotMinute : public AutopilotRun, public ::testing::WithParamInterface<uint64_t> {};

TEST_P(AutopilotMinute, PassesTrafficCloselyOnBothSidesAndSurvives) {
  Start(GetParam());
  Frames(60 * 60);

  EXPECT_TRUE(pilot->crashSeconds < 0.f || pilot->crashSeconds > 30.f) << "crashed at " << pilot->crashSeconds << " s";
  EXPECT_GE(traffic->closeCallsLeft, 3);
  EXPECT_GE(traffic->closeCallsRight, 3);
  EXPECT_EQ(gm->overtakeCount, traffic->closeCallsLeft + traffic->closeCallsRight);
  EXPECT_GT(pilot->oncomingSideSeconds, 0.f) << "two-way roads: it visits the oncoming lanes";

  // The road filled up to the spawner's minimum, and the count then kept to the spawner's bounds
  // (it dips below the minimum only while a passed vehicle's place waits for the next spawn).
  ASSERT_GE(traffic->fillSeconds, 0.f);
  EXPECT_LE(traffic->activeMaxAfterFill, traffic->maxNumberOfTrafficVehicles);
  EXPECT_GE(traffic->activeMinAfterFill, traffic->minNumberOfTrafficVehicles - 2);
  EXPECT_LT(traffic->secondsBelowMinimum, 0.05f * (traffic->countedSeconds - traffic->fillSeconds));

  nlohmann::json report;
  rt->ForEachComponent([&](engine::Component& c) { c.WriteReport(report); });
  for (const char* key : {"activeMinAfterFill", "activeMaxAfterFill", "targetMinimum", "targetMaximum", "spawns",
                          "closeCallsLeft", "closeCallsRight", "oncomingCloseCalls", "oncomingPasses"}) {
    EXPECT_TRUE(report["traffic"].contains(key)) << key;
  }
  EXPECT_GT(report["traffic"]["oncomingPasses"].get<int>(), 0);
  EXPECT_TRUE(report["autopilot"].contains("brakeSeconds"));
}

INSTANTIATE_TEST_SUITE_P(Seeds, AutopilotMinute, ::testing::Values(1u, 2u, 3u, 7u));

TEST_F(AutopilotRun, TheBikeFollowsThePlannersLateralModel) {
  // No traffic: the autopilot holds a lane line, then is told to cross to the far side of the road.
  StartRun(GameMode::Endless, DifficultyMode::TwoWay, Location::City, /*withTraffic=*/false);
  pilot = engine::Runtime::Current()->FindObjectOfType<Autopilot>();
  ASSERT_NE(pilot, nullptr);
  pilot->holdX = GameManager::kStartX;
  while (bike->GetSpeedKmh() < 95.f && engine::Time::TimeSinceStart() < 60.0) Frames(1);
  ASSERT_GE(bike->GetSpeedKmh(), 95.f);

  const LanePlanner::Settings& s = pilot->planner.settings;
  pilot->holdX = -4.f;
  float modelX = bike->GetPosX(), modelV = bike->curMotorRotation * 0.8f;
  float worst = 0;
  for (int frame = 0; frame < 90; ++frame) {
    Frames(1);
    LanePlanner::LateralStep(modelX, modelV, -4.f, kFrame, s);
    worst = std::max(worst, std::abs(bike->GetPosX() - modelX));
  }
  EXPECT_LT(worst, 0.25f) << "the plan's clearances assume the bike goes where the model says";
  EXPECT_NEAR(bike->GetPosX(), -4.f, 0.1f);
}

TEST_F(AutopilotRun, LettingGoReleasesTheInputsAndGivesTheSettingsBack) {
  ControllerStates::steeringType = SteeringType::Buttons;
  Start(5);
  EXPECT_EQ(ControllerStates::steeringType, SteeringType::Gamepad) << "it steers through the controller inputs";
  Frames(120);
  EXPECT_TRUE(engine::Input::GetButton("Throttle"));
  engine::Destroy(pilot->gameObject());
  pilot = nullptr;
  Frames(1);
  EXPECT_FALSE(engine::Input::GetButton("Throttle"));
  EXPECT_FLOAT_EQ(engine::Input::GetAxis("HorizontalDpad"), 0.f);
  EXPECT_EQ(ControllerStates::steeringType, SteeringType::Buttons);
}

}  // namespace
