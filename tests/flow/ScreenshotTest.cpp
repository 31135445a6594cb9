// Pictures of the start-up screens for a person to look at:
//   test_flow --gtest_also_run_disabled_tests --gtest_filter='*Screenshots*'
// Pictures go to LANESPLIT_SHOTS, or the system's temporary folder.
#include <cstdlib>
#include <filesystem>

#include "flow/FlowFixture.h"
#include "platform/render/Renderer.h"
#include "platform/ui/UiSystem.h"
#include "save/SaveConstants.h"

namespace {

TEST_F(FlowTest, DISABLED_Screenshots) {
  SetHeadless(false);
  const char* env = std::getenv("LANESPLIT_SHOTS");
  const std::filesystem::path dir = env && *env ? std::filesystem::path(env) : std::filesystem::temp_directory_path();
  struct Shot {
    const char* scene;
    int frames;  // of 1/60 s
    const char* file;
  };
  SaveHelper::SaveBool(SaveConstants::hasAgreedTerms, true);  // the logo alone first
  for (const Shot& s : {Shot{"logoScene", 60, "flow_logo"}, Shot{"logoScene", 30, "flow_terms"},
                        Shot{"introScene", 100, "flow_intro_ride"}, Shot{"introScene", 330, "flow_intro_walk"},
                        Shot{"introScene", 520, "flow_intro_talk"}, Shot{"loadingScene", 1, "flow_loading"},
                        Shot{"menuScene", 20, "flow_start_screen"}}) {
    if (std::string(s.file) == "flow_terms") Store().DeleteAll();
    Launch();
    engine::ui::UiSystem system;
    Rt().AddSystem(&system);
    Globals::sceneToBeLoaded = "menuScene";
    const std::string path = (dir / (std::string(s.file) + ".png")).string();
    EXPECT_TRUE(engine::RenderSceneToPng(Rt(), s.scene, s.frames, 1280, 720, path)) << path;
    Rt().RemoveSystem(&system);
  }
}

}  // namespace
