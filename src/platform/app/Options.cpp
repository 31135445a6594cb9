/*
 * Turns the command line into an Options value in one left-to-right pass. Each argument is split
 * at an inline "=", matched against the known flags, and its value, if it takes one, is fetched by
 * the local helper next, which may consume the following argument. Numbers pass a parser and a
 * range check before they reach a field, so a rejected value leaves the field as it was and adds a
 * message to errors.
 */
#include "platform/app/Options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace engine {
namespace {
// The whole string must be a number: "12x", " 5" and "+5" all fail, since from_chars skips no
// spaces and takes no plus sign. A value too large for int64_t fails through ec.
bool ParseInt(const std::string& s, int64_t& out) {
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && ptr == s.data() + s.size();
}
// strtod alone would accept a numeric prefix, "inf" and "nan"; the end and isfinite checks refuse
// them, and an overflowing "1e999" too. out is written even on failure, so callers pass a
// temporary.
bool ParseDouble(const std::string& s, double& out) {
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return !s.empty() && end == s.c_str() + s.size() && std::isfinite(out);
}
}  // namespace

Options Options::Parse(int argc, const char* const* argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    bool hasInline = false;
    // Only arguments that start with "--" are split, and only at the first "=", so "--input=a=b"
    // yields "a=b". The value is cut out before arg is shortened, because both come from the same
    // string.
    if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      hasInline = true;
    }
    auto next = [&](std::string& dst) {
      // The flag decides, not whether value is empty: "--scene=" sets an empty name instead of
      // taking the next argument.
      if (hasInline) {
        dst = value;
        return true;
      }
      if (i + 1 >= argc) {
        o.errors.push_back(arg + " needs a value");
        return false;
      }
      // i is captured by reference, so this also makes the loop skip the value. The argument is
      // taken whatever it looks like, which lets "--seed -5" through.
      dst = argv[++i];
      return true;
    };
    std::string v;
    if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--headless") {
      o.headless = true;
    } else if (arg == "--dev") {
      o.dev = true;
    } else if (arg == "--fullscreen") {
      o.fullscreen = true;
    } else if (arg == "--no-vsync") {
      o.vsync = false;
    } else if (arg == "--reset-save") {
      o.resetSave = true;
    } else if (arg == "--bench") {
      o.bench = true;
    } else if (arg == "--autopilot") {
      o.autopilot = true;
    } else if (arg == "--frames") {
      int64_t n = 0;
      if (next(v) && ParseInt(v, n) && n >= 0) o.frames = n;
      else o.errors.push_back("--frames needs a whole number ≥ 0");
    } else if (arg == "--seconds") {
      double d = 0;
      if (next(v) && ParseDouble(v, d) && d >= 0) o.seconds = d;
      else o.errors.push_back("--seconds needs a number ≥ 0");
    } else if (arg == "--frame-time") {
      double d = 0;
      if (next(v) && ParseDouble(v, d) && d > 0 && d <= 1) o.frameTime = d;
      else o.errors.push_back("--frame-time needs seconds in (0, 1]");
    } else if (arg == "--seed") {
      int64_t n = 0;
      // Negative seeds wrap to large unsigned ones: -1 becomes 18446744073709551615.
      if (next(v) && ParseInt(v, n)) o.seed = static_cast<uint64_t>(n);
      else o.errors.push_back("--seed needs a whole number");
    } else if (arg == "--size") {
      if (next(v)) {
        auto x = v.find('x');
        int64_t w = 0, h = 0;
        // "1280x720x2" fails here because "720x2" is not wholly a number. The limits are checked
        // on the 64-bit values, so the casts to int below cannot overflow.
        if (x != std::string::npos && ParseInt(v.substr(0, x), w) && ParseInt(v.substr(x + 1), h) && w >= 64 &&
            h >= 64 && w <= 16384 && h <= 16384) {
          o.width = static_cast<int>(w);
          o.height = static_cast<int>(h);
        } else {
          o.errors.push_back("--size needs WIDTHxHEIGHT, for example 1280x720");
        }
      }
    } else if (arg == "--quality") {
      int64_t n = 0;
      // 0 is refused because it is the field's default and means that no level was chosen.
      if (next(v) && ParseInt(v, n) && n >= 1 && n <= 3) o.quality = static_cast<int>(n);
      else o.errors.push_back("--quality needs 1, 2 or 3");
    } else if (arg == "--bike") {
      int64_t n = 0;
      if (next(v) && ParseInt(v, n) && n >= 0) o.bike = static_cast<int>(n);
      else o.errors.push_back("--bike needs a bike number");
    } else if (arg == "--scene") {
      next(o.scene);
    } else if (arg == "--report") {
      next(o.report);
    } else if (arg == "--screenshot") {
      next(o.screenshot);
    } else if (arg == "--audio-dump") {
      next(o.audioDump);
    } else if (arg == "--input") {
      next(o.input);
    } else if (arg == "--data-dir") {
      next(o.dataDir);
    } else if (arg == "--mode") {
      next(o.mode);
    } else if (arg == "--location") {
      next(o.location);
    } else if (arg == "--time-of-day") {
      next(o.timeOfDay);
    } else if (arg == "--traffic") {
      next(o.traffic);
    } else if (arg == "--language") {
      next(o.language);
    } else {
      // argv[i] still holds any "=value" part that was cut from arg.
      o.unknown.push_back(argv[i]);
    }
  }
  return o;
}

// The defaults quoted in the text are typed by hand, so they must change together with the
// initialisers in Options.
std::string Options::HelpText() {
  return R"(Lanesplit: ride an endless road through traffic.

usage: lanesplit [flags]

window and picture
  --size WxH            window or screenshot size (default 1280x720)
  --fullscreen          start full screen (F11 toggles)
  --no-vsync            do not wait for the display's refresh
  --quality N           graphics level 1 (light) to 3 (rich)
  --screenshot FILE     write the picture after the last frame as PNG (works with no display)

runs without a player
  --headless            no window and no sound device; input from a script or the autopilot
  --frames N            stop after N frames
  --seconds S           stop after S simulated seconds
  --frame-time S        simulated frame length (default 1/60)
  --seed N              seed of every random draw (same seed and input, same run)
  --input FILE          scripted input (timed presses, releases and tilt)
  --autopilot           let the autopilot ride
  --report FILE         write a JSON summary of the run
  --audio-dump FILE     write the mixer's output as a WAV file
  --bench               time frames and print the figures

game
  --scene NAME          start in this scene
  --mode, --location, --time-of-day, --traffic, --bike N   run set-up
  --language NAME       text language (English, German, Japanese, ...)
  --data-dir DIR        where the save store lives (headless runs without it use a fresh
                        temporary one and never touch your progress)
  --reset-save          start with a fresh save
  --dev                 developer keys
  --help                this text
)";
}

}  // namespace engine
