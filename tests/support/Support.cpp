/*
 * Backs the tests with scratch directories, frame stepping and a way to run the game binary
 * through the shell and collect what it prints.
 */
#include "support/Support.h"

#include <array>
#include <cstdio>
#include <random>
#include <sys/wait.h>

namespace testing_support {

TempDir::TempDir() {
  std::random_device rd;
  const auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = base / ("lanesplit-test-" + std::to_string(rd()));
    // create_directory returns false when the name is already taken, so a collision draws another
    // number instead of sharing a directory.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary directory");
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void Step(engine::Runtime& rt, int frames, float frameSeconds) {
  for (int i = 0; i < frames; ++i) rt.Frame(frameSeconds);
}

int RunGame(const std::string& args, std::string* output) {
  const std::string cmd = std::string(LANESPLIT_BINARY) + " " + args + " 2>&1";
  FILE* pipe = popen(cmd.c_str(), "r");
  if (!pipe) return -1;
  std::array<char, 4096> buf{};
  std::string out;
  while (size_t n = fread(buf.data(), 1, buf.size(), pipe)) out.append(buf.data(), n);
  const int status = pclose(pipe);
  if (output) *output = out;
  // A child ended by a signal has no exit status and gives -1, like a failed popen.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testing_support
