/*
 * Keeps a pool of civilian vehicles and feeds them onto the road ahead of the bike. Start finds
 * the bike, settles the lane layout, derives the count bounds from both, builds the pool and, if
 * still needed, starts a warm-up that holds FixedUpdate back until it ends. After that each
 * physics step advances the target count's timer and may attempt a spawn, which picks an idle
 * vehicle, a direction and a free lane. The lane queries read the same pool by lane index and Z,
 * and the counters end up in WriteReport.
 */
#include "world/TrafficManager.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/GameStateManager.h"
#include "core/Globals.h"
#include "platform/physics/TriggerVolume.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Time.h"
#include "world/MainTrafficManager.h"
#include "world/TrafficMover.h"
#include "world/WorldLinks.h"

using engine::GameObject;
using engine::Log;

TrafficManager::TrafficManager() { executionOrder = 30; }

// Looks in the scene's catalogue first, then among the built-in layouts; an unknown name changes
// nothing. The layout is copied, and the count bounds are not recomputed here: Start does that
// once.
void TrafficManager::SetTrafficSegment(const std::string& name) {
  if (const MainTrafficManager* catalogue = MainTrafficManager::Instance()) {
    for (const TrafficSegment& s : catalogue->trafficSegmentTypes) {
      if (s.segmentName == name) {
        activeTrafficSegment = s;
        return;
      }
    }
  }
  if (const TrafficSegment* builtIn = TrafficSegment::FindBuiltIn(name)) {
    Log::Warn("TrafficManager: the catalogue has no lane layout '{}'; using the built-in one", name);
    activeTrafficSegment = *builtIn;
    return;
  }
  Log::Warn("TrafficManager: no lane layout named '{}'; the layout stays '{}'", name,
            activeTrafficSegment.segmentName);
}

bool TrafficManager::IsLeftHandTraffic() const {
  return Globals::driveOnLeft && activeTrafficSegment.hasOppositeLanes;
}

// When driving on the left on a two-way road the two lists trade places, so the bike's own
// direction uses oppositeLanes. One-way roads never swap, as their opposite list may be empty. The
// reference leads into activeTrafficSegment, so its contents change with the layout.
const std::vector<float>& TrafficManager::LanesFor(bool isOppositeLane) const {
  const bool useOpposite = IsLeftHandTraffic() ? !isOppositeLane : isOppositeLane;
  return useOpposite ? activeTrafficSegment.oppositeLanes : activeTrafficSegment.lanes;
}

// Two lanes each way give 4 to 12; a 180 km/h bike adds 2, making 6 to 14. Two lanes one way give
// 5 to 6 before the adjustment. Speeds from 250 to 299 change nothing.
TrafficTargetBounds TrafficManager::ComputeTargetBounds(const TrafficSegment& segment, float maxSpeedKmh) {
  const int lanes = static_cast<int>(segment.lanes.size());
  const int opposite = static_cast<int>(segment.oppositeLanes.size());
  TrafficTargetBounds b;
  if (segment.hasOppositeLanes) {
    b.maximum = 3 * (lanes + opposite);
    b.minimum = lanes + opposite;
  } else {
    b.maximum = 3 * lanes;
    b.minimum = lanes + 3;
  }
  // Slow bikes meet more traffic, the fastest a little less.
  int adjust = 0;
  if (maxSpeedKmh < 150.f) {
    adjust = 3;
  } else if (maxSpeedKmh < 200.f) {
    adjust = 2;
  } else if (maxSpeedKmh < 250.f) {
    adjust = 1;
  } else if (maxSpeedKmh > 299.f) {
    adjust = -1;
  }
  // One lane one way starts with minimum 4 and maximum 3; at 250 km/h the last step lifts the
  // maximum to 4.
  b.minimum = std::max(0, b.minimum + adjust);
  b.maximum = std::max(b.minimum, b.maximum + adjust);  // a single-lane road must not invert them
  return b;
}

