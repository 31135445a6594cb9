// A whole Endless run, headless: full throttle for a minute on the starting bike.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/RunTestFixture.h"

namespace {

// Sums the score the run should give, step by step, from the bike's speed: m × v³ × 4·10⁻⁷ in
// Endless, with m = 1.4 at or above 100 km/h on a one-way road, 1 below, nothing up to 40 km/h.
class ScoreProbe : public engine::Component {
 public:
  explicit ScoreProbe(const MotorMover* bike) : bike_(bike) { executionOrder = 10; }  // after the run driver
  void FixedUpdate() override {
    if (GameStateManager::gameState != GameState::Running) return;
    const double v = bike_->curSpeed * 2.5;
    if (v > 40) expected += (v >= 100 ? 1.4 : 1.0) * v * v * v * 4e-7;
    ++steps;
  }
  double expected = 0;
  int steps = 0;

 private:
  const MotorMover* bike_;
};

class EndlessRunTest : public RunTest {};

TEST_F(EndlessRunTest, FullThrottleForAMinute) {
  StartRun(GameMode::Endless);
  auto* probe = engine::CreateObject("Probe")->AddComponent<ScoreProbe>(bike);
  engine::Input::SetVirtualButton("Throttle", true);

  std::vector<int> gears{bike->GetGear()};
  float topSeenKmh = 0;
  for (int frame = 0; frame < 3600; ++frame) {
    engine::Input::BeginFrame(kFrame);
    rt->Frame(kFrame);
    if (bike->GetGear() != gears.back()) gears.push_back(bike->GetGear());
    topSeenKmh = std::max(topSeenKmh, bike->GetSpeedKmh());
  }

  // It shifted up one gear at a time through the whole box.
  const int topGear = static_cast<int>(bike->GearRatio.size()) - 1;
  ASSERT_EQ(static_cast<int>(gears.size()), topGear - 1);
  for (size_t i = 1; i < gears.size(); ++i) EXPECT_EQ(gears[i], gears[i - 1] + 1);

  // It reached the top speed of its power: power × 0.9 + 84 km/h.
  const float topKmh = MotorManager::SelectedEntry().PowerValue() * 0.9f + 84.f;
  // At the top the speed sits on the clamp less one frame's drag of 3 km/h per second.
  const float oneFrameDrag = 3.f * kFrame;
  EXPECT_NEAR(topSeenKmh, topKmh, oneFrameDrag + 1e-3f);
  EXPECT_NEAR(bike->GetSpeedKmh(), topKmh, oneFrameDrag + 1e-3f);

  EXPECT_EQ(GameStateManager::gameState, GameState::Running);
  EXPECT_FALSE(bike->isCrashed);
  EXPECT_GT(probe->steps, 2900);
  EXPECT_NEAR(gm->GetScore(), probe->expected, std::max(1.0, probe->expected * 1e-4));
  EXPECT_NEAR(gm->maxSpeedAchieved, topKmh, oneFrameDrag + 1e-3f);
  // The distance is taken at the last physics step; the bike rode on for up to two frames since.
  EXPECT_NEAR(gm->distanceInMeters, bike->GetPosZ(), 2.f * bike->curSpeed * kFrame);
  EXPECT_GT(gm->totalHighSpeedTimer, 10.f);

  nlohmann::json report;
  rt->ForEachComponent([&](engine::Component& c) { c.WriteReport(report); });
  for (const char* key : {"distanceInMeters", "score", "overtakeCount", "combo", "maxSpeedAchieved",
                          "gamePlayTime", "gameState", "totalHighSpeedTimer"}) {
    EXPECT_TRUE(report["run"].contains(key)) << key;
  }
  EXPECT_EQ(report["run"]["gameState"], "Running");
  EXPECT_EQ(report["bike"]["gear"], topGear - 1);
  EXPECT_EQ(report["bike"]["crashes"], 0);
}

TEST_F(EndlessRunTest, ACrashEndsTheRunAndOpensTheContinueOffer) {
  StartRun(GameMode::Endless);
  gm->isOnFirstCountdown = false;
  Frames(2);
  bike->Crash();
  EXPECT_EQ(GameStateManager::gameState, GameState::Finished);
  EXPECT_EQ(PlayerStats::lifetimeCrashes, 1);
  bike->Crash();  // a second report is ignored
  EXPECT_EQ(PlayerStats::lifetimeCrashes, 1);
  Frames(119);
  EXPECT_FALSE(hud->isContinueActive);
  Frames(2);  // the 2 s wait of an Endless crash
  EXPECT_TRUE(hud->isContinueActive);
  EXPECT_STREQ(hud->lblContinueReason, "CRASHED!");
  Frames(60 * 4 + 2);
  EXPECT_TRUE(hud->isPanelGameOverActive);
}

TEST_F(EndlessRunTest, ATimedRunSpendsALifeToPutTheBikeBack) {
  StartRun(GameMode::TimeTrial);
  gm->isOnFirstCountdown = false;
  ASSERT_EQ(GameStateManager::lifeCount, 1);
  Frames(2);
  bike->Crash();
  Frames(60 * 3 + 2);  // the 3 s wait
  EXPECT_EQ(GameStateManager::gameState, GameState::Running);
  EXPECT_EQ(GameStateManager::lifeCount, 0);
  EXPECT_FALSE(bike->isCrashed);
  EXPECT_EQ(GameStateManager::motorState, MotorState::Blinking);
  EXPECT_FLOAT_EQ(bike->GetPosX(), GameManager::kStartX);
  Frames(120);
  bike->Crash();  // no life left: the continue offer
  Frames(60 * 3 + 2);
  EXPECT_EQ(GameStateManager::gameState, GameState::Finished);
  EXPECT_TRUE(hud->isContinueActive);
}

}  // namespace
