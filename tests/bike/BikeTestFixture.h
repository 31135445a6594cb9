// A bike on its own (no run driver, no HUD) on a one-way road, and a stand-in traffic vehicle.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "bike/BikePrefab.h"
#include "bike/MotorManager.h"
#include "bike/MotorMover.h"
#include "bike/TrafficContact.h"
#include "core/RunTestFixture.h"

// A vehicle the bike can touch: its place, size and speed are whatever the test sets.
class FakeVehicle : public engine::Component, public TrafficContact {
 public:
  float x = 1.5f, z = 0, front = 2.5f, half = 0.9f, speed = 0;  // speed in world units per second
  bool oncoming = false, hit = false, removed = false;
  float ContactX() const override { return x; }
  float ContactZ() const override { return z; }
  float ContactFrontLength() const override { return front; }
  float ContactHalfWidth() const override { return half; }
  float ContactSpeed() const override { return speed; }
  bool ContactIsOncoming() const override { return oncoming; }
  HornType ContactHornType() const override { return HornType::Truck; }
  void MarkHit() override { hit = true; }
  void Deactivate(bool) override { removed = true; }
};

class BikeTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.f / 60.f;

  void SetUp() override {
    ResetGameStatics();
    rt = std::make_unique<engine::Runtime>();
    GameStateManager::terrainLeftBorder = -0.2f;
    GameStateManager::terrainRightBorder = 9.2f;
    Build(MotorManager::ModelFor(MotorManager::GetEntry(0).prefabName));
  }
  void TearDown() override {
    bike = nullptr;
    rt.reset();
  }

  void Build(const BikeModel& model, float power = 100, float handlingValue = 50, float brakingValue = 50) {
    if (bike) engine::Destroy(&bike->Object());
    bike = BuildPlayerBike(model)->GetComponent<MotorMover>();
    bike->ComputeRideValues(power, handlingValue, brakingValue);
    bike->PlaceAt({GameManager::kStartX, 0.f, 100.f});
  }

  void Steps(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) bike->Step(dt);
  }
  void Frames(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) rt->Frame(dt);
  }
  FakeVehicle* Vehicle() { return engine::CreateObject("Car")->AddComponent<FakeVehicle>(); }
  static float Kmh(float kmh) { return kmh * 0.4f; }

  std::unique_ptr<engine::Runtime> rt;
  MotorMover* bike = nullptr;
};
