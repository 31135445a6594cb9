/*
 * Registers a builder for each start-up scene, records which scenes were visited and supplies the
 * widget helpers these screens are assembled from. Every builder starts by asking for the report
 * object, which creates it on the first scene and makes it note the current one on later scenes.
 * The report then follows scene changes in its own updates and writes them out with the player's
 * progress. The widget helpers each create an object, configure its component and return that
 * component for further changes.
 */
#include "core/FlowScenes.h"

#include <nlohmann/json.hpp>

#include "core/IntroManager.h"
#include "core/LogoManager.h"
#include "core/MainManager.h"
#include "core/SceneLoader.h"
#include "core/StartScreen.h"
#include "core/UtilityGameplay.h"
#include "platform/render/Camera.h"
#include "platform/runtime/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Theme.h"
#include "save/PlayerStats.h"

namespace ui = engine::ui;

namespace {

void BuildMainScene() {
  FlowReport::EnsureExists();
  // Made before the check below, so the screen is cleared to the backdrop colour also when a live
  // manager is merely told to move on.
  flowui::MakeClearCamera(ui::theme::kBackdrop);
  // A manager that is still alive is reused and sent onward; adding another would leave two of
  // them running.
  if (MainManager* live = MainManager::Instance()) {
    live->LeaveMainSceneNextFrame();
    return;
  }
  engine::CreateObject("MainManager")->AddComponent<MainManager>();
}

}  // namespace

void RegisterFlowScenes(engine::Runtime& rt) {
  rt.RegisterScene("logoScene", [] {
    FlowReport::EnsureExists();
    BuildLogoScene();
  });
  rt.RegisterScene("introScene", [] {
    FlowReport::EnsureExists();
    BuildIntroScene();
  });
  rt.RegisterScene("mainScene", BuildMainScene);
  rt.RegisterScene(UtilityGameplay::kLoadingScene, [] {
    FlowReport::EnsureExists();
    BuildLoadingScene();
  });
  rt.RegisterScene("menuScene", [] {
    FlowReport::EnsureExists();
    BuildStartScreen();
  });
}

std::string FirstSceneName() { return "logoScene"; }

// ---------------------------------------------------------------- report

FlowReport& FlowReport::EnsureExists() {
  if (engine::Runtime* rt = engine::Runtime::Current()) {
    if (FlowReport* live = rt->FindObjectOfType<FlowReport>(true)) {
      // Notes the scene now being built at once, without waiting for the next update. A newly
      // created report does the same in its Awake.
      live->Notice();
      return *live;
    }
  }
  engine::GameObject* obj = engine::CreateObject("FlowReport");
  engine::DontDestroyOnLoad(obj);
  return *obj->AddComponent<FlowReport>();
}

void FlowReport::Notice() {
  const engine::Runtime* rt = engine::Runtime::Current();
  // Scenes are compared by id, so calling this every frame adds nothing until the id changes. The
  // initial -1 lets the first scene through.
  if (!rt || rt->ActiveSceneId() == lastSceneId_) return;
  lastSceneId_ = rt->ActiveSceneId();
  visited_.push_back(rt->ActiveSceneName());
}

std::vector<std::string> FlowReport::ScenesVisited() const {
  // Works on a copy because the method is const: a scene not yet noted is added to the answer
  // only, and the next Notice still records it itself.
  std::vector<std::string> scenes = visited_;
  const engine::Runtime* rt = engine::Runtime::Current();
  if (rt && rt->ActiveSceneId() != lastSceneId_) scenes.push_back(rt->ActiveSceneName());
  return scenes;
}