// A vehicle without a TrafficMover must stay out, because the loops over the pool dereference
// trafficMover unchecked.
void TrafficManager::AddToPool(GameObject* vehicle) {
  auto* mover = vehicle ? vehicle->GetComponent<TrafficMover>() : nullptr;
  if (!mover) {
    Log::Error("TrafficManager: a vehicle model has no TrafficMover; it is left out of the pool");
    return;
  }
  vehicle->SetActive(true);  // wakes the behaviour: it finds its lights and hides them
  TrafficVehicle v;
  v.obj = vehicle;
  v.trans = &vehicle->transform;
  v.collider = vehicle->GetComponent<engine::TriggerVolume>();
  v.trafficMover = mover;
  // Equals the vehicle's position in trafficVehicles, so it must be taken before push_back.
  // GetFrontVehicleDistanceAndSpeed uses it to skip the asking vehicle.
  mover->trafficIndex = static_cast<int>(trafficVehicles.size());
  mover->laneId = 0;
  mover->occupyingLaneId = -1;
  mover->isOnOppositeLane = false;
  mover->spawner = this;
  mover->SetMotor(motorMover);
  mover->Deactivate(false);
  trafficVehicles.push_back(v);
}

void TrafficManager::BuildPool() {
  if (poolBuilt_) return;
  // Set before the catalogue check, so a failed build is not tried again either.
  poolBuilt_ = true;
  const MainTrafficManager* catalogue = MainTrafficManager::Instance();
  if (!catalogue) {
    Log::Error("TrafficManager: the scene has no traffic catalogue; the road stays empty");
    return;
  }
  // Quality is read once here; a later change leaves the pool as it is.
  const bool high = Globals::graphicsQuality == GraphicsQuality::High;
  const std::vector<TrafficPoolEntry>& list = high ? catalogue->trafficPrefabsHighGfx : catalogue->trafficPrefabs;
  trafficVehicles.reserve(list.size());
  GameObject* parent = poolRoot ? poolRoot : gameObject();
  for (const TrafficPoolEntry& entry : list) AddToPool(catalogue->CreateVehicle(entry, parent, high));
  if (trafficVehicles.empty()) Log::Error("TrafficManager: no traffic vehicle could be built");
}

void TrafficManager::Start() {
  motorMover = FindWorldBike();
  if (GameStateManager::gameMode == GameMode::Relax) {
    // Leaves before layout, bounds and pool are set up; the flag makes FixedUpdate and WriteReport
    // return at once.
    policeMode_ = true;  // the police chase has no civilian traffic
    return;
  }
  randChangeLaneCount = engine::Random::Global().Range(8, 15);

  // The bike rides the run driver's layout; the traffic must use the same one.
  if (const TrafficSegment* driver = RunDriverTrafficSegment();
      driver && driver->IsValid() && driver->segmentName != activeTrafficSegment.segmentName) {
    Log::Warn("TrafficManager: following the run driver's lane layout '{}' instead of '{}'", driver->segmentName,
              activeTrafficSegment.segmentName);
    activeTrafficSegment = *driver;
  }
  // Falls back when the layout is still unusable after the run driver's was considered. The name
  // is put together from location and mode, for example City_TwoWay.
  if (!activeTrafficSegment.IsValid()) {
    const bool twoWay = GameStateManager::difficultyMode == DifficultyMode::TwoWay;
    const bool city = GameStateManager::location == Location::City;
    const std::string name = std::string(city ? "City_" : "Generic_") + (twoWay ? "TwoWay" : "OneWay");
    Log::Warn("TrafficManager: no usable lane layout was chosen; using '{}'", name);
    SetTrafficSegment(name);
  }

  // Without a bike 200 km/h stands in, which falls in the band that adds 1 to both bounds.
  const float topKmh = motorMover ? motorMover->MaxSpeed() * GameStateManager::msToKmhFactor : 200.f;
  const TrafficTargetBounds bounds = ComputeTargetBounds(activeTrafficSegment, topKmh);
  minNumberOfTrafficVehicles = bounds.minimum;
  maxNumberOfTrafficVehicles = bounds.maximum;
  targetTrafficVehicleCount = minNumberOfTrafficVehicles;

  BuildPool();
  // BuildPool returns early if the pool already exists, and vehicles built before this Start would
  // keep whatever motorMover held then.
  for (TrafficVehicle& v : trafficVehicles) v.trafficMover->SetMotor(motorMover);
  // Treats the first wait as already served, so the first spawn attempt comes on the first physics
  // step that gets past the warm-up check.
  elapsedRespawnTime = trafficRespawnTime;
  if (!GameStateManager::trafficWarmedUp) StartSequence(WarmUp());
}

