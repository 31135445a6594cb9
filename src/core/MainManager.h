// The process-wide start-up manager, created by "mainScene" and kept across every scene load:
// it initialises the settings and the saved groups once, decides on the first frame where the
// game goes (the menu, or on the very first launch possibly straight into the first career
// mission), and each frame measures the real frame time and counts down the menus' button block.
#pragma once

#include <functional>
#include <string_view>

#include "platform/runtime/Component.h"
#include "platform/runtime/Runtime.h"

// The values the remote configuration starts with, until a fetch replaces them. A value the
// remote configuration saved in the preference store (under the field's own name) wins.
struct RemoteDefaults {
  static constexpr int canShowIntro = 1;           // the first launch shows the intro
  static constexpr int play_game_after_intro = 0;  // the first launch goes to the menu, not into a run
  static constexpr std::string_view kCanShowIntroKey = "canShowIntro";
  static constexpr std::string_view kPlayGameAfterIntroKey = "play_game_after_intro";

  static int CanShowIntro();
  static int PlayGameAfterIntro();
};

// Calls into outside services that do not exist yet; each is skipped while empty.
struct FlowServiceHooks {
  static inline std::function<void()> reportStartupAttribution;  // the logo scene opened
  static inline std::function<void()> reportFirstPlayTime;       // the first launch left the main scene
};

class MainManager : public engine::Component {
 public:
  // The plain preference key that marks the first-launch set-up as done.
  static constexpr std::string_view kIntroKey = "Intro";
  // Longest real frame that SmartRealTime reports while paused, seconds.
  static constexpr float kMaxPausedFrame = 0.1f;

  MainManager() { executionOrder = -1000; }  // before everything that reads realtime

  // The live manager, or null before "mainScene" has run.
  static MainManager* Instance();

  double lastRealTime = 0;           // real seconds since start-up at the previous frame (a float
                                     // would lose milliseconds within a day)
  static inline float realtime = 0;  // real duration of the last frame, seconds
  bool firstLaunchSetUp = false;     // this launch ran the first-launch set-up

  // The frame time, or while the game is paused the real frame duration capped at 0.1 s: for
  // timers that must keep running during a pause without jumping after a stall.
  static float SmartRealTime();

  void Awake() override;
  void Start() override;
  void Update() override;

  // "mainScene" loaded again while this manager lives: move on from it once more next frame,
  // without initialising anything again.
  void LeaveMainSceneNextFrame() { leavePending_ = true; }

 private:
  void LeaveMainScene();

  bool leavePending_ = false;

  static inline engine::Ref<MainManager> instance_;
};
