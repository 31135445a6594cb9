/*
 * Holds the shared scene, pause, formatting and reward helpers. StartGame turns the chosen place
 * and time into a scene name, silences the sound and calls LoadScene, which goes by way of the
 * loading scene when there is one. PauseGame and ResumeGame are a pair joined by pauseFadedMusic.
 * The text helpers fill a caller's buffer, and their returning versions wrap those.
 */
#include "core/UtilityGameplay.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "audio/AudioManager.h"
#include "core/GameStateManager.h"
#include "core/Globals.h"
#include "platform/audio/Audio.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Time.h"

namespace {

// What the current pause faded, so that resuming fades the same back in.
bool pauseFadedMusic = false;

// Collects digits from last to first, then writes them back in reverse: 5 gives "05", 0 gives "00"
// and 125 stays "125".
void AppendTwoDigits(std::string& out, int64_t value) {
  if (value < 10) out.push_back('0');
  char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (n > 0) out.push_back(digits[--n]);
}

}  // namespace

void UtilityGameplay::LoadScene(const std::string& sceneName) {
  engine::Runtime* rt = engine::Runtime::Current();
  if (!rt) {
    engine::Log::Error("cannot load \"{}\": no runtime", sceneName);
    return;
  }
  // Set before the switch, because the loading scene reads it to know what to load.
  Globals::sceneToBeLoaded = sceneName;
  if (rt->HasScene(kLoadingScene)) {
    rt->LoadScene(kLoadingScene);
    return;
  }
  engine::Log::Warn("no loading scene; loading \"{}\" directly", sceneName);
  rt->LoadScene(sceneName);
}

std::string UtilityGameplay::RunSceneName(Location location, TimeOfDay timeOfDay) {
  // Stays in force for a location outside the enum, which no case matches.
  const char* place = "Highway";
  switch (location) {
    case Location::Highway:
      place = "Highway";
      break;
    case Location::Desert:
      place = "Desert";
      break;
    case Location::City:
      place = "City";
      break;
    case Location::Winter:
      place = "Winter";
      break;
  }
  // Noon and evening share the daylight scene; the evening light is the weather's business.
  const char* light = timeOfDay == TimeOfDay::Night ? "Night" : "Day";
  return std::string("game") + place + light;
}

void UtilityGameplay::StartGame() {
  const std::string scene = RunSceneName(GameStateManager::location, GameStateManager::timeOfDay);
  // The manager forgets its loops; the mixer then silences what is left (engines, interface).
  if (AudioManager* audio = AudioManager::Instance()) audio->StopAll(true, true);
  engine::audio::Mixer::Get().StopAll();
  LoadScene(scene);
}

void UtilityGameplay::PauseGame(bool fadeOutMusic) {
  engine::Time::SetTimeScale(engine::Time::kPausedScale);
  // Remembered for ResumeGame, which must fade in the same group of sounds.
  pauseFadedMusic = fadeOutMusic;
  if (AudioManager* audio = AudioManager::Instance()) {
    if (fadeOutMusic) {
      audio->FadeOut();
    } else {
      audio->FadeOutOnlySfx();
    }
  }
}

void UtilityGameplay::ResumeGame() {
  engine::Time::SetTimeScale(1.f);
  if (AudioManager* audio = AudioManager::Instance()) {
    if (pauseFadedMusic) {
      audio->FadeIn();
    } else {
      audio->FadeInOnlySfx();
    }
  }
  pauseFadedMusic = false;
}

// Also true for slow motion below a tenth of normal speed.
bool UtilityGameplay::IsGamePaused() { return engine::Time::TimeScale() < 0.1f; }

void UtilityGameplay::IntToStr(int value, std::string& out) {
  out.clear();
  int64_t v = value;  // wide enough for the magnitude of INT_MIN
  if (v < 0) {
    out.push_back('-');
    v = -v;
  }
  char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0);
  for (int i = n - 1; i >= 0; --i) {
    out.push_back(digits[i]);
    // i is the number of digits still to come: for 1234567, commas follow the 1 (i = 6) and the 4
    // (i = 3).
    if (i > 0 && i % 3 == 0) out.push_back(',');
  }
}

std::string UtilityGameplay::IntToStr(int value) {
  std::string out;
  IntToStr(value, out);
  return out;
}

void UtilityGameplay::SecondsToStr(double totalSeconds, std::string& out) {
  out.clear();
  // Beyond this the hours stop being a meaningful display (about 114 years).
  constexpr double kMaxSeconds = 3.6e9;
  // Clamped before the cast, since converting a double that int64_t cannot hold is undefined;
  // 3725.9 becomes 3725 and reads "01:02:05".
  const double clamped = std::isfinite(totalSeconds) ? std::clamp(totalSeconds, 0.0, kMaxSeconds) : 0.0;
  const auto whole = static_cast<int64_t>(clamped);
  AppendTwoDigits(out, whole / 3600);
  out.push_back(':');
  AppendTwoDigits(out, whole / 60 % 60);
  out.push_back(':');
  AppendTwoDigits(out, whole % 60);
}

std::string UtilityGameplay::SecondsToStr(double totalSeconds) {
  std::string out;
  SecondsToStr(totalSeconds, out);
  return out;
}

bool UtilityGameplay::CompareColorEquality(const glm::vec4& a, const glm::vec4& b) {
  constexpr float kFloor = 8.f * std::numeric_limits<float>::denorm_min();
  for (int i = 0; i < 4; ++i) {
    const float x = a[i], y = b[i];
    // Without the floor, two zero channels would have tolerance 0 and fail the strict comparison.
    const float tolerance = std::max(1e-6f * std::max(std::fabs(x), std::fabs(y)), kFloor);
    if (!(std::fabs(y - x) < tolerance)) return false;
  }
  return true;
}

int UtilityGameplay::GetContinuePrice() { return GameStateManager::usedLifeCount * 2 + 1; }

int UtilityGameplay::CalculateLevelAwardCash(int lvl) { return lvl * 100; }

// Integer division raises the award every ten levels: level 9 gives 1, level 10 gives 2.
int UtilityGameplay::CalculateLevelAwardGold(int lvl) { return lvl / 10 + 1; }

int UtilityGameplay::CalculateExpToNextLevel(int level) {
  const int64_t l = level;
  // Computed in 64 bits because level 3000 already exceeds an int; level 10 gives (4800 + 1250) *
  // 10 + 3600 = 64100.
  const int64_t exp = (l * 480 + 1250) * l + 3600;
  return static_cast<int>(std::min<int64_t>(exp, std::numeric_limits<int>::max()));
}

int UtilityGameplay::CalculateExpRewardForMission(int worldIndex, int missionIndex) {
  // Mission indices count from 0: world 0 starts at m = 1 and world 1 at m = 43, which gives (4300
  // + 1050) * 43 + 4500 = 234550.
  const int64_t m = static_cast<int64_t>(missionIndex) + (worldIndex == 1 ? 43 : 1);
  const int64_t exp = (m * 100 + 1050) * m + 4500;
  return static_cast<int>(std::min<int64_t>(exp, std::numeric_limits<int>::max()));
}

bool UtilityGameplay::IsGfxQualityAllowed(GraphicsQuality q) {
  // Relies on better qualities having smaller enum values.
  return static_cast<int>(q) >= static_cast<int>(Globals::graphicsQuality);
}
