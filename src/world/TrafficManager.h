// The civilian traffic of a run: a pool of vehicles built once when the run starts (one per
// catalogue entry, all hidden), and a spawner that keeps a slowly cycling target number of them
// on the road, 250 m ahead of the bike in free lanes, the bike's way or oncoming. Vehicles ask it
// every physics step whether a lane is free and how far and fast the vehicle ahead is.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/TrafficSegment.h"
#include "platform/runtime/Runtime.h"

namespace engine {
class TriggerVolume;
}

class TrafficMover;
class WorldBike;

// One pooled vehicle.
struct TrafficVehicle {
  engine::GameObject* obj = nullptr;
  engine::Transform* trans = nullptr;
  engine::TriggerVolume* collider = nullptr;
  TrafficMover* trafficMover = nullptr;
};

struct FrontVehicleInfo {
  float dist = 999999.f;  // m from the asker's front to the rear of the vehicle ahead
  float spd = 999999.f;   // that vehicle's speed, run unit
  bool isInside = false;  // the asker's front is inside it
};

struct TrafficTargetBounds {
  int minimum = 5, maximum = 15;
};

class TrafficManager : public engine::SceneSingleton<TrafficManager> {
 public:
  TrafficManager();

  TrafficSegment activeTrafficSegment;
  std::vector<TrafficVehicle> trafficVehicles;  // the pool; a vehicle's index is its trafficIndex
  int activeTrafficVehicleCount = 0;
  int targetTrafficVehicleCount = 5;
  int minNumberOfTrafficVehicles = 5, maxNumberOfTrafficVehicles = 15;
  float targetTrafficCountChangeTime = 20.f;  // s between target changes
  float elapsedTargetTrafficCountChangeTime = 0.f;
  float trafficRespawnTime = 3.f;  // s between spawn attempts; shrinks during the run
  float elapsedRespawnTime = 0.f;
  bool forceRespawn = false;       // once set, a spawn is attempted every physics step
  float trafficRespawnDistance = 250.f;  // m ahead of the bike
  int randChangeLaneCount = 10;    // same-direction spawns until the next one that may change lanes
  int curChangeLaneNo = 0;
  WorldBike* motorMover = nullptr;
  engine::GameObject* poolRoot = nullptr;  // parent of the pooled vehicles (the scene root when null)

  // Selects the layout by name from the catalogue (or the built-ins); unknown names change nothing.
  void SetTrafficSegment(const std::string& name);
  const TrafficSegment& GetTrafficSegment() const { return activeTrafficSegment; }

  bool IsLaneAvailableOnPoint(int laneId, bool isOppositeLane, float pointZ) const;
  FrontVehicleInfo GetFrontVehicleDistanceAndSpeed(int tIndex, int laneId, int occupyingLaneId, float frontZ) const;
  TrafficMover* GetRandomInactiveCar() const;
  // One spawn attempt: a hidden vehicle into a free lane at the spawn distance, if below target.
  void TrySpawn();

  // The X positions vehicles drive on, the bike's way or oncoming, after the left-hand swap.
  const std::vector<float>& LanesFor(bool isOppositeLane) const;
  bool IsLeftHandTraffic() const;

  // Bounds of the target from the layout and the bike's top speed in km/h.
  static TrafficTargetBounds ComputeTargetBounds(const TrafficSegment& segment, float maxSpeedKmh);

  // Builds the pool from the catalogue now (Start does it; tests and tools may call it early).
  void BuildPool();

  void Start() override;
  void FixedUpdate() override;
  // "traffic" in the run report: the bounds, the active counts seen, spawns and passes.
  void WriteReport(nlohmann::json& report) const override;

  // --- figures of this run, for the report (the vehicles count their passes here)
  int spawnCount = 0, oncomingSpawnCount = 0;
  int closeCallsLeft = 0, closeCallsRight = 0;  // by the side the vehicle was on
  int oncomingCloseCalls = 0;                   // of those, vehicles coming the other way
  int oncomingPasses = 0;                       // oncoming vehicles that went by the running bike
  // Active vehicles seen once the road first held the minimum (−1 until then), and the counted
  // seconds after that with fewer than the minimum on the road (a passed vehicle's place waits
  // for the next spawn).
  int activeMinAfterFill = -1, activeMaxAfterFill = 0;
  float fillSeconds = -1.f;  // counted seconds until the road first held the minimum
  float secondsBelowMinimum = 0.f;
  float countedSeconds = 0.f;
  void CountCloseCall(bool isLeft, bool oncoming);

  static constexpr float kLaneClearance = 30.f;  // m beyond a vehicle's half length that blocks its lane
  static constexpr float kRespawnTimeStep = 0.2f;  // s taken off the spawn interval at each attempt
  static constexpr float kWarmUpAhead = 150.f;  // m ahead of the bike where the warm-up shows each model …
  static constexpr float kWarmUpDepth = -20.f;  // … and m below the road, hidden by it

 private:
  engine::Sequence WarmUp();
  void AddToPool(engine::GameObject* vehicle);
  void TrackActiveCount(float dt);

  bool poolBuilt_ = false;
  bool policeMode_ = false;
};
