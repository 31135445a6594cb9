#include <gtest/gtest.h>

#include <string>

#include "save/SaveKeys.h"
#include "save/StringEncryptor.h"

namespace {

bool IsStoreSafe(const std::string& text) {
  for (const char c : text) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

class ScrambleRoundTrip : public ::testing::TestWithParam<std::string> {};

TEST_P(ScrambleRoundTrip, BothKeysGiveTheTextBackThroughStoreSafeCharacters) {
  const std::string& text = GetParam();
  const std::string primary = StringEncryptor::EncryptStr(text);
  const std::string control = StringEncryptor::EncryptStrControl(text);
  EXPECT_TRUE(IsStoreSafe(primary)) << primary;
  EXPECT_TRUE(IsStoreSafe(control)) << control;
  EXPECT_EQ(StringEncryptor::DecryptStr(primary), text);
  EXPECT_EQ(StringEncryptor::DecryptStrControl(control), text);
  // Deterministic: a scrambled key must be found again.
  EXPECT_EQ(StringEncryptor::EncryptStr(text), primary);
  if (!text.empty()) {
    EXPECT_NE(primary, control);
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, ScrambleRoundTrip,
                         ::testing::Values(std::string(), "a", "bvbbfgt46c", "-2147483648", "3.4e+38", "True",
                                           "Größe, 速度, Скорость 🏍", std::string("nul\0inside", 10),
                                           std::string(1000, 'x'), "+/= \t\n\"'\\;"));

// Share of positions at which two scrambled texts of the same length differ.
double Differing(const std::string& a, const std::string& b) {
  size_t n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i] ? 1 : 0;
  return static_cast<double>(n) / static_cast<double>(a.size());
}

TEST(StringEncryptor, EveryScrambledCharacterDependsOnTheWholeText) {
  // Keys of one family differ only at the end ("hhbneewq40" + id); their scrambled forms must not
  // share a visible prefix, or the family would show in the store. Likewise for the first character.
  const std::string a = StringEncryptor::EncryptStr("hhbneewq401");
  const std::string b = StringEncryptor::EncryptStr("hhbneewq402");
  const std::string c = StringEncryptor::EncryptStr("Xhbneewq401");
  ASSERT_EQ(a.size(), b.size());
  ASSERT_EQ(a.size(), c.size());
  EXPECT_GT(Differing(a, b), 0.75) << a << " " << b;
  EXPECT_GT(Differing(a, c), 0.75) << a << " " << c;
}

TEST(StringEncryptor, TheOtherKeyDoesNotUnscramble) {
  const std::string scrambled = StringEncryptor::EncryptStr("totalCash 5000");
  EXPECT_NE(StringEncryptor::DecryptStrControl(scrambled), "totalCash 5000");
  EXPECT_NE(StringEncryptor::Decrypt(scrambled, "some other key"), "totalCash 5000");
  EXPECT_NE(save_keys::kPrimary, save_keys::kControl);
}

TEST(StringEncryptor, TextThatWasNotScrambledIsRecognised) {
  for (const char* bad : {"abc+", "ab/c", "abcd=", "a", "abcde", "ab c", "\xC3\xA9t"}) {
    EXPECT_FALSE(StringEncryptor::TryDecryptStr(bad).has_value()) << bad;
    EXPECT_EQ(StringEncryptor::DecryptStr(bad), "") << bad;
  }
  // Stray low bits in the last character cannot come from a real scramble either.
  EXPECT_FALSE(StringEncryptor::TryDecryptStr("AB").has_value());
  EXPECT_TRUE(StringEncryptor::TryDecryptStr("").has_value());
}

}  // namespace
