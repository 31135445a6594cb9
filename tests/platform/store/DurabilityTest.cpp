// A writer process is killed at random moments while it flushes; every reopen must find one
// whole generation of keys, never a mix, and never an older generation than before.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "platform/runtime/Log.h"
#include "platform/store/PrefStore.h"
#include "support/Support.h"

namespace {

constexpr int kKeys = 50;

std::string Key(int i) {
  std::string key = "k";
  key += std::to_string(i);
  return key;
}

// Runs in the child: it never returns.
[[noreturn]] void WriteGenerationsForever(const std::string& file) {
  engine::Log::SetLevel(engine::LogLevel::Off);
  engine::PrefStore store;
  if (!store.Open(file)) _exit(2);
  // An empty store gives -1, so the first generation is 0. A later writer carries on one above
  // what the last kill left, which lets the parent demand that generations never go down.
  int generation = store.GetInt(Key(0), -1) + 1;
  for (;;) {
    for (int i = 0; i < kKeys; ++i) store.SetInt(Key(i), generation);
    // The whole set of keys goes out in one flush, so a kill must leave either the old set or the
    // new one. _exit ends the child without running the parent's exit handlers or test reporting.
    if (!store.Flush()) _exit(3);
    ++generation;
  }
}

TEST(PrefStoreDurability, KilledWritersLeaveOneWholeGeneration) {
  testing_support::TempDir dir;
  const std::string file = dir.File("prefs.db");
  std::mt19937 rng(2024);
  // Delays of 0 to 20 ms spread the kills over opening, setting and flushing. The fixed seed
  // repeats the delays, though not the exact moment of each kill.
  std::uniform_int_distribution<int> delayUs(0, 20000);
  int last = -1;
  int advances = 0;
  for (int kill = 0; kill < 200; ++kill) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) WriteGenerationsForever(file);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
    ::kill(child, SIGKILL);
    int status = 0;
    // Waiting makes sure that the child is gone before the parent opens the same file.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself with status " << WEXITSTATUS(status);

    engine::PrefStore store;
    ASSERT_TRUE(store.Open(file));
    // Stays -1 while no writer has finished a flush; the other keys must then be missing too.
    const int generation = store.GetInt(Key(0), -1);
    for (int i = 1; i < kKeys; ++i) {
      ASSERT_EQ(store.GetInt(Key(i), -1), generation) << "key " << i << " after kill " << kill;
    }
    ASSERT_GE(generation, last) << "after kill " << kill;
    advances += generation > last ? 1 : 0;
    last = generation;
  }
  // Without enough advances the checks above would pass while proving little, since the file would
  // hardly change.
  EXPECT_GT(advances, 20) << "the writer should usually have flushed before being killed";
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    EXPECT_EQ(entry.path().filename().string().find(".corrupt"), std::string::npos) << entry.path();
  }
}

}  // namespace
