/*
 * Carries the command-line options into the game's shared state, picks the scene to open and
 * assembles a ride. RegisterGame comes first: it installs the language, registers scenes and
 * prefabs and writes the run flags into the GameStateManager statics. When a run scene is later
 * built, it reads location, time of day and traffic direction from those statics and not from its
 * own scene name. Code that starts a ride must therefore set the statics and load the scene name
 * that agrees with them.
 */
#include "core/Game.h"
#include "core/FlowScenes.h"

#include "text/LanguageHelper.h"

#include <algorithm>
#include <cctype>

#include "audio/AudioManager.h"
#include "bike/BikePrefab.h"
#include "bike/CameraShaker.h"
#include "bike/MotorManager.h"
#include "core/ControllerGUIManager.h"
#include "core/GameManager.h"
#include "core/GameStateManager.h"
#include "core/Autopilot.h"
#include "core/Globals.h"
#include "core/InputController.h"
#include "core/RoadMarker.h"
#include "world/RunWorld.h"
#include "world/TrafficManager.h"
#include "world/WeatherManager.h"
#include "core/ScriptedInput.h"
#include "hud/InGameHUDManager.h"
#include "platform/app/App.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Resources.h"

namespace {
// These must match what RunSceneName composes: four locations times Day and Night make the eight
// entries. A new location needs two more names here and a larger kRunSceneCount.
const char* const kRunScenes[kRunSceneCount] = {"gameHighwayDay", "gameHighwayNight", "gameDesertDay",
                                                "gameDesertNight", "gameCityDay",    "gameCityNight",
                                                "gameWinterDay",  "gameWinterNight"};

std::string Lower(std::string s) {
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which
  // plain char can hold for non-ASCII bytes.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Ignores case and accepts several spellings. On an unknown word it returns false and leaves `out`
// untouched, so the caller's earlier value survives; the other parsers below follow the same rule.
bool ParseMode(const std::string& s, GameMode& out) {
  const std::string v = Lower(s);
  if (v == "career") out = GameMode::Career;
  else if (v == "endless") out = GameMode::Endless;
  else if (v == "timetrial" || v == "time-trial") out = GameMode::TimeTrial;
  else if (v == "relax" || v == "police" || v == "chase") out = GameMode::Relax;
  else return false;
  return true;
}

bool ParseLocation(const std::string& s, Location& out) {
  const std::string v = Lower(s);
  if (v == "highway") out = Location::Highway;
  else if (v == "desert") out = Location::Desert;
  else if (v == "city") out = Location::City;
  else if (v == "winter") out = Location::Winter;
  else return false;
  return true;
}

bool ParseTimeOfDay(const std::string& s, TimeOfDay& out) {
  const std::string v = Lower(s);
  if (v == "noon" || v == "day") out = TimeOfDay::Noon;
  else if (v == "evening") out = TimeOfDay::Evening;
  else if (v == "night") out = TimeOfDay::Night;
  else return false;
  return true;
}

bool ParseTraffic(const std::string& s, DifficultyMode& out) {
  const std::string v = Lower(s);
  if (v == "one-way" || v == "oneway") out = DifficultyMode::OneWay;
  else if (v == "two-way" || v == "twoway") out = DifficultyMode::TwoWay;
  else return false;
  return true;
}

// Both prefabs are a bare object with a RoadMarker and differ only in its kind.
void RegisterMarkers() {
  engine::Resources::RegisterPrefab("_Run/CheckPoint", [](engine::GameObject* parent) {
    engine::GameObject* o = engine::CreateObject("CheckPoint", parent);
    o->AddComponent<RoadMarker>()->kind = RoadMarker::Kind::CheckPoint;
    return o;
  });
  engine::Resources::RegisterPrefab("_Run/FinishLine", [](engine::GameObject* parent) {
    engine::GameObject* o = engine::CreateObject("FinishLine", parent);
    o->AddComponent<RoadMarker>()->kind = RoadMarker::Kind::FinishLine;
    return o;
  });
}
}  // namespace

const char* const* RunSceneNames() { return kRunScenes; }

std::string RunSceneName(Location location, TimeOfDay timeOfDay) {
  // Only Night has scenes of its own: City at Evening gives "gameCityDay", the same as at Noon.
  // The exact time of day reaches the world through GameStateManager.
  return std::string("game") + ToString(location) + (timeOfDay == TimeOfDay::Night ? "Night" : "Day");
}

void ApplyRunFlags(const engine::Options& options) {
  Globals::developerMode = options.dev;
  // An option left empty skips the parser and keeps the present setting. One that cannot be parsed
  // also keeps it, but is logged, and start-up goes on.
  if (!options.mode.empty() && !ParseMode(options.mode, GameStateManager::gameMode)) {
    engine::Log::Error("--mode {}: expected Career, Endless, TimeTrial or Relax", options.mode);
  }
  if (!options.location.empty() && !ParseLocation(options.location, GameStateManager::location)) {
    engine::Log::Error("--location {}: expected Highway, Desert, City or Winter", options.location);
  }
  if (!options.timeOfDay.empty() && !ParseTimeOfDay(options.timeOfDay, GameStateManager::timeOfDay)) {
    engine::Log::Error("--time-of-day {}: expected Noon, Evening or Night", options.timeOfDay);
  }
  if (!options.traffic.empty() && !ParseTraffic(options.traffic, GameStateManager::difficultyMode)) {
    engine::Log::Error("--traffic {}: expected one-way or two-way", options.traffic);
  }
  // A negative number means no bike was asked for, so 0 counts as a request.
  if (options.bike >= 0) {
    const int index = MotorManager::GetSelectionIndexByMotorId(options.bike);
    // Converting the index back to a bike number reveals whether the lookup found the requested
    // bike or fell back to another. In the second case the fallback is logged and ridden.
    if (MotorManager::GetMotorIdBySelectionIndex(index) != options.bike) {
      engine::Log::Error("--bike {}: no bike has that number; riding bike {}", options.bike,
                         MotorManager::GetMotorIdBySelectionIndex(index));
    }
    // The shared state holds the position in the selection, not the bike number given on the
    // command line.
    GameStateManager::selectedMotorIndex = index;
  }
}

std::string DefaultSceneFor(const engine::Options& options) {
  // Run flags go straight to a ride; otherwise the game opens as a player sees it.
  const bool runFlags = !options.mode.empty() || !options.location.empty() || !options.timeOfDay.empty() ||
                        !options.traffic.empty() || options.bike >= 0 || !options.input.empty() ||
                        options.autopilot;
  if (!runFlags) return FirstSceneName();
  // Parses into local copies, so asking for the scene changes no shared state. City with night
  // gives "gameCityNight"; with only a mode given, the ride starts at the current location and
  // time.
  Location location = GameStateManager::location;
  TimeOfDay timeOfDay = GameStateManager::timeOfDay;
  if (!options.location.empty()) ParseLocation(options.location, location);
  if (!options.timeOfDay.empty()) ParseTimeOfDay(options.timeOfDay, timeOfDay);
  return RunSceneName(location, timeOfDay);
}

void BuildRunScene(const std::string& inputScript, bool withTraffic) {
  // Looks for a script object surviving from an earlier ride before making one.
  if (!inputScript.empty() && !engine::Runtime::Current()->FindObjectOfType<ScriptedInput>(true)) {
    // The script spans the whole process: a restart carries on with it instead of replaying it.
    engine::GameObject* script = engine::CreateObject("ScriptedInput");
    engine::DontDestroyOnLoad(script);
    script->AddComponent<ScriptedInput>()->LoadFile(inputScript);
  }
  AudioManager::GetOrCreate();
  engine::CreateObject("MotorManager")->AddComponent<MotorManager>();
  engine::CreateObject("InputController")->AddComponent<InputController>();
  if (engine::App::GetOptions().autopilot) engine::CreateObject("Autopilot")->AddComponent<Autopilot>();

  engine::GameObject* camera = engine::CreateObject("Main Camera");
  camera->tag = "MainCamera";
  auto* cam = camera->AddComponent<engine::Camera>();
  cam->nearClip = 0.05f;  // the bars and the cluster sit a few decimetres from the eye
  cam->farClip = 500.f;
  camera->AddComponent<CameraShaker>();

  // Road and traffic first: the run driver takes its lane layout from the traffic spawner.
  WeatherManager::CreateForRun();  // sky, sun, fog and rain or snow; its Start runs before the bike's
  const RunWorld world = BuildRunWorld(nullptr, GameStateManager::location, GameStateManager::timeOfDay,
                                       GameStateManager::difficultyMode == DifficultyMode::TwoWay);
  // Traffic is switched off rather than left out, because the run driver still needs the spawner's
  // lane layout.
  if (!withTraffic && world.traffic) world.traffic->SetEnabled(false);

  engine::GameObject* hud = engine::CreateObject("InGameHUD");
  hud->AddComponent<InGameHUDManager>();
  hud->AddComponent<ControllerGUIManager>()->AdjustControllerGUI();

  // Added last, when the bike manager, input, camera, world and HUD objects already exist for it
  // to find.
  engine::CreateObject("GameManager")->AddComponent<GameManager>();
}

void RegisterGame(engine::Runtime& rt, const engine::Options& options) {
  lanesplit::LanguageHelper::Install();  // the first screen is already in the player's language
  RegisterFlowScenes(rt);
  // Must precede the run flags, since checking a requested bike number goes through MotorManager's
  // lookups.
  MotorManager::EnsureLoaded();
  ApplyRunFlags(options);
  RegisterBikePrefabs();
  RegisterMarkers();
  RegisterWorldPrefabs();  // after the markers: the streamed road's finish line replaces the plain one
  engine::PhysicsWorld::Install(rt);
  // The builders run long after this call, so they capture their own copy of the path instead of
  // referring to `options`.
  const std::string script = options.input;
  // All eight scenes share one builder; the name selects nothing inside it.
  for (const char* name : kRunScenes) rt.RegisterScene(name, [script] { BuildRunScene(script); });
}
