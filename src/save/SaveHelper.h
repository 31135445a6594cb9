// The typed save store: every value is turned into text and written twice through the scrambler,
// once with the primary key and once with the control key. A value counts as present only when
// both entries exist and unscramble to the same text, so a hand-edited or half-written item reads
// as absent and the caller's default applies.
//
// Text forms (the persisted format):
//   int       decimal, "-" when negative
//   float     general form with at most 7 significant digits, "." as the decimal point
//             whatever the C locale ("0.1", "1e-07", "3.4e+38"); NaN and infinities read as absent
//   bool      "True" / "False", read in any case
//   string    the text itself (any bytes, UTF-8 included)
//   date-time DateTime::ToBinary as decimal text (a local time: UTC ticks with the top bit set)
//   colour    three floats under key+"r", key+"g", key+"b"; alpha is not kept and reads as 1
//   3-vector  three floats under key+"0", key+"1", key+"2"
//
// Works on PrefStore::Global() unless a test points it at another store. Main thread only. A load
// scrambles the key twice; none of this is meant to run every frame.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "save/DateTime.h"

namespace engine {
class PrefStore;
}

class SaveHelper {
 public:
  static void SaveString(std::string_view key, std::string_view text);
  static void SaveInt(std::string_view key, int32_t value);
  static void SaveFloat(std::string_view key, float value);
  static void SaveBool(std::string_view key, bool value);
  static void SaveColor(std::string_view key, const glm::vec4& color);
  static void SaveVec3(std::string_view key, const glm::vec3& value);
  static void SaveDateTime(std::string_view key, DateTime value);

  static std::string LoadString(std::string_view key, std::string_view defaultValue);
  static int32_t LoadInt(std::string_view key, int32_t defaultValue);
  static float LoadFloat(std::string_view key, float defaultValue);
  static bool LoadBool(std::string_view key, bool defaultValue);
  static glm::vec4 LoadColor(std::string_view key, const glm::vec4& defaultValue);  // alpha always 1
  static glm::vec3 LoadVec3(std::string_view key, const glm::vec3& defaultValue);
  static DateTime LoadDateTime(std::string_view key, DateTime defaultValue);

  // Both entries present and in agreement.
  static bool HasKey(std::string_view key);
  // The unscrambled text of a present item; nothing when absent or when its entries disagree.
  static std::optional<std::string> TryLoadText(std::string_view key);

  static void DeleteAllKeys();
  // Flushes the store to disc; false (with a log line from the store) when that failed and the
  // changes are still pending.
  static bool WriteToDisc();

  // The store used from now on; nullptr returns to PrefStore::Global(). The store must outlive its use.
  static void SetStore(engine::PrefStore* store);
  static engine::PrefStore& Store();

  // Store keys of an item's two entries (tests, and code that inspects the raw store).
  static std::string PrimaryKey(std::string_view key);
  static std::string ControlKey(std::string_view key);

  // The text forms of the table above.
  static std::string FormatInt(int64_t value);
  static std::string FormatFloat(float value);
  static std::string FormatBool(bool value) { return value ? "True" : "False"; }
  static std::optional<int32_t> ParseInt(std::string_view text);
  static std::optional<int64_t> ParseInt64(std::string_view text);
  static std::optional<float> ParseFloat(std::string_view text);
  static std::optional<bool> ParseBool(std::string_view text);
};
