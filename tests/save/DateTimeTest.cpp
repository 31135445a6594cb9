/*
 * Checks the conversion between calendar dates, tick counts and the 64-bit value that a save
 * stores for a moment. Plain calendar arithmetic is tested in whatever zone the machine has, while
 * tests of the stored form run in InTimeZone, which fixes the offset so that local and UTC ticks
 * differ by a known hour or two. The pinned clock is shared by the whole process, so the test that
 * sets it also clears it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "save/DateTime.h"

namespace {

constexpr int64_t kTicks2000 = 630'822'816'000'000'000;  // 2000-01-01 00:00, as .NET counts it
// The top bit, expected on a stored local time; the ticks beneath it are in UTC.
constexpr uint64_t kLocalMark = 0x8000'0000'0000'0000ull;

int64_t LocalBinary(int64_t utcTicks) { return static_cast<int64_t>(static_cast<uint64_t>(utcTicks) | kLocalMark); }

// Pins the process time zone for one test: Central European time, +1 h in winter, +2 h in summer.
class InTimeZone : public ::testing::Test {
 protected:
  void SetUp() override {
    // The text is copied because the pointer from getenv may go stale once setenv runs. An empty
    // saved_ means TZ was unset and has to be removed again afterwards.
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
  }
  void TearDown() override {
    if (saved_) setenv("TZ", saved_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

TEST(DateTime, CountsTicksLikeTheSaveFormatExpects) {
  EXPECT_EQ(DateTime::FromParts(1970, 1, 1).Ticks(), DateTime::kUnixEpochTicks);
  EXPECT_EQ(DateTime::FromParts(2000, 1, 1).Ticks(), kTicks2000);
  const DateTime leap = DateTime::FromParts(2024, 2, 29, 23, 59, 58);
  EXPECT_EQ(leap.Year(), 2024);
  EXPECT_EQ(leap.Month(), 2);
  EXPECT_EQ(leap.Day(), 29);
  EXPECT_EQ(leap.Hour(), 23);
  EXPECT_EQ(leap.Minute(), 59);
  EXPECT_EQ(leap.Second(), 58);
  EXPECT_EQ(leap.AddSeconds(2).Day(), 1);                             // into March
  EXPECT_EQ(DateTime::FromParts(2023, 13, 1), DateTime::FromParts(2024, 1, 1));  // months carry over
  EXPECT_EQ(leap.Date().AddHours(3), DateTime::FromParts(2024, 2, 29, 3));
  EXPECT_EQ(DateTime::MinValue().AddDays(-1), DateTime::MinValue());  // clamped, not wrapped
}

TEST_F(InTimeZone, LocalTimesAreStoredAsMarkedUtcTicks) {
  struct Case {
    DateTime local;
    int64_t utcTicks;
  };
  // Midnight on 1 January 2000 is 23:00 UTC the day before, hence one hour of ticks less. On 30
  // March 2025 the clocks go from 02:00 to 03:00 at 01:00 UTC, so 01:59 is still one hour ahead
  // and 03:00 already two.
  const Case cases[] = {
      {DateTime::FromParts(2000, 1, 1), kTicks2000 - DateTime::kTicksPerHour},                       // CET
      {DateTime::FromParts(2000, 7, 1, 12), DateTime::FromParts(2000, 7, 1, 10).Ticks()},           // CEST
      {DateTime::FromParts(2025, 3, 30, 1, 59), DateTime::FromParts(2025, 3, 30, 0, 59).Ticks()},    // before the jump
      {DateTime::FromParts(2025, 3, 30, 3, 0), DateTime::FromParts(2025, 3, 30, 1, 0).Ticks()},      // after it
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.local.ToBinary(), LocalBinary(c.utcTicks)) << c.local.Ticks();
    EXPECT_LT(c.local.ToBinary(), 0);  // the mark is the sign bit of the stored integer
    EXPECT_EQ(DateTime::FromBinary(c.local.ToBinary()), c.local);
  }
}

TEST_F(InTimeZone, EncodingRoundTripsAcrossTheCalendar) {
  // In this zone the earliest date lies an hour before tick 0 in UTC, yet it must come back
  // unchanged. 04:14:08 on 19 January 2038 is 03:14:08 UTC, one second past a signed 32-bit
  // time_t.
  for (const DateTime t : {DateTime::MinValue(), DateTime::FromParts(1, 1, 1, 5), DateTime::FromParts(1969, 12, 31, 23),
                           DateTime::FromParts(2038, 1, 19, 4, 14, 8), DateTime::FromParts(9999, 12, 30),
                           DateTime::Now()}) {
    EXPECT_EQ(DateTime::FromBinary(t.ToBinary()), t) << t.Ticks();
  }
}

TEST_F(InTimeZone, UtcAndUnmarkedValuesAreReadAsWell) {
  const int64_t utcMarked = static_cast<int64_t>(0x4000'0000'0000'0000ull | static_cast<uint64_t>(kTicks2000));
  EXPECT_EQ(DateTime::FromBinary(utcMarked), DateTime::FromParts(2000, 1, 1, 1));  // shown in local time
  EXPECT_EQ(DateTime::FromBinary(kTicks2000), DateTime::FromParts(2000, 1, 1));   // no mark: as written
  // One tick past the maximum is refused, with or without a mark.
  EXPECT_FALSE(DateTime::FromBinary(DateTime::kMaxTicks + 1).has_value());
  EXPECT_FALSE(DateTime::FromBinary(0x4000'0000'0000'0000ll | (DateTime::kMaxTicks + 1)).has_value());
}

TEST(DateTime, NowCanBePinned) {
  const DateTime pinned = DateTime::FromParts(2025, 6, 1, 14, 30);
  DateTime::SetNowForTesting(pinned);
  EXPECT_EQ(DateTime::Now(), pinned);
  EXPECT_EQ(DateTime::Today(), DateTime::FromParts(2025, 6, 1));
  DateTime::SetNowForTesting(std::nullopt);
  EXPECT_NE(DateTime::Now(), pinned);
}

}  // namespace
