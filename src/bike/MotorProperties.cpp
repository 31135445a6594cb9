/*
 * Prices the next power, handling or braking upgrade from one shared base price and that stat's
 * own count.
 */
#include "bike/MotorProperties.h"

int MotorProperties::UpgradePrice(int baseUpgradePrice, int cur) {
  // Both halvings truncate: base 501 with cur 1 gives (501 + 250) / 2 = 375.
  return (baseUpgradePrice + cur * (baseUpgradePrice / 2)) / 2;
}

int MotorProperties::GetPowerUpgradePrice() const {
  return CanUpgradePower() ? UpgradePrice(baseUpgradePrice, powerUpgradeCur) : -1;
}

int MotorProperties::GetHandlingUpgradePrice() const {
  return CanUpgradeHandling() ? UpgradePrice(baseUpgradePrice, handlingUpgradeCur) : -1;
}

int MotorProperties::GetBrakingUpgradePrice() const {
  return CanUpgradeBraking() ? UpgradePrice(baseUpgradePrice, brakingUpgradeCur) : -1;
}
