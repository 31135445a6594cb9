// Shared pieces of the road and traffic tests: a bike that stands where the test puts it, hooks
// that record what the world reports, and a fixture with a fresh runtime and clean statics.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/GameStateManager.h"
#include "core/Globals.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Runtime.h"
#include "world/MainTrafficManager.h"
#include "world/TrafficManager.h"
#include "world/TrafficMover.h"
#include "world/WorldLinks.h"

namespace world_test {

class FakeBike : public engine::Component, public WorldBike {
 public:
  float x = 1.5f, z = 0.f, speedKmh = 150.f, maxSpeed = 100.f, halfWidth = 0.5f;  // maxSpeed: 250 km/h
  bool horning = false, crashed = false, opposite = false, inTunnel = false;
  int lane = 0;
  float GetPosX() const override { return x; }
  float GetPosZ() const override { return z; }
  float GetSpeedKmh() const override { return speedKmh; }
  float MaxSpeed() const override { return maxSpeed; }
  float HalfWidth() const override { return halfWidth; }
  bool IsHorning() const override { return horning; }
  bool IsCrashed() const override { return crashed; }
  bool IsOnOppositeLane() const override { return opposite; }
  int LaneId() const override { return lane; }
  void SetInTunnel(bool inside) override { inTunnel = inside; }
};

class RecordingHooks : public WorldHooks {
 public:
  std::vector<bool> closeCalls;  // isLeft of each
  int passSounds = 0;
  bool gameOverPanel = false;
  bool sunRight = true;
  std::vector<bool> reverb;
  void CloseCall(bool isLeft) override { closeCalls.push_back(isLeft); }
  void PlayTrafficPass() override { ++passSounds; }
  bool IsPanelGameOverActive() const override { return gameOverPanel; }
  bool IsSunOnRight() const override { return sunRight; }
  void SetReverbZoneActive(bool active) override { reverb.push_back(active); }
};

// A vehicle with the named lamps and shadows and nothing to draw.
inline engine::GameObject* BareVehicle(const TrafficModel& m, const TrafficPoolEntry&, engine::GameObject* parent,
                                       bool) {
  engine::GameObject* root = engine::CreateObject(m.name, parent);
  root->SetActive(false);
  root->tag = "TrafficVehicle";
  for (const auto& [name, pos] : m.lights) engine::CreateObject(name, root)->transform.localPosition = pos;
  engine::CreateObject("shadow", root)->transform.localPosition = {0.2f, 0.03f, 0.1f};
  engine::CreateObject("shadowHigh", root)->transform.localPosition = {0.2f, 0.03f, 0.1f};
  auto* mover = root->AddComponent<TrafficMover>();
  mover->hornType = m.hornType;
  mover->halfWidth = m.halfWidth;
  mover->frontLength = m.frontLength;
  return root;
}

inline TrafficModel Model(const char* name, HornType horn, float halfWidth, float frontLength) {
  TrafficModel m = BuiltInTrafficCatalog().models.front();
  m.name = name;
  m.hornType = horn;
  m.halfWidth = halfWidth;
  m.frontLength = frontLength;
  return m;
}

inline TrafficSegment Segment(std::vector<float> lanes, std::vector<float> opposite = {}) {
  TrafficSegment s;
  s.segmentName = "Test";
  s.lanes = std::move(lanes);
  s.laneWidth = 3.f;
  s.hasOppositeLanes = !opposite.empty();
  s.oppositeLanes = std::move(opposite);
  return s;
}

class WorldFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    GameStateManager::RestoreInitialValues();
    Globals::RestoreInitialValues();
    engine::Random::Global().Seed(12345);
    WorldHooks::Install(&hooks);
    engine::Log::ClearRecent();
    bikeObj = rt.CreateObject("bike");
    bikeObj->tag = "Motor";
    bike = bikeObj->AddComponent<FakeBike>();
  }
  void TearDown() override {
    WorldHooks::Install(nullptr);
    GameStateManager::RestoreInitialValues();
    Globals::RestoreInitialValues();
  }

  // One frame of exactly one physics step.
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) rt.Frame(engine::Time::kFixedDeltaTime);
  }

  // A traffic scene: catalogue with one pool entry per model, spawner on `segment`, bare vehicles.
  // Unless it keeps spawning, the spawner is switched off after its start so tests drive the
  // vehicles themselves. The warm-up is skipped unless asked for.
  TrafficManager* MakeTraffic(const std::vector<TrafficModel>& models, const TrafficSegment& segment,
                              bool keepSpawning = false, bool warmUp = false) {
    engine::GameObject* obj = rt.CreateObject("traffic");
    catalogue = obj->AddComponent<MainTrafficManager>();
    catalogue->models = models;
    for (const TrafficModel& m : models) catalogue->trafficPrefabs.push_back({m.name, glm::vec4(1.f)});
    catalogue->trafficPrefabsHighGfx = catalogue->trafficPrefabs;
    catalogue->vehicleFactory = BareVehicle;
    traffic = obj->AddComponent<TrafficManager>();
    traffic->activeTrafficSegment = segment;
    GameStateManager::trafficWarmedUp = !warmUp;
    Step();
    if (!keepSpawning) {
      traffic->SetEnabled(false);
      for (auto& v : traffic->trafficVehicles) v.trafficMover->Deactivate(true);  // its first attempt
    }
    return traffic;
  }

  TrafficMover* Vehicle(size_t i) { return traffic->trafficVehicles.at(i).trafficMover; }

  engine::Runtime rt;
  RecordingHooks hooks;
  engine::GameObject* bikeObj = nullptr;
  FakeBike* bike = nullptr;
  MainTrafficManager* catalogue = nullptr;
  TrafficManager* traffic = nullptr;
};

inline float Kmh(float kmh) { return kmh * 0.4f; }

}  // namespace world_test
