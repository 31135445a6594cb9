// A save store on a temporary file, the game's records at their process-start values, and a
// runtime that knows the start-up scenes plus empty stand-ins for the eight run scenes. Launch,
// step and quit the way a player would open and close the app.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bike/MotorManager.h"
#include "core/ControllerStates.h"
#include "core/FlowScenes.h"
#include "core/GameStateManager.h"
#include "core/Globals.h"
#include "core/Mission.h"
#include "core/UtilityGameplay.h"
#include "menu/LockInfo.h"
#include "menu/MenuGlobals.h"
#include "platform/app/App.h"
#include "platform/input/Input.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Time.h"
#include "platform/store/PrefStore.h"
#include "save/PlayerStats.h"
#include "save/SaveHelper.h"
#include "support/Support.h"

inline void ResetFlowStatics() {
  PlayerStats::RestoreInitialValues();
  Globals::RestoreInitialValues();
  Globals::loadSavedGroups = nullptr;
  GameStateManager::RestoreInitialValues();
  ControllerStates::RestoreInitialValues();
  MissionManager::RestoreInitialValues();
  MenuGlobals::RestoreInitialValues();
  LockInfo::RestoreInitialValues();
  MotorManager::playerStateLoader = nullptr;
  MotorManager::LoadCatalogue(MotorManager::DefaultCatalogueFile());
  engine::Input::Reset();
  engine::Log::ClearRecent();
}

class FlowTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 0.05f;  // seconds; coarse steps keep the long waits of the flow quick

  void SetUp() override {
    ResetFlowStatics();
    ASSERT_TRUE(store_.Open(dir_.File("prefs.db")));
    SaveHelper::SetStore(&store_);
    SetHeadless(true);
  }
  void TearDown() override {
    rt_.reset();
    SaveHelper::SetStore(nullptr);
    engine::App::SetOptions(engine::Options{});
  }

  void SetHeadless(bool headless) {
    engine::Options options;
    options.headless = headless;
    engine::App::SetOptions(options);
  }

  // A fresh process: a runtime with the scenes, opened on the first scene.
  void Launch() {
    rt_ = std::make_unique<engine::Runtime>();
    RegisterFlowScenes(*rt_);
    for (Location l : {Location::Highway, Location::Desert, Location::City, Location::Winter}) {
      for (TimeOfDay t : {TimeOfDay::Noon, TimeOfDay::Night}) {
        rt_->RegisterScene(UtilityGameplay::RunSceneName(l, t), [] { engine::CreateObject("RunStandIn"); });
      }
    }
    rt_->LoadScene(FirstSceneName());
  }

  // The app is closed: the runtime goes, the store is written and read back, the records forget.
  void Quit() {
    rt_.reset();
    ASSERT_TRUE(SaveHelper::WriteToDisc());
    Reopen();
  }
  // The app is killed: whatever was not flushed is lost.
  void Kill() {
    rt_.reset();
    Reopen();
  }

  void Frames(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) {
      engine::Input::BeginFrame(dt);
      rt_->Frame(dt);
    }
  }

  // Steps until the named scene is active; false when it does not come within the time.
  bool StepUntilScene(const std::string& scene, float maxSeconds = 60.f) {
    for (float t = 0; t < maxSeconds; t += kFrame) {
      if (rt_->ActiveSceneName() == scene) return true;
      Frames(1);
    }
    return rt_->ActiveSceneName() == scene;
  }

  std::vector<std::string> Visited() const {
    const FlowReport* report = rt_->FindObjectOfType<FlowReport>(true);
    return report ? report->ScenesVisited() : std::vector<std::string>{};
  }

  engine::PrefStore& Store() { return store_; }
  engine::Runtime& Rt() { return *rt_; }

 private:
  void Reopen() {
    store_.Close();
    ResetFlowStatics();
    ASSERT_TRUE(store_.Open(dir_.File("prefs.db")));
  }

  testing_support::TempDir dir_;
  engine::PrefStore store_;
  std::unique_ptr<engine::Runtime> rt_;
};
