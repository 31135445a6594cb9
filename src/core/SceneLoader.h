// The loading screen between all other scenes: it loads Globals::sceneToBeLoaded in the background
// and shows how far the load has come; the loaded scene replaces it when ready.
#pragma once

#include <memory>

#include "platform/runtime/Runtime.h"

namespace engine::ui {
class Sprite;
class Label;
}  // namespace engine::ui

class SceneLoader : public engine::SceneSingleton<SceneLoader> {
 public:
  // Where the game goes when the scene to load is missing or unknown.
  static constexpr const char* kFallbackScene = "menuScene";

  engine::ui::Sprite* sldProgress = nullptr;  // a horizontally filled bar
  engine::ui::Label* lblProgress = nullptr;   // the percentage

  // The load in progress (null when nothing could be loaded).
  const std::shared_ptr<engine::AsyncLoad>& Operation() const { return operation_; }
  float Progress() const { return operation_ ? operation_->progress : 0.f; }

  void Start() override;
  void Update() override;

 private:
  void ShowProgress(float progress);

  std::shared_ptr<engine::AsyncLoad> operation_;
  int shownPercent_ = -1;
};

// Builds "loadingScene" into the current scene.
void BuildLoadingScene();
