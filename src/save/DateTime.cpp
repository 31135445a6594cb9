/*
 * Turns local wall-clock times into tick counts, calendar parts and a 64-bit save value, and back.
 * Calendar work goes through day numbers counted from 1970, which the two civil-date helpers
 * convert in both directions. The tick constructor clamps its input, so the calendar getters work
 * on a count from 0 to kMaxTicks. Zone offsets come from the platform's time-zone data; saving
 * looks the offset up by local time, and loading normally looks it up by UTC. Now() reads the
 * pinned value before the device clock.
 */
#include "save/DateTime.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace {

// 1970-01-01 as a day number counted from 0001-01-01.
constexpr int64_t kUnixEpochDay = DateTime::kUnixEpochTicks / DateTime::kTicksPerDay;
// The top two bits are flags and the lower 62 hold ticks; kMaxTicks is below 2^62, so a valid
// count never reaches the flags.
constexpr uint64_t kLocalMask = 0x8000'0000'0000'0000ull;
constexpr uint64_t kUtcMask = 0x4000'0000'0000'0000ull;
constexpr uint64_t kTicksMask = 0x3FFF'FFFF'FFFF'FFFFull;
constexpr int64_t kTicksCeiling = 0x4000'0000'0000'0000ll;  // where negative UTC ticks are stored

// While this is set, Now() and, through it, Today() stop following the device clock.
std::optional<DateTime> pinnedNow;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Years are counted from March so that the leap day falls at the end; January and February
  // belong to the year before. 1970-01-01 becomes year 1969, day-of-year 306, and the final result
  // is 0.
  y -= m <= 2 ? 1 : 0;
  // Division truncates towards zero, so negative years are shifted first to land in the correct
  // 400-year block.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

struct Civil {
  int year, month, day;
};

// The inverse of DaysFromCivil, with the same March-based year. For z = 0 it finds year 1969,
// day-of-year 306 and month index 10, which the last two lines turn into 1970-01-01.
Civil CivilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Takes out the leap days gathered so far in the 400-year block, so that dividing by 365 gives
  // the year within it.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = yoe + era * 400;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp + (mp < 10 ? 3 : -9);
  return {static_cast<int>(y + (m <= 2 ? 1 : 0)), static_cast<int>(m), static_cast<int>(d)};
}

Civil CivilOf(int64_t ticks) { return CivilFromDays(ticks / DateTime::kTicksPerDay - kUnixEpochDay); }

// Rounds down where plain division rounds towards zero: FloorDiv(-1, 12) is -1, not 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

}  // namespace

DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second) {
  // Months are carried into the year first: month 0 of 2023 becomes December 2022. Days and times
  // are then added as ticks from the first of that month, so April 31 becomes May 1.
  const int64_t months = static_cast<int64_t>(year) * 12 + (month - 1);
  const int64_t y = FloorDiv(months, 12);
  const int64_t m = months - y * 12 + 1;
  // The year is checked before days are added, so a year outside 1 to 9999 ends at a limit even if
  // the day part would bring it back.
  if (y < 1) return MinValue();
  if (y > 9999) return MaxValue();
  const int64_t dayNumber = DaysFromCivil(y, m, 1) + kUnixEpochDay;
  return DateTime(dayNumber * kTicksPerDay)
      .AddTicks(static_cast<int64_t>(day - 1) * kTicksPerDay + static_cast<int64_t>(hour) * kTicksPerHour +
                static_cast<int64_t>(minute) * kTicksPerMinute + static_cast<int64_t>(second) * kTicksPerSecond);
}

DateTime DateTime::Now() {
  if (pinnedNow) return *pinnedNow;
  using Ticks = std::chrono::duration<int64_t, std::ratio<1, kTicksPerSecond>>;
  const int64_t sinceEpoch =
      std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch()).count();
  const int64_t utc = kUnixEpochTicks + sinceEpoch;
  return DateTime(utc + UtcOffsetTicksAtUtc(utc));
}

DateTime DateTime::Today() { return Now().Date(); }

void DateTime::SetNowForTesting(std::optional<DateTime> now) { pinnedNow = now; }

int DateTime::Year() const { return CivilOf(ticks_).year; }
int DateTime::Month() const { return CivilOf(ticks_).month; }
int DateTime::Day() const { return CivilOf(ticks_).day; }

