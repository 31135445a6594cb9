// Helpers shared by the tests: a fresh runtime per test, temporary directories, stepping.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/runtime/Runtime.h"

namespace testing_support {

// A temporary directory removed when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Steps a runtime frame by frame with a fixed frame time.
void Step(engine::Runtime& rt, int frames, float frameSeconds = 1.f / 60.f);

// Runs the lanesplit executable with arguments; returns its exit status.
int RunGame(const std::string& args, std::string* output = nullptr);

}  // namespace testing_support