void FlowReport::WriteReport(nlohmann::json& report) const {
  // Indexing creates the entry when it is absent, so the report needs no preparation by the
  // caller.
  nlohmann::json& flow = report["flow"];
  const engine::Runtime* rt = engine::Runtime::Current();
  flow["scene"] = rt ? rt->ActiveSceneName() : std::string();
  flow["scenesVisited"] = ScenesVisited();

  nlohmann::json& player = report["player"];
  player["name"] = PlayerStats::name;
  player["totalCash"] = PlayerStats::totalCash;
  player["totalGold"] = PlayerStats::totalGold;
  player["totalKeys"] = PlayerStats::totalKeys;
  player["level"] = PlayerStats::level;
  player["experience"] = PlayerStats::experience;
  // Derived from the current level at the time of writing, not stored with the other progress
  // values.
  player["experienceToNextLevel"] = UtilityGameplay::CalculateExpToNextLevel(PlayerStats::level);
  player["lifetimePlayCount"] = PlayerStats::lifetimePlayCount;
  player["hasAgreedTerms"] = PlayerStats::hasAgreedTerms;
  player["isFirtsOpen"] = PlayerStats::isFirtsOpen;
}

// ---------------------------------------------------------------- UI kit

namespace flowui {

ui::Canvas* MakeCanvas(const char* name, const glm::vec4& backdrop, int sortOrder) {
  engine::GameObject* root = engine::CreateObject(name);
  auto* canvas = root->AddComponent<ui::Canvas>();
  canvas->sortOrder = sortOrder;
  // With zero alpha no sprite is made at all, so whatever lies behind the canvas stays visible.
  if (backdrop.a > 0) {
    auto* back = engine::CreateObject("Backdrop", root)->AddComponent<ui::Sprite>("white", backdrop);
    back->SetStretch();
    // The colour must reach the physical screen edges, while widgets may keep to the safe area.
    back->safeArea = ui::SafeAreaMode::Ignore;
  }
  return canvas;
}

void MakeClearCamera(const glm::vec4& color) {
  engine::GameObject* obj = engine::CreateObject("Main Camera");
  obj->tag = "MainCamera";
  auto* cam = obj->AddComponent<engine::Camera>();
  cam->clearFlags = engine::CameraClear::SolidColor;
  cam->backgroundColor = color;
}

ui::Sprite* MakeSprite(engine::GameObject* parent, const char* name, std::string_view sprite, const glm::vec4& tint,
                       glm::vec2 position, glm::vec2 size) {
  auto* s = engine::CreateObject(name, parent)->AddComponent<ui::Sprite>(std::string(sprite), tint);
  s->SetPosition(position);
  s->size = size;
  return s;
}

ui::Label* MakeLabel(engine::GameObject* parent, const char* name, std::string_view text, glm::vec2 position,
                     glm::vec2 box, float fontSize, ui::FontStyle font, ui::HAlign align) {
  auto* l = engine::CreateObject(name, parent)->AddComponent<ui::Label>();
  l->SetText(text);
  l->SetPosition(position);
  l->size = box;
  l->fontSize = fontSize;
  l->font = font;
  l->align = align;
  // Text too long for its box, such as a longer translation, gets smaller instead of spilling over
  // its neighbours.
  l->overflow = ui::TextOverflow::Shrink;
  return l;
}

ui::Button* MakeButton(engine::GameObject* parent, const char* name, std::string_view caption, glm::vec2 position,
                       glm::vec2 size, const glm::vec4& tint, std::string_view captionKey) {
  auto* b = engine::CreateObject(name, parent)->AddComponent<ui::Button>("pill", tint);
  b->SetPosition(position);
  b->size = size;
  b->shadow = 6;
  // The caption box is 16 units narrower and 8 lower than the button, so a 200 by 60 button leaves
  // 184 by 52 for text. CaptionOf finds the label by the child name used here, so both must change
  // together.
  ui::Label* label = MakeLabel(&b->Object(), "Caption", caption, {0, 1}, size - glm::vec2(16, 8), ui::theme::kBodySize,
                               ui::FontStyle::Bold);
  // Set after the plain text, so the key has the last word when there is one.
  if (!captionKey.empty()) label->SetKey(captionKey);
  return b;
}

// Gives null for a null button, for one without a "Caption" child and for a child that carries no
// label, so callers must check the result.
ui::Label* CaptionOf(ui::Button* button) {
  if (!button) return nullptr;
  engine::GameObject* caption = button->Object().FindChild("Caption");
  return caption ? caption->GetComponent<ui::Label>() : nullptr;
}

}  // namespace flowui
