/*
 * Starts the game as a separate process and judges it by exit code, printed text and the JSON
 * report it writes. Runs with equal seeds must agree in everything but timing, and bad arguments
 * must end with code 2.
 */
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/Support.h"

using testing_support::RunGame;
using testing_support::TempDir;

namespace {
// Drops the timing section, which differs between equal runs. Parsing does not throw: a missing or
// broken file yields a value that is not an object, which the caller has to check.
nlohmann::json ReadReport(const std::string& path) {
  std::ifstream in(path);
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_object()) j.erase("timing");
  return j;
}
}  // namespace

TEST(HeadlessRunTest, SameSeedGivesTheSameReport) {
  TempDir dir;
  const std::string flags = " --headless --scene engineDemo --seconds 20 --seed 1 --data-dir " + dir.Path().string();
  ASSERT_EQ(RunGame(flags + " --report " + dir.File("a.json")), 0);
  ASSERT_EQ(RunGame(flags + " --report " + dir.File("b.json")), 0);
  ASSERT_EQ(RunGame(" --headless --scene engineDemo --seconds 20 --seed 2 --report " + dir.File("c.json") +
                    " --data-dir " + dir.Path().string()),
            0);
  const auto a = ReadReport(dir.File("a.json"));
  ASSERT_TRUE(a.is_object());
  // 20 simulated seconds at 60 frames each.
  EXPECT_EQ(a["frames"], 1200);
  EXPECT_EQ(a["scene"], "engineDemo");
  EXPECT_EQ(a, ReadReport(dir.File("b.json")));
  EXPECT_NE(a, ReadReport(dir.File("c.json")));
}

TEST(HeadlessRunTest, BadFlagsAndUnknownScenesAreRefused) {
  std::string out;
  EXPECT_EQ(RunGame("--headless --frames lots", &out), 2);
  EXPECT_NE(out.find("--frames"), std::string::npos);
  EXPECT_EQ(RunGame("--headless --frames 1 --scene nowhere", &out), 2);
  EXPECT_NE(out.find("nowhere"), std::string::npos);
  EXPECT_EQ(RunGame("--help", &out), 0);
  EXPECT_NE(out.find("--headless"), std::string::npos);
}
