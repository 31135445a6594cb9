// The bike catalogue: the shipped data, upgrade prices, id ↔ position lookups, broken data, and the
// player's saved upgrades reaching the ride values.
#include <filesystem>
#include <fstream>
#include <set>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "bike/BikeTestFixture.h"
#include "support/Support.h"

namespace {

// Loads bike catalogues into the static MotorManager and reads them back through its entries, its
// models and the recent log. SetUp resets the game statics, and TearDown loads the shipped
// catalogue again, because several tests leave a fallback or made-up catalogue behind. The tests
// that write files clear the log, load a file from a temporary folder, then check both the message
// and the bikes that remain. The last test follows an upgrade from the player state loader through
// to a built bike's top speed.
class CatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetGameStatics(); }
  void TearDown() override { MotorManager::LoadCatalogue(MotorManager::DefaultCatalogueFile()); }
};

TEST_F(CatalogueTest, ShippedCatalogueLoadsAndMeetsItsRules) {
  // Cleared first, so that the search below sees messages of this load rather than an earlier one.
  engine::Log::ClearRecent();
  ASSERT_TRUE(MotorManager::LoadCatalogue(MotorManager::DefaultCatalogueFile()));
  EXPECT_EQ(engine::Log::Recent().find("expected"), std::string::npos) << engine::Log::Recent();
  const auto& bikes = MotorManager::Entries();
  ASSERT_GE(bikes.size(), 25u);
  std::set<int> ids;
  std::set<std::string> names;
  float previousPower = 0;
  for (const MotorProperties& b : bikes) {
    EXPECT_TRUE(ids.insert(b.uniqueId).second) << b.uniqueId;
    EXPECT_TRUE(names.insert(b.nickName).second) << b.nickName;
    EXPECT_GE(b.powerBase, previousPower) << b.nickName;  // garage order rises in power
    previousPower = b.powerBase;
    const BikeModel& m = MotorManager::ModelFor(b.prefabName);
    // The ratio list has two entries ahead of the driving gears, so seven entries make five gears.
    EXPECT_GE(m.gearRatio.size(), 7u) << b.nickName << ": at least five driving gears";
    EXPECT_TRUE(engine::audio::EngineSound::IsKnownCharacter(b.soundEventName)) << b.soundEventName;
    // The bike with id 1 is owned from the start, so it may have no price.
    if (b.uniqueId != 1) {
      EXPECT_GT(b.price, 0) << b.nickName;
    }
  }
  const MotorProperties& first = MotorManager::GetEntry(0);
  EXPECT_EQ(first.uniqueId, 1);
  EXPECT_TRUE(first.isOwned);
  EXPECT_NEAR(first.PowerValue(), 20.f, 5.f);
  // A copy, so that raising its upgrades leaves the loaded catalogue as it was.
  MotorProperties top = bikes.back();
  top.powerUpgradeCur = top.powerUpgradeMax;
  EXPECT_NEAR(top.PowerValue(), 320.f, 10.f);
  int gold = 0;
  for (const auto& b : bikes) gold += b.isGold ? 1 : 0;
  EXPECT_GT(gold, 0);
}

TEST_F(CatalogueTest, UpgradePrices) {
  struct Case {
    int base;
    int prices[3];
  };
  // The three steps cost a half, three quarters and the whole of the base price. A base of 501
  // gives exactly 250.5, 375.75 and 501, and the prices come down to 250, 375 and 500.
  for (const Case c : {Case{500, {250, 375, 500}}, Case{501, {250, 375, 500}}, Case{1000, {500, 750, 1000}},
                       Case{700, {350, 525, 700}}}) {
    MotorProperties p;
    p.baseUpgradePrice = c.base;
    for (int cur = 0; cur < 3; ++cur) {
      p.powerUpgradeCur = p.handlingUpgradeCur = p.brakingUpgradeCur = cur;
      EXPECT_EQ(p.GetPowerUpgradePrice(), c.prices[cur]) << c.base << " after " << cur;
      EXPECT_EQ(p.GetHandlingUpgradePrice(), c.prices[cur]);
      EXPECT_EQ(p.GetBrakingUpgradePrice(), c.prices[cur]);
    }
    // Three upgrades are the limit: the price then is -1, which callers must not charge as an
    // amount.
    p.powerUpgradeCur = 3;
    EXPECT_FALSE(p.CanUpgradePower());
    EXPECT_EQ(p.GetPowerUpgradePrice(), -1);
  }
}

TEST_F(CatalogueTest, IdAndPositionLookups) {
  const int count = MotorManager::GetMotorCount();
  const int lastId = MotorManager::GetEntry(count - 1).uniqueId;
  struct Case {
    int index, id;
  };
  // A position outside the list is clamped to its nearest end: -1 gives the first bike, and count,
  // one past the end, gives the last.
  for (const Case c : {Case{-1, 1}, Case{0, 1}, Case{count, lastId}, Case{1000, lastId}}) {
    EXPECT_EQ(MotorManager::GetMotorIdBySelectionIndex(c.index), c.id) << c.index;
  }
  // An unknown id gives position 0, the same answer as for the first bike.
  EXPECT_EQ(MotorManager::GetSelectionIndexByMotorId(424242), 0);
  // The round trip holds because ids are unique; two bikes sharing an id could not both map back
  // to their own positions.
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(MotorManager::GetSelectionIndexByMotorId(MotorManager::GetMotorIdBySelectionIndex(i)), i);
  }
}

