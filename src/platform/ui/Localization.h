// The localisation table: one row per text key, one column per language, loaded from a UTF-8
// CSV file in the data folder (text/Localization.csv). Lookups follow three rules: an empty key
// gives no text, an empty cell gives the first language's text, and a key that is not in the
// table gives the key itself, so a missing text is visible as its key. The game registers a
// built-in English table at start-up; it answers when the file is missing or malformed.
//
// File format: the first record is `Key,<language>,<language>,...`; each further record is a key
// and its texts. Fields follow the usual CSV quoting ("a, b" and "say ""hi"""), a backslash-n
// inside a text is a line break, blank lines and lines starting with # are skipped.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class Localization {
 public:
  // The languages the game offers, in the table's column order.
  static constexpr std::array<std::string_view, 18> kLanguageNames = {
      "English", "Chinese", "Danish",   "Dutch",   "French",     "German",  "Hungarian", "Indonesian", "Italian",
      "Japanese", "Korean", "Polish",   "Portuguese", "Romanian", "Russian", "Spanish",  "Swedish",    "Turkish"};

  // Reads the table file; on any error the file is rejected whole, each problem is logged with
  // its line, and the texts already in use (at first the built-in English) stay.
  static bool Load(const std::string& path);
  static bool LoadFromText(std::string_view csv, std::string_view sourceName);
  // Loads DataPath("text/Localization.csv") the first time it is called.
  static void EnsureLoaded();

  // The English texts used when the table has no row for a key.
  static void SetBuiltin(std::vector<std::pair<std::string, std::string>> englishTexts);
  static bool HasBuiltin();

  // The text of a key in the current language (see the rules above). No warning for a missing key.
  static std::string Get(std::string_view key);
  // The same without a copy; the view stays valid until the table or the built-in texts change.
  static std::string_view GetView(std::string_view key);

  // The current language, by name. A name the table lacks is kept (so it can be saved and cycled)
  // and reads the first language's texts; SetLanguage then returns false.
  static bool SetLanguage(std::string_view name);
  static const std::string& Language();
  static bool HasLanguage(std::string_view name);
  static const std::vector<std::string>& Languages();

  // Bumped whenever the current texts may have changed (language switch, load); labels compare it.
  static uint32_t Version();
  // Called after every change of language or table.
  static int AddListener(std::function<void()> onChange);
  static void RemoveListener(int id);

  // Table access for tools and tests.
  static bool HasKey(std::string_view key);
  static std::vector<std::string> Keys();  // in file order
  static std::string_view Cell(std::string_view key, std::string_view language);  // raw, "" if absent
  static std::string LastError();  // the first problem of the last failed load

  // Back to nothing loaded, English, no built-in texts (tests).
  static void Reset();
};

}  // namespace engine
