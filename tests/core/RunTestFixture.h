// A fresh runtime and freshly reset run state for each test, with helpers to start a run scene and
// to step it frame by frame or physics step by physics step.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "audio/AudioManager.h"
#include "bike/BikePrefab.h"
#include "bike/MotorManager.h"
#include "bike/MotorMover.h"
#include "core/ControllerStates.h"
#include "core/Game.h"
#include "core/GameManager.h"
#include "core/GameStateManager.h"
#include "core/Globals.h"
#include "core/InputController.h"
#include "core/Mission.h"
#include "hud/InGameHUDManager.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Runtime.h"
#include "save/PlayerStats.h"

inline void ResetGameStatics() {
  GameStateManager::RestoreInitialValues();
  Globals::RestoreInitialValues();
  ControllerStates::RestoreInitialValues();
  MissionManager::RestoreInitialValues();
  PlayerStats::RestoreInitialValues();
  MotorManager::playerStateLoader = nullptr;
  GameManager::findTrafficSegment = nullptr;
  MotorManager::LoadCatalogue(MotorManager::DefaultCatalogueFile());
  engine::Input::Reset();
  engine::Random::Global().Seed(1);
  engine::Log::ClearRecent();
}

class RunTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.f / 60.f;

  void SetUp() override {
    ResetGameStatics();
    rt = std::make_unique<engine::Runtime>();
    RegisterBikePrefabs();
    engine::PhysicsWorld::Install(*rt);
  }
  void TearDown() override {
    gm = nullptr;
    bike = nullptr;
    hud = nullptr;
    rt.reset();
    engine::Input::Reset();
  }

  // Loads a run scene with the given set-up; the bike and the run driver are ready afterwards.
  // The road is empty unless withTraffic: these tests are about the bike and the run driver.
  void StartRun(GameMode mode, DifficultyMode traffic = DifficultyMode::OneWay, Location location = Location::Highway,
                bool withTraffic = false) {
    GameStateManager::gameMode = mode;
    GameStateManager::difficultyMode = traffic;
    GameStateManager::location = location;
    rt->RegisterScene("run", [withTraffic] { BuildRunScene("", withTraffic); });
    rt->LoadScene("run");
    gm = GameManager::Instance();
    ASSERT_NE(gm, nullptr);
    bike = gm->GetMotorMover();
    ASSERT_NE(bike, nullptr);
    hud = InGameHUDManager::Instance();
  }

  void Frames(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) {
      engine::Input::BeginFrame(dt);
      rt->Frame(dt);
    }
  }

  // One physics step with the bike held still (its per-frame work off), so its speed and place
  // stay as the test set them.
  void FrozenSteps(int n) {
    bike->SetEnabled(false);
    for (int i = 0; i < n; ++i) rt->Frame(engine::Time::kFixedDeltaTime);
  }

  // Puts the bike at a z (and keeps it there for the next frame).
  void PutBikeAt(float z, float x = GameManager::kStartX) { bike->PlaceAt({x, 0.f, z}); }

  std::unique_ptr<engine::Runtime> rt;
  GameManager* gm = nullptr;
  MotorMover* bike = nullptr;
  InGameHUDManager* hud = nullptr;
};
