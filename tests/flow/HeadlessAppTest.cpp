// The real app loop, headless, started twice on one data folder: what a scripted launch sees.
#include <fstream>

#include <nlohmann/json.hpp>

#include "core/LogoManager.h"
#include "flow/FlowFixture.h"
#include "platform/app/App.h"
#include "platform/store/Paths.h"

namespace {

// Runs the whole app loop inside the test process and returns its report. Calls with the same dir
// share one data folder, which is how a second launch finds what the first one saved.
nlohmann::json RunHeadless(const testing_support::TempDir& dir, const std::string& report) {
  const std::string data = dir.File("data");
  // argv only borrows the text of data and report, so both strings must live until RunApp returns.
  const char* argv[] = {"lanesplit",  "--headless", "--seconds", "45",
                        "--data-dir", data.c_str(), "--report",  report.c_str()};
  engine::GameHooks hooks;
  hooks.registerGame = [](engine::Runtime& rt, const engine::Options&) { RegisterFlowScenes(rt); };
  hooks.defaultScene = [](const engine::Options&) { return FirstSceneName(); };
  EXPECT_EQ(engine::RunApp(static_cast<int>(std::size(argv)), argv, hooks), 0);
  std::ifstream in(report);
  // With exceptions off, a missing or broken report comes back as a discarded value, which the
  // callers check before they read any field.
  return nlohmann::json::parse(in, nullptr, false);
}

TEST(HeadlessAppTest, LaunchesReachTheStartScreenAndKeepTheGift) {
  testing_support::TempDir dir;
  engine::paths::SetStateHome(dir.File("state"));  // the app's log goes there, not into the home folder
  ResetFlowStatics();
  SaveHelper::SetStore(nullptr);  // the app's own store

  const nlohmann::json first = RunHeadless(dir, dir.File("first.json"));
  ASSERT_FALSE(first.is_discarded());
  EXPECT_EQ(first["scene"], "menuScene");
  EXPECT_EQ(first["flow"]["scenesVisited"],
            nlohmann::json::array({"logoScene", "introScene", "mainScene", "loadingScene", "menuScene"}));
  EXPECT_EQ(first["player"]["totalCash"], LogoManager::kFirstOpenGift);
  EXPECT_EQ(first["player"]["hasAgreedTerms"], false);

  // Clears what the first launch left in memory, so the cash and the skipped intro can only come
  // from the data folder.
  ResetFlowStatics();
  const nlohmann::json second = RunHeadless(dir, dir.File("second.json"));
  ASSERT_FALSE(second.is_discarded());
  EXPECT_EQ(second["flow"]["scenesVisited"],
            nlohmann::json::array({"logoScene", "mainScene", "loadingScene", "menuScene"}));
  EXPECT_EQ(second["player"]["totalCash"], LogoManager::kFirstOpenGift);

  // These settings hold for the whole process. Left alone, they would point later tests at this
  // test's folders.
  engine::Log::SetFile("");
  engine::paths::SetStateHome("");
  engine::paths::SetDataHome("");
  engine::App::SetOptions(engine::Options{});
  ResetFlowStatics();
}

}  // namespace
