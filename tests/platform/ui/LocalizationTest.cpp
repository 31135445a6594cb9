/*
 * Checks the static text table: CSV parsing, the fallbacks of a lookup, language changes and their
 * listeners, and loading from disk. The fixture resets the table around each test and gives it two
 * built-in English texts, and the tests then load CSV text or a file over these. A load that fails
 * has to leave the earlier texts readable, so "Go" with its built-in "GO!" serves as the probe in
 * several tests.
 */
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/runtime/Log.h"
#include "platform/ui/Localization.h"
#include "support/Support.h"

namespace {

using engine::Localization;

class LocalizationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Localization::Reset();
    Localization::SetBuiltin({{"Go", "GO!"}, {"Quit", "Quit"}});
  }
  void TearDown() override { Localization::Reset(); }
};

// A filled cell gives its own text, so "Go" reads "LOS!". The empty German cell of "Next" falls
// back to the first language column. A key that no table has comes back as itself, which is how
// "Unknown_Key" and the empty key pass through.
TEST_F(LocalizationTest, LookupsFollowTheThreeRules) {
  ASSERT_TRUE(Localization::LoadFromText("Key,English,German,French\n"
                                         "Go,GO!,LOS!,PARTEZ !\n"
                                         "Next,Next,,Suivant\n",
                                         "test"));
  ASSERT_TRUE(Localization::SetLanguage("German"));
  struct Case {
    const char* key;
    const char* expected;
  };
  for (const Case& c : {Case{"Go", "LOS!"}, Case{"Next", "Next"}, Case{"", ""}, Case{"Unknown_Key", "Unknown_Key"},
                        Case{"Quit", "Quit"}}) {  // not in the file: the built-in English
    EXPECT_EQ(Localization::Get(c.key), c.expected) << c.key;
  }
  EXPECT_EQ(Localization::Language(), "German");
  EXPECT_EQ(Localization::Languages(), (std::vector<std::string>{"English", "German", "French"}));
}

TEST_F(LocalizationTest, AMalformedFileIsRefusedWithItsLineAndTheTextsStay) {
  struct Case {
    const char* text;
    const char* where;  // "test:<line>:" in the error
  };
  const Case cases[] = {
      {"", "test:1:"},
      {"Name,English\nGo,GO!\n", "test:1:"},                       // no Key header
      {"Key,English,English\n", "test:1:"},                        // language twice
      {"Key,English,German\nGo,GO!,LOS!\nNext,Next\n", "test:3:"},  // too few fields
      {"Key,English\n# comment\n\nGo,GO!\nGo,Again\n", "test:5:"},  // key twice
      {"Key,English\nGo,\"GO!\nQuit,Quit\n", "test:2:"},           // quote never closed
      {"Key,English\nbad key,x\n", "test:2:"},                     // space in a key
      {"Key,English\nGo,GO\"!\n", "test:2:"},                      // stray quote
  };
  for (const Case& c : cases) {
    // Emptied for each case, since an earlier case with the same line number would otherwise
    // satisfy the check on the log.
    engine::Log::ClearRecent();
    EXPECT_FALSE(Localization::LoadFromText(c.text, "test")) << c.text;
    EXPECT_NE(Localization::LastError().find(c.where), std::string::npos) << c.text << " -> " << Localization::LastError();
    EXPECT_NE(engine::Log::Recent().find(c.where), std::string::npos);
    // Several cases have a good "Go" row ahead of the bad line. The built-in text still being
    // there shows that rows read before the error are not applied.
    EXPECT_EQ(Localization::Get("Go"), "GO!");
    EXPECT_FALSE(Localization::HasKey("Next"));
  }
}

TEST_F(LocalizationTest, QuotedFieldsEscapesCommentsAndWindowsLineEnds) {
  // The text opens with a UTF-8 byte order mark, which must not become part of the "Key" header.
  // Row C holds a backslash and an n as two characters, row D has a real line break inside quotes,
  // and row E ends with no line break at all.
  ASSERT_TRUE(Localization::LoadFromText("\xEF\xBB\xBFKey,English\r\n"
                                         "# a comment\r\n"
                                         "\r\n"
                                         "A,\"One, two\"\r\n"
                                         "B,\"Say \"\"hi\"\"\"\r\n"
                                         "C,Line one\\nLine two\r\n"
                                         "D,\"Spans\nlines\"\r\n"
                                         "E,Last",
                                         "test"));
  EXPECT_EQ(Localization::Get("A"), "One, two");
  EXPECT_EQ(Localization::Get("B"), "Say \"hi\"");
  EXPECT_EQ(Localization::Get("C"), "Line one\nLine two");
  EXPECT_EQ(Localization::Get("D"), "Spans\nlines");
  EXPECT_EQ(Localization::Get("E"), "Last");
  // Keys keep the order of the file, and the built-in "Go" and "Quit" are not listed.
  EXPECT_EQ(Localization::Keys(), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
}

TEST_F(LocalizationTest, AnUnknownLanguageIsKeptAndReadsTheFirstLanguage) {
  ASSERT_TRUE(Localization::LoadFromText("Key,English,Turkish\nGo,GO!,BAŞLA!\n", "test"));
  int changes = 0;
  const uint32_t v0 = Localization::Version();
  const int id = Localization::AddListener([&] { ++changes; });
  EXPECT_FALSE(Localization::SetLanguage("Hindi"));  // an old save may name it
  EXPECT_EQ(Localization::Language(), "Hindi");
  EXPECT_EQ(Localization::Get("Go"), "GO!");
  EXPECT_TRUE(Localization::SetLanguage("Turkish"));
  EXPECT_EQ(Localization::Get("Go"), "BAŞLA!");
  // Both calls count, also the one that returned false: the language name changed even though no
  // column matches it.
  EXPECT_EQ(changes, 2);
  EXPECT_GT(Localization::Version(), v0);
  // The listener writes to a local variable, so it must be gone before the test returns; the next
  // switch shows that it no longer runs.
  Localization::RemoveListener(id);
  Localization::SetLanguage("English");
  EXPECT_EQ(changes, 2);
}

TEST_F(LocalizationTest, AMissingFileKeepsTheBuiltInEnglish) {
  testing_support::TempDir dir;
  EXPECT_FALSE(Localization::Load(dir.File("nope.csv")));
  EXPECT_EQ(Localization::Get("Go"), "GO!");
  // The stream is a temporary, closed at the end of this statement, so the file is complete when
  // Load reads it.
  std::ofstream(dir.File("good.csv")) << "Key,English\nGo,Go go go\n";
  EXPECT_TRUE(Localization::Load(dir.File("good.csv")));
  EXPECT_EQ(Localization::Get("Go"), "Go go go");
}

}  // namespace
