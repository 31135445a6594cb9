// Plays a recorded input script into the platform's virtual inputs as simulated time passes, for
// headless runs and tests. The script is JSON:
//   {"events": [{"t": 0, "press": "Throttle"}, {"t": 5.5, "tilt": 0.3}, {"t": 8, "release": "Throttle"},
//               {"t": 9, "axis": "HorizontalDpad", "value": -1}, {"t": 10, "key": "W", "down": true}]}
// `t` is seconds since the script started; press/release drive named buttons, tilt the sideways
// acceleration (g), axis a named axis, key a keyboard key. Bad events are reported and skipped.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/input/Input.h"
#include "platform/runtime/Runtime.h"

class ScriptedInput : public engine::Component {
 public:
  enum class Kind { Press, Release, Tilt, Axis, Key };
  struct Event {
    double t = 0;  // seconds
    Kind kind = Kind::Press;
    std::string name;  // button or axis
    float value = 0;   // tilt (g) or axis value
    engine::Key key = engine::Key::Count;
    bool down = true;
  };

  ScriptedInput() { executionOrder = -200; }  // before the input controller reads the inputs

  // Reads a script file; false (with log lines) when it cannot be used at all.
  bool LoadFile(const std::string& path);
  // Reads a script from JSON text; `source` names it in log lines.
  bool LoadText(const std::string& text, const std::string& source);

  void Update() override;
  void WriteReport(nlohmann::json& report) const override;

  // Applies every event due at `seconds` since the start.
  void AdvanceTo(double seconds);
  size_t AppliedCount() const { return next_; }
  const std::vector<Event>& Events() const { return events_; }

  static bool ParseKey(const std::string& name, engine::Key& out);

 private:
  std::vector<Event> events_;
  size_t next_ = 0;
  double startTime_ = -1;
};