// The wait hands control back after each vehicle is shown, so it can be drawn before it is hidden
// again. The loop keeps a reference into trafficVehicles across that wait, so the pool must not
// grow or shrink until the sequence ends.
engine::Sequence TrafficManager::WarmUp() {
  // Every model is drawn once, out of sight, before the player meets traffic, lamps included: a
  // mesh first drawn in the middle of a ride costs that frame an upload. Out of sight means inside
  // the view but under the road, well within the far plane: high above the road the view's culling
  // would skip the vehicle and nothing would be drawn.
  const float aheadZ = (motorMover ? motorMover->GetPosZ() : 0.f) + kWarmUpAhead;
  for (TrafficVehicle& v : trafficVehicles) {
    v.trans->localPosition = glm::vec3(0.f, kWarmUpDepth, aheadZ);
    v.trafficMover->ShowAllLightsForWarmUp(true);
    v.obj->SetActive(true);
    co_await engine::WaitSeconds(0.0005f);
    v.trafficMover->ShowAllLightsForWarmUp(false);
    v.trafficMover->Deactivate(false);
  }
  // Set after the last vehicle; otherwise FixedUpdate could spawn vehicles that this loop then
  // moves and deactivates. With an empty pool it is set straight away.
  GameStateManager::trafficWarmedUp = true;
}

void TrafficManager::FixedUpdate() {
  if (policeMode_ || GameStateManager::gameState == GameState::Finished || !GameStateManager::trafficWarmedUp) return;
  const float dt = engine::Time::DeltaTime();
  TrackActiveCount(dt);

  elapsedTargetTrafficCountChangeTime += dt;
  if (elapsedTargetTrafficCountChangeTime > targetTrafficCountChangeTime) {
    // The target climbs by one per period and falls back after the maximum: with bounds 4 and 12
    // it runs 4, 5 and so on to 12, then 4. The fall removes no vehicle; TrySpawn declines until
    // the active count is below the target.
    if (++targetTrafficVehicleCount > maxNumberOfTrafficVehicles) targetTrafficVehicleCount = minNumberOfTrafficVehicles;
    elapsedTargetTrafficCountChangeTime = 0.f;
  }

  // Once this is set there is an attempt on every step and the respawn timer is no longer used.
  if (forceRespawn) {
    TrySpawn();
    return;
  }
  elapsedRespawnTime += dt;
  if (elapsedRespawnTime > trafficRespawnTime) {
    TrySpawn();
    elapsedRespawnTime = 0.f;
    // The wait shrinks after each attempt, successful or not. Starting from 3 s, the waits that
    // follow the first attempt are 2.8, 2.6 and so on down to 0.2, about 21 s in all.
    trafficRespawnTime -= kRespawnTimeStep;
    // 3 − 15 × 0.2 is not exactly 0 in floats; the fifteenth attempt must still count.
    if (trafficRespawnTime <= 1e-4f) forceRespawn = true;
  }
}

TrafficMover* TrafficManager::GetRandomInactiveCar() const {
  const int n = static_cast<int>(trafficVehicles.size());
  if (n == 0) return nullptr;
  // A random start and a wrapping scan find an idle vehicle whenever there is one, with a single
  // draw: with 5 vehicles and start 3 the order is 3, 4, 0, 1, 2.
  const int start = engine::Random::Global().Range(0, n);
  for (int i = 0; i < n; ++i) {
    TrafficMover* m = trafficVehicles[static_cast<size_t>((start + i) % n)].trafficMover;
    if (!m->isActive) return m;
  }
  return nullptr;
}

