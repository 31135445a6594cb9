/*
 * Checks where data and state directories are placed, how an override replaces the data directory
 * and how directories are created. The path functions read the process environment, so each test
 * that changes it does so through a guard that restores the old values on leaving the scope. The
 * override is separate global state and has to be cleared by hand.
 */
#include "platform/store/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "platform/store/PrefStore.h"
#include "support/Support.h"

namespace {

// Sets environment variables for one test and puts the old values back afterwards.
class EnvGuard {
 public:
  ~EnvGuard() {
    for (auto& [name, value] : saved_) {
      // No value means that the variable did not exist before, so it is removed and not set to an
      // empty string.
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }
  void Set(const std::string& name, const char* value) {
    const char* old = std::getenv(name.c_str());
    // The old value is copied before the change because setenv or unsetenv may invalidate the
    // pointer from getenv. A null new value removes the variable.
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value) {
      setenv(name.c_str(), value, 1);
    } else {
      unsetenv(name.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(Paths, FollowTheXdgRules) {
  struct Case {
    const char* xdgData;
    const char* xdgState;
    const char* expectData;
    const char* expectState;
  };
  // Relative or empty values do not count and fall back to the home defaults.
  const Case cases[] = {
      {"/srv/data", "/srv/state", "/srv/data/lanesplit", "/srv/state/lanesplit"},
      {nullptr, nullptr, "/home/rider/.local/share/lanesplit", "/home/rider/.local/state/lanesplit"},
      {"", "", "/home/rider/.local/share/lanesplit", "/home/rider/.local/state/lanesplit"},
      {"relative/dir", "./x", "/home/rider/.local/share/lanesplit", "/home/rider/.local/state/lanesplit"},
  };
  for (const Case& c : cases) {
    // Created inside the loop so that each case's values are undone before the next case sets its
    // own.
    EnvGuard env;
    env.Set("HOME", "/home/rider");
    env.Set("XDG_DATA_HOME", c.xdgData);
    env.Set("XDG_STATE_HOME", c.xdgState);
    EXPECT_EQ(engine::paths::DataHome(), c.expectData) << (c.xdgData ? c.xdgData : "(unset)");
    EXPECT_EQ(engine::paths::StateHome(), c.expectState) << (c.xdgState ? c.xdgState : "(unset)");
  }
}

TEST(Paths, WithoutHomeStillGiveAUsableDirectory) {
  EnvGuard env;
  env.Set("HOME", nullptr);
  env.Set("XDG_DATA_HOME", nullptr);
  const std::string dir = engine::paths::DataHome();
  EXPECT_FALSE(dir.empty());
  EXPECT_NE(dir.find("lanesplit"), std::string::npos);
}

TEST(Paths, OverrideWinsUntilCleared) {
  EnvGuard env;
  env.Set("XDG_DATA_HOME", "/srv/data");
  engine::paths::SetDataHome("/tmp/custom");
  // The override is used exactly as given, while the XDG directory gets "lanesplit" appended. The
  // default store file follows the override too.
  EXPECT_EQ(engine::paths::DataHome(), "/tmp/custom");
  EXPECT_EQ(engine::PrefStore::DefaultFile(), "/tmp/custom/prefs.db");
  // An empty string clears the override, which would otherwise stay in force for later tests in
  // this process.
  engine::paths::SetDataHome("");
  EXPECT_EQ(engine::paths::DataHome(), "/srv/data/lanesplit");
}

TEST(Paths, EnsureDirCreatesParentsAndRejectsFiles) {
  testing_support::TempDir tmp;
  const std::string nested = tmp.File("a/b/c");
  EXPECT_TRUE(engine::paths::EnsureDir(nested));
  EXPECT_TRUE(std::filesystem::is_directory(nested));
  EXPECT_TRUE(engine::paths::EnsureDir(nested));  // already there

  // The temporary stream closes at the end of the statement, so the file is on disk before the
  // checks. A file at the path or in the place of a parent makes EnsureDir fail.
  std::ofstream(tmp.File("plain")) << "x";
  EXPECT_FALSE(engine::paths::EnsureDir(tmp.File("plain")));
  EXPECT_FALSE(engine::paths::EnsureDir(tmp.File("plain/sub")));
  EXPECT_FALSE(engine::paths::EnsureDir(""));
}

}  // namespace
