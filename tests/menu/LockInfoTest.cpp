/*
 * Checks the static lock table that gives each location and time of day an ownership flag and a
 * price. The flags are shared mutable statics, so the fixture restores the initial values both
 * before and after a test; without that, the flags set to true by the table test would leak into
 * later ones. The tests cover the one slot that has no flag, the eleven that do, and values cast
 * from outside the enumerations.
 */
#include <gtest/gtest.h>

#include "menu/LockInfo.h"

namespace {

class LockInfoTest : public ::testing::Test {
 protected:
  void SetUp() override { LockInfo::RestoreInitialValues(); }
  void TearDown() override { LockInfo::RestoreInitialValues(); }
};

TEST_F(LockInfoTest, HighwayAtNoonIsAlwaysOpenAndFree) {
  EXPECT_EQ(LockInfo::OwnedFlag(Location::Highway, TimeOfDay::Noon), nullptr);
  EXPECT_EQ(LockInfo::PriceField(Location::Highway, TimeOfDay::Noon), nullptr);
  EXPECT_TRUE(LockInfo::IsTimeOfDayOwned(Location::Highway, TimeOfDay::Noon));
  EXPECT_EQ(LockInfo::GetTimeOfDayPrice(Location::Highway, TimeOfDay::Noon), 0);
}

TEST_F(LockInfoTest, EveryOtherTimeOfDayHasItsOwnFlagAndPrice) {
  struct Case {
    Location location;
    TimeOfDay time;
    bool* flag;
    int price;
  };
  const Case cases[] = {
      {Location::Highway, TimeOfDay::Evening, &LockInfo::highwayEveningOwned, 3000},
      {Location::Highway, TimeOfDay::Night, &LockInfo::highwayNightOwned, 10000},
      {Location::Desert, TimeOfDay::Noon, &LockInfo::desertNoonOwned, 5000},
      {Location::Desert, TimeOfDay::Evening, &LockInfo::desertEveningOwned, 10000},
      {Location::Desert, TimeOfDay::Night, &LockInfo::desertNightOwned, 20000},
      {Location::City, TimeOfDay::Noon, &LockInfo::cityNoonOwned, 12000},
      {Location::City, TimeOfDay::Evening, &LockInfo::cityEveningOwned, 25000},
      {Location::City, TimeOfDay::Night, &LockInfo::cityNightOwned, 50000},
      {Location::Winter, TimeOfDay::Noon, &LockInfo::winterNoonOwned, 20000},
      {Location::Winter, TimeOfDay::Evening, &LockInfo::winterEveningOwned, 40000},
      {Location::Winter, TimeOfDay::Night, &LockInfo::winterNightOwned, 80000},
  };
  for (const Case& c : cases) {
    // Compares addresses, not values, so two slots that share or swap a flag fail here.
    EXPECT_EQ(LockInfo::OwnedFlag(c.location, c.time), c.flag);
    EXPECT_EQ(LockInfo::GetTimeOfDayPrice(c.location, c.time), c.price);
    // Flags set by earlier rows stay true, so a false here also shows that none of those writes
    // reached this slot.
    EXPECT_FALSE(LockInfo::IsTimeOfDayOwned(c.location, c.time));
    *c.flag = true;
    EXPECT_TRUE(LockInfo::IsTimeOfDayOwned(c.location, c.time));
  }
}

TEST_F(LockInfoTest, ValuesOutsideTheEnumerationsAreNeverOpen) {
  const auto badLocation = static_cast<Location>(7);
  const auto badTime = static_cast<TimeOfDay>(-1);
  EXPECT_EQ(LockInfo::OwnedFlag(badLocation, TimeOfDay::Noon), nullptr);
  // The flag is null here just as for Highway at noon, yet the answer is the opposite, so a null
  // flag alone does not mean open.
  EXPECT_FALSE(LockInfo::IsTimeOfDayOwned(badLocation, TimeOfDay::Noon));
  EXPECT_FALSE(LockInfo::IsTimeOfDayOwned(Location::Desert, badTime));
  EXPECT_EQ(LockInfo::GetTimeOfDayPrice(Location::City, badTime), 0);
}

}  // namespace
