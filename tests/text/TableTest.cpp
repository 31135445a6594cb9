// The localisation table the game ships: its languages, its keys, its placeholders and that every
// character in it can be drawn.
#include <regex>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "platform/ui/DataPath.h"
#include "platform/ui/Font.h"
#include "platform/ui/Localization.h"
#include "platform/ui/Utf8.h"
#include "text/BuiltinTexts.h"

namespace {

using engine::Localization;

// Tests here read the shipped CSV through static state, so it is reset before loading and again
// afterwards. A failed load is fatal in SetUp, which makes gtest skip the test body instead of
// running it on an empty table.
class TableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Localization::Reset();
    ASSERT_TRUE(Localization::Load(engine::DataPath("text/Localization.csv"))) << Localization::LastError();
  }
  void TearDown() override { Localization::Reset(); }

  // Collects the distinct placeholders %1 to %3. Being a set, the result ignores order and
  // repeats: "%2 of %1, %1" gives {%1, %2}.
  static std::set<std::string> Placeholders(std::string_view text) {
    static const std::regex re("%[1-3]");
    std::set<std::string> found;
    // The regex iterators point into this string, so it has to live as long as the loop; a
    // string_view does not offer the iterator type they need.
    const std::string s(text);
    for (auto it = std::sregex_iterator(s.begin(), s.end(), re); it != std::sregex_iterator(); ++it) {
      found.insert(it->str());
    }
    return found;
  }
};

TEST_F(TableTest, HasTheEighteenLanguagesInOrder) {
  const auto& names = Localization::Languages();
  // Fatal on purpose: the loop below indexes kLanguageNames with positions from the loaded list.
  ASSERT_EQ(names.size(), Localization::kLanguageNames.size());
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(names[i], Localization::kLanguageNames[i]);
}

TEST_F(TableTest, EveryCellIsFilledAndCarriesExactlyTheEnglishPlaceholders) {
  // Without a minimum size, a nearly empty table would pass the loops below without checking much.
  ASSERT_GT(Localization::Keys().size(), 100u);
  for (const std::string& key : Localization::Keys()) {
    const std::string_view english = Localization::Cell(key, "English");
    EXPECT_FALSE(english.empty()) << key;
    const auto wanted = Placeholders(english);
    for (const std::string& language : Localization::Languages()) {
      const std::string_view cell = Localization::Cell(key, language);
      EXPECT_FALSE(cell.empty()) << key << " in " << language;
      // Comparing sets lets a translation move or repeat a placeholder, but not drop one or add
      // one that English lacks.
      EXPECT_EQ(Placeholders(cell), wanted) << key << " in " << language << ": " << cell;
    }
  }
}

TEST_F(TableTest, TheBuiltInEnglishIsTheTablesEnglish) {
  std::set<std::string> builtin;
  for (const auto& [key, text] : lanesplit::BuiltinEnglishTexts()) {
    builtin.insert(key);
    EXPECT_EQ(Localization::Cell(key, "English"), text) << key;
  }
  // The loop above compares the texts; this one finds table keys that have no built-in text to
  // fall back on.
  for (const std::string& key : Localization::Keys()) EXPECT_EQ(builtin.count(key), 1u) << key;
}

TEST_F(TableTest, KilometresAndMilesAreNamedForWhatTheyAre) {
  for (const std::string& language : Localization::Languages()) {
    const std::string km(Localization::Cell("Y_Distance_in_X_Secs", language));
    const std::string miles(Localization::Cell("Y_Distance_in_X_Secs_Miles", language));
    // For the other languages it is enough that the two texts differ; the wording of the units is
    // checked for English alone.
    EXPECT_NE(km, miles) << language;
  }
  EXPECT_NE(std::string(Localization::Cell("Y_Distance_in_X_Secs", "English")).find("km"), std::string::npos);
  EXPECT_EQ(std::string(Localization::Cell("Y_Distance_in_X_Secs", "English")).find("mile"), std::string::npos);
  EXPECT_NE(std::string(Localization::Cell("Y_Distance_in_X_Secs_Miles", "English")).find("miles"), std::string::npos);
}

TEST_F(TableTest, EveryCharacterHasAGlyphInEveryFontStyle) {
  using engine::ui::FontStyle;
  ASSERT_TRUE(engine::ui::Fonts::Init()) << engine::ui::Fonts::MissingReport();
  for (const FontStyle style : {FontStyle::Text, FontStyle::Bold, FontStyle::Display}) {
    const engine::ui::FontChain& chain = engine::ui::Fonts::Get(style);
    // Gathered per style before failing, so one run names the whole set of lacking characters,
    // once each.
    std::set<char32_t> missing;
    for (const std::string& key : Localization::Keys()) {
      for (const std::string& language : Localization::Languages()) {
        const std::string_view cell = Localization::Cell(key, language);
        for (size_t pos = 0; pos < cell.size();) {
          // DecodeUtf8 moves pos past the character it read, which is why the loop header has no
          // increment.
          const char32_t cp = engine::ui::DecodeUtf8(cell, pos);
          ASSERT_NE(cp, engine::ui::kReplacementChar) << key << " in " << language << " is not UTF-8";
          if (cp != '\n' && !chain.HasGlyph(cp)) missing.insert(cp);
        }
      }
    }
    std::string list;
    for (char32_t cp : missing) engine::ui::AppendUtf8(list, cp);
    EXPECT_TRUE(missing.empty()) << "style " << static_cast<int>(style) << " lacks: " << list;
  }
}

}  // namespace
