// The start-up scenes and their registration: the logo and terms screen ("logoScene"), the intro
// ("introScene"), the start-up manager's scene ("mainScene"), the loading screen ("loadingScene")
// and the temporary start screen ("menuScene"); plus the small UI kit these screens share and the
// component that puts the flow and the player's progress into a headless run's report.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/runtime/Component.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Label.h"
#include "platform/ui/Sprite.h"

namespace engine::ui {
class Canvas;
}

// Registers the five scenes with the runtime.
void RegisterFlowScenes(engine::Runtime& rt);
// The scene the app opens on: "logoScene".
std::string FirstSceneName();

// Records every scene the process passes through and, in a headless run's report, writes them with
// the player's currencies and progress ("flow" and "player"). Lives for the whole process.
class FlowReport : public engine::Component {
 public:
  FlowReport() { executionOrder = -2000; }

  // The live report, created (and kept across scene loads) when missing.
  static FlowReport& EnsureExists();

  // Every scene so far, in order, the active one last (also when it started after this report's
  // last update).
  std::vector<std::string> ScenesVisited() const;

  void Awake() override { Notice(); }
  void Update() override { Notice(); }
  void WriteReport(nlohmann::json& report) const override;

 private:
  void Notice();  // appends the active scene when it changed (allocates only then)
  int lastSceneId_ = -1;
  std::vector<std::string> visited_;
};

// The shared look of the start-up screens, built from the UI toolkit's widgets and sprites.
namespace flowui {

// A canvas on a new root object, with a full-screen backdrop colour when `backdrop.a` > 0.
engine::ui::Canvas* MakeCanvas(const char* name, const glm::vec4& backdrop, int sortOrder = 0);
// A camera that only clears the screen, for scenes that draw nothing but UI.
void MakeClearCamera(const glm::vec4& color);

engine::ui::Sprite* MakeSprite(engine::GameObject* parent, const char* name, std::string_view sprite,
                               const glm::vec4& tint, glm::vec2 position, glm::vec2 size);
engine::ui::Label* MakeLabel(engine::GameObject* parent, const char* name, std::string_view text, glm::vec2 position,
                             glm::vec2 box, float fontSize, engine::ui::FontStyle font = engine::ui::FontStyle::Text,
                             engine::ui::HAlign align = engine::ui::HAlign::Center);
// A rounded button with a caption label (child "Caption"); `captionKey` binds it to a text key
// when not empty, otherwise `caption` is shown as it is.
engine::ui::Button* MakeButton(engine::GameObject* parent, const char* name, std::string_view caption,
                               glm::vec2 position, glm::vec2 size, const glm::vec4& tint,
                               std::string_view captionKey = {});
// The caption label of a button made by MakeButton (null for other buttons).
engine::ui::Label* CaptionOf(engine::ui::Button* button);

}  // namespace flowui
