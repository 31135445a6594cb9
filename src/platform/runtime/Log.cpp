/*
 * Turns levelled messages into lines and sends them to stderr, to an optional append-mode file and
 * to a short in-memory history. The level threshold is tested by the templates in the header, so
 * Write emits whatever reaches it. The file and the history sit in one function-local state, and
 * the methods that touch them hold its mutex.
 */
#include "platform/runtime/Log.h"

#include <cstdio>
#include <deque>
#include <fstream>
#include <mutex>

namespace engine {
namespace {
struct LogState {
  std::mutex mutex;  // the audio thread may log a device failure
  LogLevel level = LogLevel::Info;
  std::ofstream file;
  std::deque<std::string> recent;
};
LogState& State() {
  static LogState state;
  return state;
}
const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    case LogLevel::Off: break;
  }
  return "";
}
constexpr size_t kRecentLines = 64;
}  // namespace

void Log::SetLevel(LogLevel level) { State().level = level; }
LogLevel Log::Level() { return State().level; }

bool Log::SetFile(const std::string& path) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  // The old file is closed before the new one is tried, so a failed open leaves file logging off.
  if (s.file.is_open()) s.file.close();
  if (path.empty()) return true;
  s.file.open(path, std::ios::app);
  return s.file.is_open();
}

void Log::Write(LogLevel level, std::string_view message) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  std::string line = std::string("[") + LevelName(level) + "] " + std::string(message);
  std::fprintf(stderr, "%s\n", line.c_str());
  if (s.file.is_open()) {
    s.file << line << '\n';
    s.file.flush();
  }
  s.recent.push_back(std::move(line));
  // The 65th line pushes out the oldest, so memory use stays bounded.
  if (s.recent.size() > kRecentLines) s.recent.pop_front();
}

std::string Log::Recent() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  std::string all;
  for (const auto& line : s.recent) all += line + '\n';
  return all;
}

void Log::ClearRecent() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.recent.clear();
}

}  // namespace engine
