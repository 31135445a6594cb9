/*
 * Checks how single values are turned into text, stored and read back. An item is kept as two
 * entries, a primary and a control, each under its own derived key and with its own scrambling; a
 * load gives the caller's default when the two do not agree or the text does not parse. The tests
 * save through SaveHelper, then use the fixture to read the unscrambled text, to damage the raw
 * entries or to reopen the file with or without a flush.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "save/SaveHelper.h"
#include "save/StringEncryptor.h"
#include "SaveFixture.h"

namespace {

using SaveHelperTest = SaveStoreTest;

TEST_F(SaveHelperTest, IntsRoundTripAsDecimalText) {
  struct Case {
    int32_t value;
    const char* text;
  };
  for (const Case c : {Case{0, "0"}, Case{-1, "-1"}, Case{20000, "20000"},
                       Case{std::numeric_limits<int32_t>::min(), "-2147483648"},
                       Case{std::numeric_limits<int32_t>::max(), "2147483647"}}) {
    SaveHelper::SaveInt("intKey", c.value);
    EXPECT_EQ(PlainText("intKey"), c.text);
    // The default 77 is none of the saved values, so a load that fell back to it would show.
    EXPECT_EQ(SaveHelper::LoadInt("intKey", 77), c.value);
  }
}

TEST_F(SaveHelperTest, FloatsRoundTripWithSevenSignificantDigits) {
  struct Case {
    float value;
    const char* text;
  };
  // The cases sit at the edges of the format: 1e-07 needs an exponent, 3.4e+38 is just below the
  // largest float, and 1234567 uses exactly seven digits and still appears without an exponent.
  for (const Case c : {Case{0.1f, "0.1"}, Case{1e-7f, "1e-07"}, Case{3.4e38f, "3.4e+38"}, Case{-2.5f, "-2.5"},
                       Case{0.7f, "0.7"}, Case{0.f, "0"}, Case{1234567.f, "1234567"}}) {
    SaveHelper::SaveFloat("floatKey", c.value);
    EXPECT_EQ(PlainText("floatKey"), c.text);
    EXPECT_EQ(SaveHelper::LoadFloat("floatKey", 9.f), c.value) << c.text;
  }
  // Beyond seven digits the value comes back rounded, not garbled.
  SaveHelper::SaveFloat("floatKey", 123456789.f);
  // The float nearest 123456789 is 123456792; cut to seven digits it becomes 1.234568e+08, which
  // reads as 123456800.
  EXPECT_FLOAT_EQ(SaveHelper::LoadFloat("floatKey", 0.f), 123456800.f);
}

TEST_F(SaveHelperTest, FloatTextIgnoresTheCLocale) {
  // Copied into a string because the next setlocale call may overwrite the text that the returned
  // pointer refers to.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "fr_FR.UTF-8")) {
    GTEST_SKIP() << "no locale with a decimal comma installed";
  }
  SaveHelper::SaveFloat("floatKey", 0.5f);
  const std::string text = PlainText("floatKey");
  const float loaded = SaveHelper::LoadFloat("floatKey", 0.f);
  // Saving, unscrambling and loading have all run under the comma locale by now. It is put back
  // before the checks so that later tests do not inherit it.
  std::setlocale(LC_ALL, before.c_str());
  EXPECT_EQ(text, "0.5");
  EXPECT_EQ(loaded, 0.5f);
}

TEST_F(SaveHelperTest, NonFiniteFloatsReadAsTheDefault) {
  SaveHelper::SaveFloat("floatKey", std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(SaveHelper::LoadFloat("floatKey", 0.7f), 0.7f);
  // Loads parse the stored text whatever function saved it, so SaveString can plant text that
  // SaveFloat would not write for an ordinary number.
  SaveHelper::SaveString("floatKey", "inf");
  EXPECT_EQ(SaveHelper::LoadFloat("floatKey", 0.7f), 0.7f);
  SaveHelper::SaveString("floatKey", "1e39");  // beyond float
  EXPECT_EQ(SaveHelper::LoadFloat("floatKey", 0.7f), 0.7f);
}

TEST_F(SaveHelperTest, BoolsAreWrittenCapitalisedAndReadInAnyCase) {
  SaveHelper::SaveBool("boolKey", true);
  EXPECT_EQ(PlainText("boolKey"), "True");
  SaveHelper::SaveBool("boolKey", false);
  EXPECT_EQ(PlainText("boolKey"), "False");
  struct Case {
    const char* text;
    std::optional<bool> parsed;  // nothing: not a bool, the default applies
  };
  for (const Case c : {Case{"true", true}, Case{"TRUE", true}, Case{"tRuE", true}, Case{"False", false},
                       Case{"FALSE", false}, Case{"yes", {}}, Case{"1", {}}, Case{"", {}}}) {
    SaveHelper::SaveString("boolKey", c.text);
    if (c.parsed) {
      // The default is the opposite of the expected value, so a correct result cannot come from
      // the fallback.
      EXPECT_EQ(SaveHelper::LoadBool("boolKey", !*c.parsed), *c.parsed) << c.text;
    } else {
      // Both defaults are tried: with one alone, a text wrongly parsed as that same value would
      // pass unnoticed.
      EXPECT_TRUE(SaveHelper::LoadBool("boolKey", true)) << '"' << c.text << '"';
      EXPECT_FALSE(SaveHelper::LoadBool("boolKey", false)) << '"' << c.text << '"';
    }
  }
}

TEST_F(SaveHelperTest, StringsKeepEveryByte) {
  // The empty string counts as a saved value: it loads as empty and not as the default.
  for (const std::string& text : {std::string(), std::string("KorvoMember"), std::string("Jörg 速い ライダー 🏍"),
                                 std::string("comma, \"quote\"\nnewline")}) {
    SaveHelper::SaveString("stringKey", text);
    EXPECT_EQ(SaveHelper::LoadString("stringKey", "default"), text);
  }
  EXPECT_EQ(SaveHelper::LoadString("neverSaved", "default"), "default");
}

TEST_F(SaveHelperTest, DateTimesRoundTripAsMarkedTicks) {
  // The extra 1234567 ticks are about 0.12 seconds, so a format that kept whole seconds would fail
  // here.
  const DateTime local = DateTime::FromParts(2025, 3, 10, 14, 25, 7).AddTicks(1234567);
  SaveHelper::SaveDateTime("timeKey", local);
  EXPECT_EQ(PlainText("timeKey"), SaveHelper::FormatInt(local.ToBinary()));
  EXPECT_EQ(SaveHelper::LoadDateTime("timeKey", DateTime()), local);
}

TEST_F(SaveHelperTest, ADateTimeThatIsNotAnIntegerReadsAsAbsent) {
  const DateTime fallback = DateTime::FromParts(2025, 1, 1, 3);
  // A number followed by other characters is refused as a whole, so "12.5" does not load as 12.
  // The last text has twenty digits, more than a 64-bit integer can hold.
  for (const char* text : {"tomorrow", "12.5", "", "99999999999999999999"}) {
    SaveHelper::SaveString("timeKey", text);
    EXPECT_EQ(SaveHelper::LoadDateTime("timeKey", fallback), fallback) << text;
  }
}

TEST_F(SaveHelperTest, ColoursDropAlphaAndVectorsKeepAllThree) {
  SaveHelper::SaveColor("paint", {0.25f, 0.5f, 0.75f, 0.2f});
  // The loaded alpha is 1, neither the saved 0.2 nor the default's 0.5.
  const glm::vec4 color = SaveHelper::LoadColor("paint", {1, 1, 1, 0.5f});
  EXPECT_EQ(color, glm::vec4(0.25f, 0.5f, 0.75f, 1.f));
  EXPECT_TRUE(SaveHelper::HasKey("paintr") && SaveHelper::HasKey("paintg") && SaveHelper::HasKey("paintb"));

  SaveHelper::SaveVec3("spot", {-1.5f, 0.1f, 1e-7f});
  EXPECT_EQ(SaveHelper::LoadVec3("spot", {}), glm::vec3(-1.5f, 0.1f, 1e-7f));
  EXPECT_TRUE(SaveHelper::HasKey("spot0") && SaveHelper::HasKey("spot1") && SaveHelper::HasKey("spot2"));

  // A missing component takes the default's.
  Store().DeleteKey(SaveHelper::PrimaryKey("spot1"));
  EXPECT_EQ(SaveHelper::LoadVec3("spot", {7, 8, 9}), glm::vec3(-1.5f, 8.f, 1e-7f));
}

// Every way an item can be damaged reads as the caller's default and leaves the store as it was.
TEST_F(SaveHelperTest, ADamagedItemReadsAsTheDefault) {
  struct Case {
    const char* what;
    void (*damage)(engine::PrefStore&);
  };
  // The first case scrambles its new value correctly and fails because the control still stands
  // for 5000. In the last case both entries are present, but each holds text in the other's
  // scrambling.
  const Case cases[] = {
      {"primary edited", [](engine::PrefStore& s) { s.SetString(SaveHelper::PrimaryKey("cash"), StringEncryptor::EncryptStr("999999")); }},
      {"control edited", [](engine::PrefStore& s) { s.SetString(SaveHelper::ControlKey("cash"), StringEncryptor::EncryptStrControl("1")); }},
      {"control deleted", [](engine::PrefStore& s) { s.DeleteKey(SaveHelper::ControlKey("cash")); }},
      {"primary deleted", [](engine::PrefStore& s) { s.DeleteKey(SaveHelper::PrimaryKey("cash")); }},
      {"primary not scrambled", [](engine::PrefStore& s) { s.SetString(SaveHelper::PrimaryKey("cash"), "999999"); }},
      {"both swapped", [](engine::PrefStore& s) {
         const std::string p = s.GetString(SaveHelper::PrimaryKey("cash"));
         s.SetString(SaveHelper::PrimaryKey("cash"), s.GetString(SaveHelper::ControlKey("cash")));
         s.SetString(SaveHelper::ControlKey("cash"), p);
       }},
  };
  for (const Case& c : cases) {
    // Saving writes both entries again, so each case starts from an intact item whatever the
    // previous one did.
    SaveHelper::SaveInt("cash", 5000);
    ASSERT_EQ(SaveHelper::LoadInt("cash", 0), 5000);
    c.damage(Store());
    // Counted after the damage, because two of the cases remove an entry themselves.
    const size_t keys = Store().KeyCount();
    EXPECT_FALSE(SaveHelper::HasKey("cash")) << c.what;
    EXPECT_EQ(SaveHelper::LoadInt("cash", 0), 0) << c.what;
    EXPECT_EQ(Store().KeyCount(), keys) << c.what;  // nothing rewritten
  }
}

TEST_F(SaveHelperTest, ValuesSurviveARelaunchOnlyAfterWriteToDisc) {
  SaveHelper::SaveInt("kept", 12);
  Reopen();
  // This value is in the open store but not yet on disc, so closing without a flush loses it,
  // while "kept" was flushed by Reopen.
  SaveHelper::SaveInt("lost", 34);
  ReopenWithoutFlush();
  EXPECT_EQ(SaveHelper::LoadInt("kept", 0), 12);
  EXPECT_EQ(SaveHelper::LoadInt("lost", 0), 0);

  SaveHelper::DeleteAllKeys();
  Reopen();
  EXPECT_FALSE(SaveHelper::HasKey("kept"));
}

TEST_F(SaveHelperTest, StoredKeysAndValuesDoNotShowThePlainText) {
  SaveHelper::SaveString("namePlayer", "KorvoMember");
  EXPECT_FALSE(Store().HasKey("namePlayer"));
  EXPECT_EQ(PrimaryValue("namePlayer").find("Korvo"), std::string::npos);
  EXPECT_NE(PrimaryValue("namePlayer"), ControlValue("namePlayer"));
  // One item takes two entries, the primary and the control.
  EXPECT_EQ(Store().KeyCount(), 2u);
}

}  // namespace
