/*
 * Runs the loading screen: Start begins loading the scene named in Globals in the background, and
 * Update copies the operation's progress to the bar and label. A missing or unknown name leads to
 * the fallback scene, so the player is not left on this screen by a bad name.
 */
#include "core/SceneLoader.h"

#include <algorithm>
#include <cmath>

#include "core/FlowScenes.h"
#include "core/Globals.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Theme.h"

namespace ui = engine::ui;

void SceneLoader::Start() {
  ShowProgress(0);
  engine::Runtime* rt = engine::Runtime::Current();
  if (!rt) return;
  // A copy, so switching to the fallback leaves the global request as it was.
  std::string scene = Globals::sceneToBeLoaded;
  if (scene.empty() || !rt->HasScene(scene)) {
    engine::Log::Error("loading screen: no scene named \"{}\"; going to {}", scene, kFallbackScene);
    scene = kFallbackScene;
  }
  operation_ = rt->LoadSceneAsync(scene);
  if (!operation_) engine::Log::Error("loading screen: cannot load \"{}\"", scene);
}

void SceneLoader::Update() {
  if (operation_) ShowProgress(operation_->progress);
}

void SceneLoader::ShowProgress(float progress) {
  // std::clamp would let NaN through, and rounding NaN to an integer gives no usable result, so a
  // non-finite value counts as 0.
  const float p = std::isfinite(progress) ? std::clamp(progress, 0.f, 1.f) : 0.f;
  if (sldProgress) sldProgress->fillAmount = p;
  const int percent = static_cast<int>(std::lround(p * 100.f));
  // The bar moves with each call, but the text is rebuilt only when the whole percent changes:
  // 0.501 and 0.504 both show 50%. Without a label the percent is not recorded, so a label set
  // later still gets its text.
  if (percent == shownPercent_ || !lblProgress) return;
  shownPercent_ = percent;
  lblProgress->SetText(std::to_string(percent) + "%");
}

void BuildLoadingScene() {
  flowui::MakeClearCamera(ui::theme::kBackdrop);
  ui::Canvas* canvas = flowui::MakeCanvas("LoadingCanvas", ui::theme::kBackdrop);
  engine::GameObject* root = &canvas->Object();
  auto* loader = engine::CreateObject("SceneLoader")->AddComponent<SceneLoader>();

  ui::Label* title = flowui::MakeLabel(root, "LblLoading", "LOADING", {0, 40}, {600, 60}, ui::theme::kTitleSize,
                                       ui::FontStyle::Display);
  title->italic = true;
  flowui::MakeSprite(root, "SldTrack", "pill", ui::theme::kPanelRaised, {0, -30}, {640, 28});
  // Same place and size as the track, so the unfilled part shows the track.
  auto* bar = flowui::MakeSprite(root, "SldProgress", "pill", ui::theme::kAccent, {0, -30}, {640, 28});
  bar->fillMethod = ui::FillMethod::Horizontal;
  bar->fillOrigin = 0;
  bar->fillAmount = 0;
  loader->sldProgress = bar;
  loader->lblProgress =
      flowui::MakeLabel(root, "LblProgress", "0%", {0, -80}, {200, 36}, ui::theme::kBodySize, ui::FontStyle::Bold);
  loader->lblProgress->color = ui::theme::kTextMuted;
}