DateTime DateTime::AddTicks(int64_t ticks) const {
  // The limit is compared before adding, so the sum itself cannot overflow.
  if (ticks > 0 && ticks_ > kMaxTicks - ticks) return MaxValue();
  if (ticks < 0 && ticks_ < -ticks) return MinValue();
  return DateTime(ticks_ + ticks);
}

DateTime DateTime::AddSeconds(double seconds) const {
  if (std::isnan(seconds)) return *this;
  const double ticks = std::round(seconds * static_cast<double>(kTicksPerSecond));
  // Converting a double beyond the int64_t range is undefined, so large values are cut first.
  // Adding kMaxTicks reaches MaxValue from any start, so the cut loses nothing.
  if (ticks >= static_cast<double>(kMaxTicks)) return AddTicks(kMaxTicks);
  if (ticks <= -static_cast<double>(kMaxTicks)) return AddTicks(-kMaxTicks);
  return AddTicks(static_cast<int64_t>(ticks));
}

int64_t DateTime::UtcOffsetTicksAtUtc(int64_t utcTicks) {
  // Floors so that a fraction of a second before 1970 belongs to the earlier second: one tick
  // before the epoch gives -1.
  const int64_t seconds = FloorDiv(utcTicks - kUnixEpochTicks, kTicksPerSecond);
  const auto t = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (!localtime_r(&t, &local)) return 0;
  return static_cast<int64_t>(local.tm_gmtoff) * kTicksPerSecond;
}

// A local time maps to the instant whose offset brings it back. Around a change of offset there may
// be two such instants (the repeated hour when clocks go back) or none (the skipped hour when they go
// forward); both cases take the smaller offset, the zone's standard time.
int64_t DateTime::UtcOffsetTicksAtLocal(int64_t localTicks) {
  // Offsets a day either side reveal a nearby change; when they agree, no further test is needed.
  const int64_t before = UtcOffsetTicksAtUtc(localTicks - kTicksPerDay);
  const int64_t after = UtcOffsetTicksAtUtc(localTicks + kTicksPerDay);
  if (before == after) return before;
  // Each candidate is tested by turning the local time into an instant and asking for the offset
  // there. With clocks going from +2 h to +1 h at 01:00 UTC, local 02:30 fits both, and +1 h wins.
  const bool beforeFits = UtcOffsetTicksAtUtc(localTicks - before) == before;
  const bool afterFits = UtcOffsetTicksAtUtc(localTicks - after) == after;
  if (beforeFits != afterFits) return beforeFits ? before : after;
  return before < after ? before : after;
}

int64_t DateTime::ToBinary() const {
  int64_t utc = ticks_ - UtcOffsetTicksAtLocal(ticks_);
  // Just after the calendar's start, a zone ahead of UTC gives a negative instant. At +1 h,
  // MinValue is stored as 2^62 minus one hour, which keeps the flag bits clear.
  if (utc < 0) utc += kTicksCeiling;
  return static_cast<int64_t>(static_cast<uint64_t>(utc) | kLocalMask);
}

std::optional<DateTime> DateTime::FromBinary(int64_t data) {
  const auto bits = static_cast<uint64_t>(data);
  auto ticks = static_cast<int64_t>(bits & kTicksMask);
  if (bits & kLocalMask) {
    // Undoes the shift made by ToBinary; the last day below 2^62 lies far above kMaxTicks, so it
    // can't be confused with a real late date.
    if (ticks > kTicksCeiling - kTicksPerDay) ticks -= kTicksCeiling;
    // Outside the calendar, the offset of its first or last local time is used, matching the
    // lookup made when saving.
    const int64_t offset = ticks < 0            ? UtcOffsetTicksAtLocal(0)
                           : ticks > kMaxTicks ? UtcOffsetTicksAtLocal(kMaxTicks)
                                               : UtcOffsetTicksAtUtc(ticks);
    ticks += offset;
    // Small times wrap into the first day rather than fall before the calendar.
    if (ticks < 0) ticks += kTicksPerDay;
    if (ticks < 0 || ticks > kMaxTicks) return std::nullopt;
    return DateTime(ticks);
  }
  if (ticks > kMaxTicks) return std::nullopt;
  if (bits & kUtcMask) {
    const int64_t local = ticks + UtcOffsetTicksAtUtc(ticks);
    if (local < 0 || local > kMaxTicks) return std::nullopt;
    return DateTime(local);
  }
  return DateTime(ticks);  // no zone mark: taken as local wall-clock time
}