TEST_F(CatalogueTest, BrokenFilesFallBackToTheBuiltInCatalogue) {
  testing_support::TempDir dir;
  struct Case {
    const char* content;
    const char* logged;
  };
  for (const Case c : {Case{"{ not json", "not a JSON object"}, Case{R"({"bikes": []})", "at least 23"},
                       Case{R"({"bikes": [{"uniqueId": 2, "prefabName": "X"}]})", "at least 23"}}) {
    const std::string file = dir.File("catalogue.json");
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // load. Opening it also empties what the previous case wrote.
    std::ofstream(file) << c.content;
    // Two cases expect the same message, so one left from the case before would hide a missing
    // one.
    engine::Log::ClearRecent();
    EXPECT_FALSE(MotorManager::LoadCatalogue(file));
    EXPECT_NE(engine::Log::Recent().find(c.logged), std::string::npos) << engine::Log::Recent();
    // A false result still leaves a usable garage, with the first bike in place and owned.
    EXPECT_GE(MotorManager::GetMotorCount(), MotorManager::kMinimumBikeCount);
    EXPECT_EQ(MotorManager::GetEntry(0).uniqueId, 1);
    EXPECT_TRUE(MotorManager::GetEntry(0).isOwned);
  }
  EXPECT_FALSE(MotorManager::LoadCatalogue(dir.File("missing.json")));
  EXPECT_NE(engine::Log::Recent().find("cannot be read"), std::string::npos);
}

TEST_F(CatalogueTest, BadFieldsKeepTheirDefaultsAndNameTheirPlace) {
  testing_support::TempDir dir;
  nlohmann::json doc;
  // Twenty-three entries are exactly the minimum, so the one lost to the duplicate id has to be
  // made up after the loop.
  for (int i = 1; i <= 23; ++i) {
    nlohmann::json b = {{"uniqueId", i}, {"prefabName", "Bike" + std::to_string(i)}, {"powerBase", 20 + i}};
    if (i == 3) {
      b["powerBase"] = "fast";
      b["model"] = {{"drivingGearRatios", {5, 6, 4}}, {"halfWidth", -1}, {"family", "Tractor"}};
    }
    if (i == 4) b["uniqueId"] = 3;  // a duplicate id
    // The json value starts as null: the key turns it into an object, and the first push_back
    // turns "bikes" into an array.
    doc["bikes"].push_back(b);
  }
  // 24 entries are written and the duplicate is dropped, which leaves the 23 expected below.
  doc["bikes"].push_back({{"uniqueId", 99}, {"prefabName", "Bike99"}});
  const std::string file = dir.File("catalogue.json");
  std::ofstream(file) << doc.dump();
  engine::Log::ClearRecent();
  ASSERT_TRUE(MotorManager::LoadCatalogue(file));
  const std::string log = engine::Log::Recent();
  // Places in the log count from zero, so the bike made with i = 3 is bikes[2].
  EXPECT_NE(log.find("bikes[2].powerBase"), std::string::npos) << log;
  EXPECT_NE(log.find("bikes[2].model.drivingGearRatios"), std::string::npos) << log;
  EXPECT_NE(log.find("bikes[2].model.halfWidth"), std::string::npos) << log;
  EXPECT_NE(log.find("bikes[3]: uniqueId 3 is used twice"), std::string::npos) << log;
  EXPECT_EQ(MotorManager::GetMotorCount(), 23);
  const MotorProperties& third = MotorManager::GetEntry(2);
  // 50 is the default of the field; the number the loop first gave this bike was 20 + 3 = 23,
  // before the text replaced it.
  EXPECT_FLOAT_EQ(third.powerBase, 50.f);
  const BikeModel& m = MotorManager::ModelFor("Bike3");
  EXPECT_EQ(m.gearRatio, BikeModel{}.gearRatio);
  EXPECT_FLOAT_EQ(m.halfWidth, BikeModel{}.halfWidth);
  EXPECT_TRUE(MotorManager::GetEntry(0).isOwned);  // the first bike is always owned
}

TEST_F(CatalogueTest, SavedUpgradesAreLoadedBeforeTheRideValues) {
  // The save layer's loader runs before the bike turns its stats into ride values.
  MotorManager::playerStateLoader = [] { MotorManager::GetEntry(0).powerUpgradeCur = 3; };
  // The loader is already in place here, so whichever later call reloads the player state finds
  // it.
  MotorManager::MarkPlayerStateStale();
  engine::Runtime rt;
  const MotorProperties& first = MotorManager::GetEntry(0);
  MotorMover* mover = BuildPlayerBike(MotorManager::ModelFor(first.prefabName))->GetComponent<MotorMover>();
  rt.Frame(1.f / 60);
  EXPECT_EQ(first.powerUpgradeCur, 3);
  // Speed times 2.5 is km/h, and three upgrades add 15 power. A base of 20 would give 35 × 0.9 +
  // 84 = 115.5 km/h.
  EXPECT_NEAR(mover->GetMaxSpeed() * 2.5f, (first.powerBase + 15.f) * 0.9f + 84.f, 1e-3);
  // Taken out before TearDown loads the shipped catalogue, so that load does not meet this test's
  // loader.
  MotorManager::playerStateLoader = nullptr;
}

}  // namespace
