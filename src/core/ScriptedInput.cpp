/*
 * Turns a JSON list of timed events into calls on the virtual inputs. LoadFile hands its text to
 * LoadText, which checks each entry, drops the bad ones and sorts the rest by time. Each Update
 * converts the unscaled clock into seconds since the script began, and AdvanceTo applies what has
 * become due. next_ is the shared cursor: events before it have been applied, the rest are
 * pending.
 */
#include "core/ScriptedInput.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/runtime/Log.h"
#include "platform/runtime/Time.h"

using nlohmann::json;

// Names are case-sensitive, and out stays untouched when false is returned.
bool ScriptedInput::ParseKey(const std::string& name, engine::Key& out) {
  using engine::Key;
  if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') {
    // Relies on the letter keys being consecutive in Key: "C" gives Key::A + 2.
    out = static_cast<Key>(static_cast<int>(Key::A) + (name[0] - 'A'));
    return true;
  }
  if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') {
    out = static_cast<Key>(static_cast<int>(Key::Num0) + (name[0] - '0'));
    return true;
  }
  static const std::pair<const char*, Key> kNames[] = {
      {"Left", Key::Left},   {"Right", Key::Right},   {"Up", Key::Up},         {"Down", Key::Down},
      {"Space", Key::Space}, {"Enter", Key::Enter},   {"Escape", Key::Escape}, {"Tab", Key::Tab},
      {"Backspace", Key::Backspace}, {"LeftShift", Key::LeftShift}};
  for (const auto& [n, k] : kNames) {
    if (name == n) {
      out = k;
      return true;
    }
  }
  return false;
}

bool ScriptedInput::LoadFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    engine::Log::Error("input script {}: cannot be read", path);
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  return LoadText(text.str(), path);
}

bool ScriptedInput::LoadText(const std::string& text, const std::string& source) {
  // The old script goes before parsing, so a failed load leaves an empty one.
  events_.clear();
  next_ = 0;
  const json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("events") || !doc["events"].is_array()) {
    engine::Log::Error("input script {}: expected a JSON object with an \"events\" list", source);
    return false;
  }
  const json& list = doc["events"];
  for (size_t i = 0; i < list.size(); ++i) {
    const json& e = list[i];
    const std::string where = engine::Format("input script {}: events[{}]", source, i);
    // The type test comes before get, which throws on a string, for example.
    if (!e.is_object() || !e.contains("t") || !e["t"].is_number() || !std::isfinite(e["t"].get<double>()) ||
        e["t"].get<double>() < 0) {
      engine::Log::Error("{}: needs a time \"t\" in seconds ≥ 0; skipped", where);
      continue;
    }
    Event ev;
    ev.t = e["t"].get<double>();
    auto textOf = [&e](const char* key) {
      // e is const, so operator[] needs an existing key; callers test contains first.
      const json& v = e[key];
      return v.is_string() ? v.get<std::string>() : std::string();
    };
    auto number = [&e](const char* key, float& out) {
      if (!e[key].is_number() || !std::isfinite(e[key].get<double>())) return false;
      out = e[key].get<float>();
      return true;
    };
    bool ok = false;
    // The first of these keys found decides the kind: an entry with both press and tilt is a
    // press.
    if (e.contains("press")) {
      ev.kind = Kind::Press;
      ev.name = textOf("press");
      ok = !ev.name.empty();
    } else if (e.contains("release")) {
      ev.kind = Kind::Release;
      ev.name = textOf("release");
      ok = !ev.name.empty();
    } else if (e.contains("tilt")) {
      ev.kind = Kind::Tilt;
      ok = number("tilt", ev.value) && std::fabs(ev.value) <= 8.f;
    } else if (e.contains("axis")) {
      ev.kind = Kind::Axis;
      ev.name = textOf("axis");
      ok = !ev.name.empty() && e.contains("value") && number("value", ev.value) && std::fabs(ev.value) <= 1.f;
    } else if (e.contains("key")) {
      ev.kind = Kind::Key;
      ok = ParseKey(textOf("key"), ev.key);
      // A missing "down" means the key goes down; one that is not a boolean rejects the event.
      if (e.contains("down")) ev.down = e["down"].is_boolean() ? e["down"].get<bool>() : (ok = false);
    }
    if (!ok) {
      engine::Log::Error("{}: needs one of press, release (a name), tilt (g), axis with value (-1 … 1) or key; "
                         "skipped",
                         where);
      continue;
    }
    events_.push_back(std::move(ev));
  }
  // Stable, so events with the same time keep their script order, such as a release followed by a
  // press at t = 2.
  std::stable_sort(events_.begin(), events_.end(), [](const Event& a, const Event& b) { return a.t < b.t; });
  return true;
}

void ScriptedInput::Update() {
  const double now = engine::Time::UnscaledTime();
  // Negative means not started yet. Starting one frame back makes the first call cover that frame:
  // with a 0.02 s frame, events up to t = 0.02 are applied at once.
  if (startTime_ < 0) startTime_ = now - engine::Time::UnscaledDeltaTime();
  AdvanceTo(now - startTime_);
}

void ScriptedInput::AdvanceTo(double seconds) {
  using engine::Input;
  // The tiny margin keeps rounding in the clock subtraction from delaying an event by a frame.
  while (next_ < events_.size() && events_[next_].t <= seconds + 1e-9) {
    const Event& e = events_[next_++];
    switch (e.kind) {
      case Kind::Press: Input::SetVirtualButton(e.name, true); break;
      case Kind::Release: Input::SetVirtualButton(e.name, false); break;
      case Kind::Tilt: Input::SetVirtualTilt(e.value); break;
      case Kind::Axis: Input::SetVirtualAxis(e.name, e.value); break;
      case Kind::Key: Input::InjectKey(e.key, e.down); break;
    }
  }
}

void ScriptedInput::WriteReport(nlohmann::json& report) const {
  report["input"]["eventsApplied"] = next_;
  report["input"]["eventsTotal"] = events_.size();
}
