#include "core/MainManager.h"

#include <algorithm>

#include "bike/MotorManager.h"
#include "core/ControllerStates.h"
#include "core/GameStateManager.h"
#include "core/Globals.h"
#include "core/Mission.h"
#include "core/UtilityGameplay.h"
#include "menu/MenuGlobals.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Time.h"
#include "platform/store/PrefStore.h"
#include "save/SaveHelper.h"
#include "save/SaveManager.h"

namespace {
int StoredRemoteInt(std::string_view key, int defaultValue) {
  const engine::PrefStore& store = SaveHelper::Store();
  return store.HasKey(key) ? store.GetInt(key, defaultValue) : defaultValue;
}
}  // namespace

int RemoteDefaults::CanShowIntro() { return StoredRemoteInt(kCanShowIntroKey, canShowIntro); }
int RemoteDefaults::PlayGameAfterIntro() { return StoredRemoteInt(kPlayGameAfterIntroKey, play_game_after_intro); }

MainManager* MainManager::Instance() { return instance_.Get(); }

float MainManager::SmartRealTime() {
  if (!UtilityGameplay::IsGamePaused()) return engine::Time::DeltaTime();
  // Without a manager (a run scene opened directly) nobody measures realtime: use the clock's own.
  const float real = instance_ ? realtime : engine::Time::RealDeltaTime();
  return std::min(real, kMaxPausedFrame);
}

void MainManager::Awake() {
  if (instance_ && instance_.Get() != this) {
    engine::Log::Warn("a second MainManager was created; the first one stays in charge");
    return;
  }
  instance_ = this;
  engine::DontDestroyOnLoad(gameObject());
  lastRealTime = engine::Time::RealtimeSinceStartup();
  realtime = 0;
  MotorManager::EnsureLoaded();  // the selected bike is stored by id, so the catalogue comes first
  SaveManager::InstallHooks();
  Globals::InitializeSettings();
}

void MainManager::Start() {
  if (instance_.Get() != this) {
    // A stray duplicate: hand the scene change to the manager in charge and go.
    if (MainManager* live = instance_.Get()) live->LeaveMainSceneNextFrame();
    engine::Destroy(gameObject());
    return;
  }
  LeaveMainScene();
}

void MainManager::Update() {
  if (instance_.Get() != this) return;
  const double now = engine::Time::RealtimeSinceStartup();
  realtime = static_cast<float>(std::max(0.0, now - lastRealTime));
  lastRealTime = now;
  MenuGlobals::UpdateButtonBlock(SmartRealTime());
  if (leavePending_) {
    leavePending_ = false;
    LeaveMainScene();
  }
}

void MainManager::LeaveMainScene() {
  engine::PrefStore& store = SaveHelper::Store();
  if (store.HasKey(kIntroKey)) {
    UtilityGameplay::LoadScene("menuScene");
    return;
  }

  // The very first launch: on-screen buttons and manual throttle, and the career.
  firstLaunchSetUp = true;
  ControllerStates::steeringType = SteeringType::Buttons;
  ControllerStates::throttleType = ThrottleType::Manual;
  ControllerStates::gearType = GearType::Auto;
  GameStateManager::gameMode = GameMode::Career;
  if (RemoteDefaults::PlayGameAfterIntro() == 1) {
    MissionManager::SelectMission(MissionManager::activeWorldIndex, MissionManager::activeMissionIndex);
    UtilityGameplay::LoadScene(UtilityGameplay::RunSceneName(GameStateManager::location, GameStateManager::timeOfDay));
  } else {
    UtilityGameplay::LoadScene("menuScene");
  }
  store.SetInt(kIntroKey, 1);
  // Flushed at once: a kill right after must not run the first-launch set-up again.
  SaveHelper::WriteToDisc();
  if (FlowServiceHooks::reportFirstPlayTime) FlowServiceHooks::reportFirstPlayTime();
}
