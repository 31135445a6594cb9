// Developer log: levels, to stderr and to a log file in the state directory.
// Formatting uses "{}" placeholders filled in order from any streamable value.
#pragma once

#include <sstream>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3, Off = 4 };

namespace detail {
inline void FormatInto(std::ostringstream& out, std::string_view fmt) { out << fmt; }

template <typename T, typename... Rest>
void FormatInto(std::ostringstream& out, std::string_view fmt, const T& value, const Rest&... rest) {
  const auto at = fmt.find("{}");
  if (at == std::string_view::npos) {
    out << fmt;
    return;
  }
  out << fmt.substr(0, at) << value;
  FormatInto(out, fmt.substr(at + 2), rest...);
}
}  // namespace detail

// Small "{}"-style formatter (our compiler's standard library has no <format>).
template <typename... Args>
std::string Format(std::string_view fmt, const Args&... args) {
  std::ostringstream out;
  detail::FormatInto(out, fmt, args...);
  return out.str();
}

class Log {
 public:
  static void SetLevel(LogLevel level);
  static LogLevel Level();
  // Opens (appends to) the log file; an empty path closes it. Returns false if it cannot be opened.
  static bool SetFile(const std::string& path);
  // Messages are also kept in memory (the last few) so tests can check what was reported.
  static void Write(LogLevel level, std::string_view message);
  static std::string Recent();
  static void ClearRecent();

  template <typename... Args>
  static void Debug(std::string_view fmt, const Args&... args) {
    if (Level() <= LogLevel::Debug) Write(LogLevel::Debug, Format(fmt, args...));
  }
  template <typename... Args>
  static void Info(std::string_view fmt, const Args&... args) {
    if (Level() <= LogLevel::Info) Write(LogLevel::Info, Format(fmt, args...));
  }
  template <typename... Args>
  static void Warn(std::string_view fmt, const Args&... args) {
    if (Level() <= LogLevel::Warning) Write(LogLevel::Warning, Format(fmt, args...));
  }
  template <typename... Args>
  static void Error(std::string_view fmt, const Args&... args) {
    if (Level() <= LogLevel::Error) Write(LogLevel::Error, Format(fmt, args...));
  }
};

}  // namespace engine
