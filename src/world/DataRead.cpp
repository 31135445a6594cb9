/*
 * Reads typed, range-checked values out of parsed JSON for the world data. Each reader finds a
 * member, checks its type and limits, and writes the output only on success, so a default set
 * beforehand by the caller survives a failure. Faults are collected in Problems with the path of
 * the value, which lets a caller go on reading and log them together at the end.
 */
#include "world/DataRead.h"

#include <cctype>
#include <cmath>

#include "platform/runtime/Log.h"

namespace world_data {

void Problems::LogAll() const {
  // The line is passed as an argument, not as the format, so braces in a message are printed as
  // they stand.
  for (const std::string& line : lines) engine::Log::Warn("{}", line);
}

// Builds the path shown in problems: "road" and "width" give "road.width", and an empty parent
// gives just "width".
std::string Key(const std::string& where, const char* key) { return where.empty() ? key : where + "." + key; }
std::string Index(const std::string& where, size_t i) { return where + "[" + std::to_string(i) + "]"; }

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // tolower needs a value in the unsigned char range; a negative char would be undefined
    // behaviour.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

namespace {
// A value that is not an object counts as lacking the key. The pointer refers into obj and is
// valid only while obj is unchanged.
const nlohmann::json* Member(const nlohmann::json& obj, const char* key) {
  if (!obj.is_object()) return nullptr;
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}
}  // namespace

bool ReadFloat(const nlohmann::json& obj, const char* key, float& out, const std::string& where, Problems& p,
               bool required, float minValue, float maxValue) {
  const nlohmann::json* v = Member(obj, key);
  if (!v) {
    // False without a recorded problem means an optional key was absent. A JSON null is present
    // and fails the type check instead.
    if (required) p.Add(Key(where, key), "missing");
    return false;
  }
  if (!v->is_number()) {
    p.Add(Key(where, key), "must be a number");
    return false;
  }
  const double d = v->get<double>();
  // Both limits are inclusive and are checked as double, before the narrowing to float.
  if (!std::isfinite(d) || d < minValue || d > maxValue) {
    p.Add(Key(where, key), engine::Format("must lie between {} and {}", minValue, maxValue));
    return false;
  }
  out = static_cast<float>(d);
  return true;
}

bool ReadInt(const nlohmann::json& obj, const char* key, int& out, const std::string& where, Problems& p,
             bool required, int minValue, int maxValue) {
  const nlohmann::json* v = Member(obj, key);
  if (!v) {
    if (required) p.Add(Key(where, key), "missing");
    return false;
  }
  // 3.0 is rejected too, because the parser stores it as a floating-point number.
  if (!v->is_number_integer()) {
    p.Add(Key(where, key), "must be a whole number");
    return false;
  }
  // Read in a wider type so that 3000000000 fails the range check instead of wrapping in an int.
  const long long n = v->get<long long>();
  if (n < minValue || n > maxValue) {
    p.Add(Key(where, key), engine::Format("must lie between {} and {}", minValue, maxValue));
    return false;
  }
  out = static_cast<int>(n);
  return true;
}

bool ReadBool(const nlohmann::json& obj, const char* key, bool& out, const std::string& where, Problems& p,
              bool required) {
  const nlohmann::json* v = Member(obj, key);
  if (!v) {
    if (required) p.Add(Key(where, key), "missing");
    return false;
  }
  if (!v->is_boolean()) {
    p.Add(Key(where, key), "must be true or false");
    return false;
  }
  out = v->get<bool>();
  return true;
}

bool ReadString(const nlohmann::json& obj, const char* key, std::string& out, const std::string& where, Problems& p,
                bool required) {
  const nlohmann::json* v = Member(obj, key);
  if (!v) {
    if (required) p.Add(Key(where, key), "missing");
    return false;
  }
  if (!v->is_string()) {
    p.Add(Key(where, key), "must be text");
    return false;
  }
  out = v->get<std::string>();
  return true;
}

bool ReadFloats(const nlohmann::json& value, size_t count, float* out, const std::string& where, Problems& p) {
  if (!value.is_array() || value.size() != count) {
    p.Add(where, engine::Format("must be a list of {} numbers", count));
    return false;
  }
  // All elements are checked before any is written, so out, which needs room for count floats, is
  // filled completely or left untouched.
  for (size_t i = 0; i < count; ++i) {
    if (!value[i].is_number() || !std::isfinite(value[i].get<double>())) {
      p.Add(Index(where, i), "must be a number");
      return false;
    }
  }
  for (size_t i = 0; i < count; ++i) out[i] = static_cast<float>(value[i].get<double>());
  return true;
}

}  // namespace world_data
