// A local wall-clock date and time with 100 ns resolution, counted in ticks from 0001-01-01 00:00,
// and its 64-bit save encoding: the instant in UTC as ticks with the top bit set to mark a local
// time (so a save read in another time zone shows the same instant in that zone's local time).
// Everything the game stores about days and deadlines (daily bonus, video award, first launch)
// uses this type; the clock can be pinned for tests.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>

class DateTime {
 public:
  static constexpr int64_t kTicksPerSecond = 10'000'000;
  static constexpr int64_t kTicksPerMinute = 60 * kTicksPerSecond;
  static constexpr int64_t kTicksPerHour = 60 * kTicksPerMinute;
  static constexpr int64_t kTicksPerDay = 24 * kTicksPerHour;
  static constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;  // 9999-12-31 23:59:59.9999999
  static constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;  // 1970-01-01 00:00

  constexpr DateTime() = default;  // 0001-01-01 00:00, the smallest date-time
  // Ticks outside 0 … kMaxTicks are clamped.
  constexpr explicit DateTime(int64_t ticks) : ticks_(ticks < 0 ? 0 : ticks > kMaxTicks ? kMaxTicks : ticks) {}
  // Month 1 … 12, day 1 … 31; out-of-range parts are carried over (month 13 is January next year).
  static DateTime FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

  static DateTime Now();    // the device clock, local time
  static DateTime Today();  // local midnight of Now()
  static constexpr DateTime MinValue() { return DateTime(); }
  static constexpr DateTime MaxValue() { return DateTime(kMaxTicks); }

  constexpr int64_t Ticks() const { return ticks_; }
  DateTime Date() const { return DateTime(ticks_ - ticks_ % kTicksPerDay); }  // midnight of the same day
  int64_t TimeOfDayTicks() const { return ticks_ % kTicksPerDay; }
  int Year() const;
  int Month() const;  // 1 … 12
  int Day() const;    // 1 … 31
  int Hour() const { return static_cast<int>(ticks_ % kTicksPerDay / kTicksPerHour); }
  int Minute() const { return static_cast<int>(ticks_ % kTicksPerHour / kTicksPerMinute); }
  int Second() const { return static_cast<int>(ticks_ % kTicksPerMinute / kTicksPerSecond); }
  int64_t DayNumber() const { return ticks_ / kTicksPerDay; }  // whole days since 0001-01-01

  // Results are clamped to MinValue … MaxValue.
  DateTime AddTicks(int64_t ticks) const;
  DateTime AddSeconds(double seconds) const;
  DateTime AddMinutes(double minutes) const { return AddSeconds(minutes * 60.0); }
  DateTime AddHours(double hours) const { return AddSeconds(hours * 3600.0); }
  DateTime AddDays(double days) const { return AddSeconds(days * 86400.0); }
  // Seconds from `earlier` to this one (negative when this one is earlier).
  double SecondsSince(DateTime earlier) const {
    return static_cast<double>(ticks_ - earlier.ticks_) / static_cast<double>(kTicksPerSecond);
  }

  constexpr auto operator<=>(const DateTime&) const = default;

  // Save encoding (see the file comment). FromBinary also reads UTC-marked and unmarked values;
  // it gives nothing for a value that is no valid date-time.
  int64_t ToBinary() const;
  static std::optional<DateTime> FromBinary(int64_t data);

  // Local time ↔ UTC for this device's time zone, in ticks.
  static int64_t UtcOffsetTicksAtUtc(int64_t utcTicks);
  static int64_t UtcOffsetTicksAtLocal(int64_t localTicks);

  // Pins Now() to a fixed value (tests); nullopt returns to the device clock.
  static void SetNowForTesting(std::optional<DateTime> now);

 private:
  int64_t ticks_ = 0;
};
