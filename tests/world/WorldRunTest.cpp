// A run on the streamed road with real traffic: the run driver, the bike and the HUD of the game,
// and the world built by BuildRunWorld in place of a plain road.
#include "core/RunTestFixture.h"
#include "world/RunWorld.h"
#include "world/TerrainManager.h"
#include "world/TrafficManager.h"
#include "world/TrafficMover.h"

namespace {

class WorldRunTest : public RunTest {
 protected:
  void StartWorldRun(GameMode mode, DifficultyMode traffic, Location location) {
    GameStateManager::gameMode = mode;
    GameStateManager::difficultyMode = traffic;
    GameStateManager::location = location;
    rt->RegisterScene("worldRun", [location, traffic] {
      AudioManager::GetOrCreate();
      engine::CreateObject("MotorManager")->AddComponent<MotorManager>();
      engine::CreateObject("InputController")->AddComponent<InputController>();
      RunWorldOptions options;
      options.withMeshes = false;
      BuildRunWorld(nullptr, location, TimeOfDay::Noon, traffic == DifficultyMode::TwoWay, options);
      engine::GameObject* hudObj = engine::CreateObject("InGameHUD");
      hudObj->AddComponent<InGameHUDManager>();
      engine::CreateObject("GameManager")->AddComponent<GameManager>();
    });
    rt->LoadScene("worldRun");
    gm = GameManager::Instance();
    ASSERT_NE(gm, nullptr);
    bike = gm->GetMotorMover();
    ASSERT_NE(bike, nullptr);
    hud = InGameHUDManager::Instance();
  }
};

TEST_F(WorldRunTest, TimeTrialOnTheStreamedRoadMeetsTrafficAndScoresCloseCalls) {
  ControllerStates::throttleType = ThrottleType::Auto;  // it rides on its own, straight down its lane
  GameStateManager::selectedMotorIndex = MotorManager::GetMotorCount() - 1;  // a fast one
  StartWorldRun(GameMode::TimeTrial, DifficultyMode::TwoWay, Location::Highway);
  TerrainManager* road = TerrainManager::Instance();
  TrafficManager* traffic = TrafficManager::Instance();
  ASSERT_NE(road, nullptr);
  ASSERT_NE(traffic, nullptr);
  EXPECT_EQ(traffic->activeTrafficSegment.segmentName, gm->activeTrafficSegment.segmentName);
  EXPECT_EQ(traffic->activeTrafficSegment.lanes, gm->activeTrafficSegment.lanes);

  int mostActive = 0;
  for (int i = 0; i < 60 * 25; ++i) {
    Frames(1);
    ASSERT_EQ(road->activeTerrains.size(), 4u);
    // A laid piece always lies under the bike.
    bool under = false;
    for (engine::GameObject* p : road->activeTerrains) {
      under |= std::abs(p->transform.localPosition.z - bike->GetPosZ()) <= road->roadLength * 0.5f;
    }
    ASSERT_TRUE(under) << "at z " << bike->GetPosZ();
    mostActive = std::max(mostActive, traffic->activeTrafficVehicleCount);
  }
  EXPECT_GT(bike->GetPosZ(), 500.f);
  EXPECT_GE(mostActive, traffic->minNumberOfTrafficVehicles);
  EXPECT_GT(gm->overtakeCount, 0);
  EXPECT_FALSE(bike->isCrashed) << "time trial survives every rear-end";
}

}  // namespace
