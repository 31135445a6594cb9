// One bike of the catalogue: its fixed data (names, id, price, unlock level, base stats and the prices
// of upgrades, paint and decals) and the player's state for it (owned, upgrades bought, paint, decal).
#pragma once

#include <string>

struct MotorProperties {
  static constexpr int perUpgradeIncrement = 5;  // stat points per upgrade
  static constexpr int maxUpgrade = 330;         // stat value that fills a garage stat bar

  // Catalogue data.
  std::string nickName;
  int uniqueId = 0;  // stable: the save keys of the player state end with it
  std::string prefabName;      // in-run model "_Bikes/Ingame/" + prefabName
  std::string soundEventName;  // engine sound event
  std::string thumbnailName;
  int requiredLevel = 1;
  bool isGold = false;  // price in gold, else cash
  int price = 0;
  int lifeCount = 1;
  int baseUpgradePrice = 500;
  float powerBase = 50;
  int powerUpgradeMax = 3;
  float handlingBase = 50;
  int handlingUpgradeMax = 3;
  float brakingBase = 50;
  int brakingUpgradeMax = 3;
  int paintPrice = 500;
  int decalPrice = 100;

  // Player state (the catalogue values above are its defaults).
  bool isOwned = false;
  int powerUpgradeCur = 0;
  int handlingUpgradeCur = 0;
  int brakingUpgradeCur = 0;
  int colorIndexSelected = 0;
  int decalIndex = 0;

  float PowerValue() const { return powerBase + static_cast<float>(powerUpgradeCur * perUpgradeIncrement); }
  float HandlingValue() const { return handlingBase + static_cast<float>(handlingUpgradeCur * perUpgradeIncrement); }
  float BrakingValue() const { return brakingBase + static_cast<float>(brakingUpgradeCur * perUpgradeIncrement); }

  // Cash price of the next upgrade of a stat; -1 when every upgrade of it is bought.
  int GetPowerUpgradePrice() const;
  int GetHandlingUpgradePrice() const;
  int GetBrakingUpgradePrice() const;

  bool CanUpgradePower() const { return powerUpgradeCur < powerUpgradeMax; }
  bool CanUpgradeHandling() const { return handlingUpgradeCur < handlingUpgradeMax; }
  bool CanUpgradeBraking() const { return brakingUpgradeCur < brakingUpgradeMax; }

  // (base + cur × (base / 2)) / 2 in integer arithmetic: 250, 375, 500 for a base of 500.
  static int UpgradePrice(int baseUpgradePrice, int cur);
};
