#include "platform/store/Paths.h"

#include <pwd.h>     // Required for: getpwuid_r() when HOME is unset
#include <unistd.h>  // Required for: getuid(), sysconf()

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/runtime/Log.h"

namespace engine::paths {
namespace {

constexpr const char* kAppDir = "lanesplit";

std::string& DataOverride() {
  static std::string dir;
  return dir;
}
std::string& StateOverride() {
  static std::string dir;
  return dir;
}

// An environment value counts only if it is a non-empty absolute path, as the XDG rules say.
std::string AbsoluteEnv(const char* name) {
  const char* value = std::getenv(name);
  if (!value || value[0] != '/') return {};
  return value;
}

std::string HomeDir() {
  std::string home = AbsoluteEnv("HOME");
  if (!home.empty()) return home;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
      found->pw_dir[0] == '/') {
    return found->pw_dir;
  }
  // No home at all (a bare container): keep the files beside the working directory.
  return ".";
}

std::string Resolve(const std::string& override, const char* envName, const char* fallbackUnderHome) {
  if (!override.empty()) return override;
  std::filesystem::path base = AbsoluteEnv(envName);
  if (base.empty()) base = std::filesystem::path(HomeDir()) / fallbackUnderHome;
  return (base / kAppDir).string();
}

}  // namespace

std::string DataHome() { return Resolve(DataOverride(), "XDG_DATA_HOME", ".local/share"); }
std::string StateHome() { return Resolve(StateOverride(), "XDG_STATE_HOME", ".local/state"); }

void SetDataHome(const std::string& dir) { DataOverride() = dir; }
void SetStateHome(const std::string& dir) { StateOverride() = dir; }

bool EnsureDir(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return true;
  std::filesystem::create_directories(path, ec);
  if (std::filesystem::is_directory(path, ec)) return true;
  Log::Warn("cannot create directory \"{}\": {}", path, ec ? ec.message() : std::string("not a directory"));
  return false;
}

}  // namespace engine::paths
