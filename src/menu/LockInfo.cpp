/*
 * Maps a location and time of day to the static fields that hold its owned flag and price. SlotOf
 * does the lookup, and the four public queries go through it, so a new combination needs its
 * fields and one table entry. The pointers lead to the live fields, so a write through them
 * changes what later queries return.
 */
#include "menu/LockInfo.h"

namespace {

struct Slot {
  bool* owned;
  int* price;
};

// The enum values index the table directly, so their order must match the rows and columns:
// location 1 with time 2 gives the desert night pair, priced 20000. The range test must come
// before the indexing. The table is local, but the returned pointers stay valid because they point
// to static fields.
Slot SlotOf(Location location, TimeOfDay timeOfDay) {
  const int loc = static_cast<int>(location);
  const int time = static_cast<int>(timeOfDay);
  if (loc < 0 || loc > 3 || time < 0 || time > 2) return {nullptr, nullptr};
  // Rows: Highway, Desert, City, Winter; columns: Noon, Evening, Night.
  const Slot table[4][3] = {
      {{nullptr, nullptr},
       {&LockInfo::highwayEveningOwned, &LockInfo::highwayEveningPrice},
       {&LockInfo::highwayNightOwned, &LockInfo::highwayNightPrice}},
      {{&LockInfo::desertNoonOwned, &LockInfo::desertNoonPrice},
       {&LockInfo::desertEveningOwned, &LockInfo::desertEveningPrice},
       {&LockInfo::desertNightOwned, &LockInfo::desertNightPrice}},
      {{&LockInfo::cityNoonOwned, &LockInfo::cityNoonPrice},
       {&LockInfo::cityEveningOwned, &LockInfo::cityEveningPrice},
       {&LockInfo::cityNightOwned, &LockInfo::cityNightPrice}},
      {{&LockInfo::winterNoonOwned, &LockInfo::winterNoonPrice},
       {&LockInfo::winterEveningOwned, &LockInfo::winterEveningPrice},
       {&LockInfo::winterNightOwned, &LockInfo::winterNightPrice}},
  };
  return table[loc][time];
}

}  // namespace

bool* LockInfo::OwnedFlag(Location location, TimeOfDay timeOfDay) { return SlotOf(location, timeOfDay).owned; }

int* LockInfo::PriceField(Location location, TimeOfDay timeOfDay) { return SlotOf(location, timeOfDay).price; }

bool LockInfo::IsTimeOfDayOwned(Location location, TimeOfDay timeOfDay) {
  // Needed because this pair has no flag, and a null flag counts as not owned below.
  if (location == Location::Highway && timeOfDay == TimeOfDay::Noon) return true;
  const bool* owned = OwnedFlag(location, timeOfDay);
  return owned && *owned;
}

int LockInfo::GetTimeOfDayPrice(Location location, TimeOfDay timeOfDay) {
  const int* price = PriceField(location, timeOfDay);
  // Values out of range also give 0, so a price of 0 does not prove that the place is open.
  return price ? *price : 0;
}

void LockInfo::RestoreInitialValues() {
  // These values repeat the initialisers in the header; change both together.
  hornLevelRequirement = wheelieLevelRequirement = lookLevelRequirement = 0;
  levelUnlockTimeTrial = 3;
  levelUnlockRelax = 2;
  levelUnlockEndless = 5;
  tutModeOwned = false;
  highwayEveningOwned = highwayNightOwned = false;
  desertNoonOwned = desertEveningOwned = desertNightOwned = false;
  cityNoonOwned = cityEveningOwned = cityNightOwned = false;
  winterNoonOwned = winterEveningOwned = winterNightOwned = false;
  highwayEveningPrice = 3000;
  highwayNightPrice = 10000;
  desertNoonPrice = 5000;
  desertEveningPrice = 10000;
  desertNightPrice = 20000;
  cityNoonPrice = 12000;
  cityEveningPrice = 25000;
  cityNightPrice = 50000;
  winterNoonPrice = 20000;
  winterEveningPrice = 40000;
  winterNightPrice = 80000;
}
