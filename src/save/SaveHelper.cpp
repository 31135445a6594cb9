/*
 * Keeps each item as text in a preference store, written twice under two scrambled names with two
 * different scramblings. Typed saves format their value and pass it to SaveString; typed loads
 * take the text from TryLoadText, which requires both copies to agree, and then parse it. A
 * missing, mismatched or unparsable item yields the caller's default. Saves only change the
 * store's entries; WriteToDisc is the separate step that flushes them.
 */
#include "save/SaveHelper.h"

#include <charconv>
#include <cmath>

#include "platform/runtime/Log.h"
#include "platform/store/PrefStore.h"
#include "save/StringEncryptor.h"

namespace {

// Not owned: a store set here must outlive its use. Null selects the global store.
engine::PrefStore* store = nullptr;

std::string_view Trim(std::string_view text) {
  // A fixed list rather than the C library's test, so the result does not depend on the locale.
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

template <typename T>
std::optional<T> ParseInteger(std::string_view text) {
  text = Trim(text);
  // from_chars refuses a leading plus, so one is dropped. "+-5" keeps its plus and fails instead
  // of being read as -5.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  T value{};
  const char* end = text.data() + text.size();
  const auto res = std::from_chars(text.data(), end, value);
  // The whole text must be used and the value must fit: "12x" fails, and so does "3000000000" as
  // an int32_t.
  if (res.ec != std::errc() || res.ptr != end) return std::nullopt;
  return value;
}

// Folds ASCII letters only, which is enough for the words "true" and "false".
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

void WarnUnreadable(std::string_view key, const char* type) {
  engine::Log::Warn("save item {} does not hold a readable {}; using its default", key, type);
}

// Present and parsable, else the default; a present item that does not parse is logged.
template <typename T, typename Parse>
T LoadParsed(std::string_view key, T defaultValue, const char* type, Parse parse) {
  // Empty for a missing item and for one that failed its check; TryLoadText has already logged the
  // second case, so nothing is logged here.
  const auto text = SaveHelper::TryLoadText(key);
  if (!text) return defaultValue;
  if (auto value = parse(*text)) return *value;
  WarnUnreadable(key, type);
  return defaultValue;
}

std::string Suffixed(std::string_view key, char suffix) {
  std::string out(key);
  out += suffix;
  return out;
}

}  // namespace

void SaveHelper::SetStore(engine::PrefStore* newStore) { store = newStore; }

// Chosen anew on each call, so SetStore takes effect from the next operation.
engine::PrefStore& SaveHelper::Store() { return store ? *store : engine::PrefStore::Global(); }

// This and ControlKey give the entry names under which SaveString puts an item's two copies.
std::string SaveHelper::PrimaryKey(std::string_view key) { return StringEncryptor::EncryptStr(key); }
std::string SaveHelper::ControlKey(std::string_view key) { return StringEncryptor::EncryptStrControl(key); }

// ---------------------------------------------------------------- text forms

std::string SaveHelper::FormatInt(int64_t value) {
  // The longest int64_t text has 20 characters. to_chars adds no terminator, so the length comes
  // from res.ptr.
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

std::string SaveHelper::FormatFloat(float value) {
  char buf[32];
  // Keeps seven significant digits, so larger values lose their tail: 16777216 is written as
  // 1.677722e+07 and loads as 16777220.
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 7);
  return std::string(buf, res.ptr);
}

std::optional<int32_t> SaveHelper::ParseInt(std::string_view text) { return ParseInteger<int32_t>(text); }
std::optional<int64_t> SaveHelper::ParseInt64(std::string_view text) { return ParseInteger<int64_t>(text); }

std::optional<float> SaveHelper::ParseFloat(std::string_view text) {
  text = Trim(text);
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  float value = 0;
  const char* end = text.data() + text.size();
  const auto res = std::from_chars(text.data(), end, value, std::chars_format::general);
  // from_chars also accepts "inf" and "nan", so the finite test is needed to refuse them.
  if (res.ec != std::errc() || res.ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Only the two words count, in any letter case; numbers such as "1" are refused.
std::optional<bool> SaveHelper::ParseBool(std::string_view text) {
  text = Trim(text);
  if (EqualsIgnoreCase(text, "true")) return true;
  if (EqualsIgnoreCase(text, "false")) return false;
  return std::nullopt;
}

// ---------------------------------------------------------------- entries

void SaveHelper::SaveString(std::string_view key, std::string_view text) {
  engine::PrefStore& s = Store();
  // Both copies must be written together. If only this one is replaced, it no longer matches the
  // old control copy and the item loads as its default.
  s.SetString(StringEncryptor::EncryptStr(key), StringEncryptor::EncryptStr(text));
  s.SetString(StringEncryptor::EncryptStrControl(key), StringEncryptor::EncryptStrControl(text));
}

std::optional<std::string> SaveHelper::TryLoadText(std::string_view key) {
  const engine::PrefStore& s = Store();
  const std::string primaryKey = StringEncryptor::EncryptStr(key);
  const std::string controlKey = StringEncryptor::EncryptStrControl(key);
  const bool hasPrimary = s.HasKey(primaryKey);
  const bool hasControl = s.HasKey(controlKey);
  // Neither entry exists, as for an item never saved, so this is not worth a warning. A single
  // entry without its partner falls through to the warning below.
  if (!hasPrimary && !hasControl) return std::nullopt;
  if (hasPrimary && hasControl) {
    auto primary = StringEncryptor::TryDecryptStr(s.GetString(primaryKey));
    const auto control = StringEncryptor::TryDecryptStrControl(s.GetString(controlKey));
    // Both results are tested before they are compared, since either text may fail to decode.
    if (primary && control && *primary == *control) return primary;
  }
  engine::Log::Warn("save item {} failed its integrity check (edited or half written); using its default", key);
  return std::nullopt;
}

// True only when both copies decode to the same text, the condition TryLoadText uses, but without
// logging. A typed load can still fall back to its default if that text does not parse.
bool SaveHelper::HasKey(std::string_view key) {
  const engine::PrefStore& s = Store();
  const std::string primaryKey = StringEncryptor::EncryptStr(key);
  const std::string controlKey = StringEncryptor::EncryptStrControl(key);
  if (!s.HasKey(primaryKey) || !s.HasKey(controlKey)) return false;
  const auto primary = StringEncryptor::TryDecryptStr(s.GetString(primaryKey));
  const auto control = StringEncryptor::TryDecryptStrControl(s.GetString(controlKey));
  return primary && control && *primary == *control;
}

void SaveHelper::SaveInt(std::string_view key, int32_t value) { SaveString(key, FormatInt(value)); }

void SaveHelper::SaveFloat(std::string_view key, float value) {
  // The value is still written, replacing the previous one; ParseFloat refuses its text on
  // loading, which leads to the default.
  if (!std::isfinite(value)) {
    engine::Log::Warn("save item {} given a non-finite float; it will load as its default", key);
  }
  SaveString(key, FormatFloat(value));
}

void SaveHelper::SaveBool(std::string_view key, bool value) { SaveString(key, FormatBool(value)); }

// Stores three separate float items and leaves alpha out; LoadColor always returns alpha 1.
void SaveHelper::SaveColor(std::string_view key, const glm::vec4& color) {
  SaveFloat(Suffixed(key, 'r'), color.r);
  SaveFloat(Suffixed(key, 'g'), color.g);
  SaveFloat(Suffixed(key, 'b'), color.b);
}

void SaveHelper::SaveVec3(std::string_view key, const glm::vec3& value) {
  SaveFloat(Suffixed(key, '0'), value.x);
  SaveFloat(Suffixed(key, '1'), value.y);
  SaveFloat(Suffixed(key, '2'), value.z);
}

void SaveHelper::SaveDateTime(std::string_view key, DateTime value) {
  // The saved number stands for an instant in UTC, so the local time read back follows the
  // device's zone at loading.
  SaveString(key, FormatInt(value.ToBinary()));
}

std::string SaveHelper::LoadString(std::string_view key, std::string_view defaultValue) {
  auto text = TryLoadText(key);
  return text ? std::move(*text) : std::string(defaultValue);
}

int32_t SaveHelper::LoadInt(std::string_view key, int32_t defaultValue) {
  return LoadParsed(key, defaultValue, "int", [](std::string_view t) { return ParseInt(t); });
}

float SaveHelper::LoadFloat(std::string_view key, float defaultValue) {
  return LoadParsed(key, defaultValue, "float", [](std::string_view t) { return ParseFloat(t); });
}

bool SaveHelper::LoadBool(std::string_view key, bool defaultValue) {
  return LoadParsed(key, defaultValue, "bool", [](std::string_view t) { return ParseBool(t); });
}

glm::vec4 SaveHelper::LoadColor(std::string_view key, const glm::vec4& defaultValue) {
  // Each channel falls back on its own, so a damaged green entry takes the default green beside
  // the saved red and blue. The default's alpha is ignored.
  return {LoadFloat(Suffixed(key, 'r'), defaultValue.r), LoadFloat(Suffixed(key, 'g'), defaultValue.g),
          LoadFloat(Suffixed(key, 'b'), defaultValue.b), 1.f};
}

glm::vec3 SaveHelper::LoadVec3(std::string_view key, const glm::vec3& defaultValue) {
  // Components are loaded independently, so the result can mix saved and default values.
  return {LoadFloat(Suffixed(key, '0'), defaultValue.x), LoadFloat(Suffixed(key, '1'), defaultValue.y),
          LoadFloat(Suffixed(key, '2'), defaultValue.z)};
}

DateTime SaveHelper::LoadDateTime(std::string_view key, DateTime defaultValue) {
  return LoadParsed(key, defaultValue, "date-time", [](std::string_view t) -> std::optional<DateTime> {
    const auto binary = ParseInt64(t);
    // Either step can fail: text that is no integer, or a number FromBinary refuses. LoadParsed
    // logs both in the same way.
    return binary ? DateTime::FromBinary(*binary) : std::nullopt;
  });
}

void SaveHelper::DeleteAllKeys() { Store().DeleteAll(); }

// No save method here flushes, so a caller that needs its changes on disc must call this
// afterwards and check the result.
bool SaveHelper::WriteToDisc() { return Store().Flush(); }