// Makes one attempt and gives up quietly if the target is met, no vehicle is idle or no lane is
// free. The caller is not told and simply tries again later.
void TrafficManager::TrySpawn() {
  if (activeTrafficVehicleCount >= targetTrafficVehicleCount || !motorMover) return;
  TrafficMover* vehicle = GetRandomInactiveCar();
  if (!vehicle) return;

  engine::Random& rng = engine::Random::Global();
  bool oncoming = false;
  if (activeTrafficSegment.hasOppositeLanes) {
    int same = 0, opposite = 0;
    for (const TrafficVehicle& v : trafficVehicles) {
      if (!v.trafficMover->isActive) continue;
      if (v.trafficMover->isOnOppositeLane) {
        ++opposite;
      } else {
        ++same;
      }
    }
    // Oncoming is forced while it makes up less than a quarter of the active vehicles: 4 the same
    // way and 1 oncoming give 3 < 4. With 3 and 1, or on an empty road, chance decides.
    oncoming = 3 * opposite < same || rng.Range(0, 2) == 0;
  }

  const float z = motorMover->GetPosZ() + trafficRespawnDistance;
  const std::vector<float>& lanes = LanesFor(oncoming);
  const int n = static_cast<int>(lanes.size());
  if (n == 0) return;
  // Tries each lane of the chosen direction once from a random start. If all are blocked the
  // attempt ends; the other direction is not tried.
  const int start = rng.Range(0, n);
  int lane = -1;
  for (int i = 0; i < n; ++i) {
    const int candidate = (start + i) % n;
    if (IsLaneAvailableOnPoint(candidate, oncoming, z)) {
      lane = candidate;
      break;
    }
  }
  if (lane < 0) return;

  bool mayChangeLane = false;
  // The test on oncoming short-circuits the increment and a lane has been found by now, so the
  // counter advances only for real spawns in the bike's direction. When it reaches
  // randChangeLaneCount, that vehicle may change lanes and a new count is drawn.
  if (!oncoming && ++curChangeLaneNo >= randChangeLaneCount) {
    mayChangeLane = true;
    curChangeLaneNo = 0;
    randChangeLaneCount = rng.Range(8, 15);
  }
  vehicle->Activate(lane, oncoming, glm::vec3(lanes[static_cast<size_t>(lane)], 0.f, z), mayChangeLane);
  ++spawnCount;
  if (oncoming) ++oncomingSpawnCount;
}

// A negative activeMinAfterFill means the minimum has not been reached yet. Until then only
// countedSeconds runs, so the first filling of the road does not count as time below the minimum.
// The step that reaches it records fillSeconds and starts both extremes from that count.
void TrafficManager::TrackActiveCount(float dt) {
  countedSeconds += dt;
  const int active = activeTrafficVehicleCount;
  if (activeMinAfterFill < 0) {
    if (active < minNumberOfTrafficVehicles) return;
    fillSeconds = countedSeconds;
    activeMinAfterFill = activeMaxAfterFill = active;
  }
  activeMinAfterFill = std::min(activeMinAfterFill, active);
  activeMaxAfterFill = std::max(activeMaxAfterFill, active);
  if (active < minNumberOfTrafficVehicles) secondsBelowMinimum += dt;
}

// Left and right add up to the total; an oncoming close call is counted a second time in its own
// counter and must not be added to that sum.
void TrafficManager::CountCloseCall(bool isLeft, bool oncoming) {
  if (isLeft) {
    ++closeCallsLeft;
  } else {
    ++closeCallsRight;
  }
  if (oncoming) ++oncomingCloseCalls;
}

