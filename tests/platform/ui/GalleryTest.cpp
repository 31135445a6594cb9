/*
 * Builds the whole widget gallery as a scene and tests it two ways: one test counts widgets, quads
 * and allocations, and a disabled one renders pictures of it to PNG files. Each pass makes a
 * Runtime and a UiSystem of its own, adds the system, registers and loads the scene, and takes the
 * system out again at the end. The language, the safe area override and the draw list are reached
 * through static calls, so what one pass sets there carries over into the next.
 */
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/render/Draw2D.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/AllocStats.h"
#include "platform/runtime/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Localization.h"
#include "platform/ui/UiGallery.h"
#include "platform/ui/UiSystem.h"
#include "support/Support.h"

namespace {

using engine::Localization;
namespace ui = engine::ui;

TEST(UiGalleryTest, BuildsAndDrawsEveryWidgetHeadless) {
  engine::Runtime rt;
  ui::UiSystem system;
  rt.AddSystem(&system);
  engine::Draw2D::SetScreenSize({1280, 720});
  ui::RegisterUiGallery(rt);
  ASSERT_TRUE(rt.LoadScene("uiGallery"));
  testing_support::Step(rt, 5);
  EXPECT_GT(system.LastStats().widgets, 100);
  EXPECT_GT(system.LastStats().quads, 300);
  // Steady state: laying out, routing and drawing the whole screen allocates nothing.
  testing_support::Step(rt, 20);
  // Emptied before the scope opens, so that the scope counts a single Render that starts without
  // the quads of earlier frames.
  engine::Draw2D::Clear();
  engine::AllocStats::Scope scope;
  system.Render();
  EXPECT_EQ(scope.Taken(), 0u);
  engine::Draw2D::Clear();
  // system is declared after rt and so is destroyed first; without this call rt would still hold a
  // pointer to it.
  rt.RemoveSystem(&system);
}

// Writes the gallery in two languages and two screen shapes for a person to look at:
//   test_platform_ui --gtest_also_run_disabled_tests --gtest_filter='*Screenshots*'
// Pictures go to LANESPLIT_SHOTS, or the system's temporary folder.
TEST(UiGalleryTest, DISABLED_Screenshots) {
  const char* env = std::getenv("LANESPLIT_SHOTS");
  // An empty variable counts as unset and also leads to the temporary folder.
  const std::filesystem::path dir = env && *env ? std::filesystem::path(env) : std::filesystem::temp_directory_path();
  struct Shot {
    std::string language;
    int width, height;
    bool notch;
  };
  // LANESPLIT_SHOT_LANGUAGES="Korean,Russian" picks other languages than the default two.
  std::vector<std::string> languages = {"English", "Japanese"};
  if (const char* list = std::getenv("LANESPLIT_SHOT_LANGUAGES"); list && *list) {
    languages.clear();
    std::string all = list;
    // "Korean,Russian" finds its comma at 6, takes "Korean" and goes on at 7; there find returns
    // npos, min turns that into the length 14, "Russian" is taken and start becomes 15, which ends
    // the loop. Empty pieces, as from a doubled comma, are skipped.
    for (size_t start = 0; start <= all.size();) {
      const size_t end = std::min(all.find(',', start), all.size());
      if (end > start) languages.push_back(all.substr(start, end - start));
      start = end + 1;
    }
  }
  std::vector<Shot> shots;
  for (const auto& l : languages) shots.push_back({l, 1280, 720, false});
  for (const auto& l : languages) shots.push_back({l, 2340, 1080, true});
  for (const Shot& s : shots) {
    engine::Runtime rt;
    ui::UiSystem system;
    rt.AddSystem(&system);
    ui::RegisterUiGallery(rt);
    Localization::EnsureLoaded();
    Localization::SetLanguage(s.language);
    // The override is static, so the plain shots must clear it as surely as the notched ones set
    // it. At a width of 2340 the usable area runs from x = 96 to x = 2244.
    ui::Canvas::SetSafeAreaOverride(s.notch ? std::optional<glm::vec4>(glm::vec4(96, 0, s.width - 96, s.height))
                                            : std::nullopt);
    const std::string path =
        (dir / ("uiGallery_" + s.language + "_" + std::to_string(s.width) + "x" + std::to_string(s.height) +
                ".png"))
            .string();
    EXPECT_TRUE(engine::RenderSceneToPng(rt, "uiGallery", 40, s.width, s.height, path)) << path;
    rt.RemoveSystem(&system);
  }
  ui::Canvas::SetSafeAreaOverride(std::nullopt);

  // The same screen in German with a list open and the keyboard focus on it.
  engine::Runtime rt;
  ui::UiSystem system;
  rt.AddSystem(&system);
  ui::RegisterUiGallery(rt);
  Localization::SetLanguage("German");
  engine::Window window;
  engine::WindowSettings settings;
  settings.width = 1280;
  settings.height = 720;
  settings.hidden = true;
  settings.vsync = false;
  ASSERT_TRUE(window.Create(settings));
  engine::Renderer& renderer = engine::Renderer::Install(rt, &window);
  rt.LoadScene("uiGallery");
  testing_support::Step(rt, 5);
  engine::GameObject* row = engine::Find("Language");
  auto* list = row ? row->GetComponentInChildren<ui::PopupList>() : nullptr;
  ASSERT_NE(list, nullptr);
  system.SetFocus(list);
  list->Open();
  testing_support::Step(rt, 20);
  EXPECT_TRUE(renderer.SaveScreenshot((dir / "uiGallery_German_open.png").string()));
  // The renderer was installed with a pointer to window, so it goes before the window does.
  engine::Renderer::Uninstall();
  window.Destroy();
  rt.RemoveSystem(&system);
  // Puts the static language back for tests that run later in the same process.
  Localization::SetLanguage("English");
}

}  // namespace