// A negative activeMinAfterFill in the report means the road never filled up to the minimum.
void TrafficManager::WriteReport(nlohmann::json& report) const {
  if (policeMode_) return;
  nlohmann::json& t = report["traffic"];
  t["segment"] = activeTrafficSegment.segmentName;
  t["poolSize"] = trafficVehicles.size();
  t["targetMinimum"] = minNumberOfTrafficVehicles;
  t["targetMaximum"] = maxNumberOfTrafficVehicles;
  t["target"] = targetTrafficVehicleCount;
  t["active"] = activeTrafficVehicleCount;
  t["activeMinAfterFill"] = activeMinAfterFill;
  t["activeMaxAfterFill"] = activeMaxAfterFill;
  t["fillSeconds"] = fillSeconds;
  t["secondsBelowMinimum"] = secondsBelowMinimum;
  t["countedSeconds"] = countedSeconds;
  t["spawns"] = spawnCount;
  t["oncomingSpawns"] = oncomingSpawnCount;
  t["closeCallsLeft"] = closeCallsLeft;
  t["closeCallsRight"] = closeCallsRight;
  t["oncomingCloseCalls"] = oncomingCloseCalls;
  t["oncomingPasses"] = oncomingPasses;
}

// Lane indices count separately for each direction, hence the direction test. A vehicle with an
// occupyingLaneId blocks that lane as well as its own.
bool TrafficManager::IsLaneAvailableOnPoint(int laneId, bool isOppositeLane, float pointZ) const {
  for (const TrafficVehicle& v : trafficVehicles) {
    const TrafficMover& m = *v.trafficMover;
    if (!m.isActive || m.isOnOppositeLane != isOppositeLane) continue;
    if (m.laneId != laneId && m.occupyingLaneId != laneId) continue;
    const float vz = v.trans->localPosition.z;
    // The blocked stretch runs this far to either side of the vehicle's centre, ends excluded. The
    // half length of the vehicle to be placed is not passed in, so kLaneClearance has to allow for
    // it.
    const float reach = m.frontLength + kLaneClearance;
    if (vz - reach < pointZ && pointZ < vz + reach) return false;
  }
  return true;
}

// Finds the nearest active vehicle ahead of frontZ in the asker's lane or in the lane it is moving
// into. Oncoming vehicles are ignored.
FrontVehicleInfo TrafficManager::GetFrontVehicleDistanceAndSpeed(int tIndex, int laneId, int occupyingLaneId,
                                                                 float frontZ) const {
  FrontVehicleInfo best;
  for (const TrafficVehicle& v : trafficVehicles) {
    const TrafficMover& m = *v.trafficMover;
    if (!m.isActive || m.isOnOppositeLane || m.trafficIndex == tIndex) continue;
    const bool sameLane = m.laneId == laneId || m.occupyingLaneId == laneId;
    // The test for >= 0 matters: AddToPool starts occupyingLaneId at -1, so a caller passing -1
    // would otherwise match vehicles in unrelated lanes.
    const bool targetLane = occupyingLaneId >= 0 && (m.laneId == occupyingLaneId || m.occupyingLaneId == occupyingLaneId);
    if (!sameLane && !targetLane) continue;
    const float vz = v.trans->localPosition.z;
    const float rear = vz - m.frontLength;
    const float front = vz + m.frontLength;
    // An overlap ends the search, as nothing can be nearer. With frontZ 100 and a vehicle of front
    // length 2.3 centred at 101, the span 98.7 to 103.3 contains it.
    if (rear < frontZ && frontZ < front) return FrontVehicleInfo{0.f, m.curSpeed, true};
    // Centred at 110, the same vehicle has its rear at 107.7 and gives a distance of 7.7. Vehicles
    // wholly behind frontZ fail the first test.
    if (rear >= frontZ && rear - frontZ < best.dist) {
      best.dist = rear - frontZ;
      best.spd = m.curSpeed;
    }
  }
  // With nobody ahead this is the default FrontVehicleInfo, whose dist is also the limit the first
  // candidate has to beat.
  return best;
}
