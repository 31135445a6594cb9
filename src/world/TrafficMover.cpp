/*
 * Splits a pooled vehicle's drive between two callbacks that share its fields: the physics step
 * decides speed, lane changes, lights and return to the pool, and the frame update turns curSpeed
 * and occupyingLaneX into movement. Activate must come first, since both callbacks return at once
 * while isActive is false, and it wipes what the last drive left behind. Lane lists, free-lane
 * checks and the gap ahead come from the spawner, whose active count goes up in Activate and down
 * in Deactivate. Longitudinal motion runs along local Z, while rotation just turns the model.
 */
#include "world/TrafficMover.h"

#include <algorithm>
#include <cmath>

#include "core/GameStateManager.h"
#include "core/Globals.h"
#include "platform/render/MeshRenderer.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Time.h"
#include "world/TerrainManager.h"
#include "world/TrafficManager.h"
#include "world/WorldLinks.h"

using engine::GameObject;

namespace {
constexpr float kRadToDeg = 57.29578f;
// Resting place of a deactivated vehicle, far behind the origin.
constexpr glm::vec3 kParked{0.f, 0.f, -5000.f};

// Accepts null, so a model may lack any of the lamps or shadows looked up by name.
void Show(GameObject* obj, bool on) {
  if (obj) obj->SetActive(on);
}
bool IsHighGfx() { return Globals::graphicsQuality == GraphicsQuality::High; }
bool IsNoon() { return GameStateManager::timeOfDay == TimeOfDay::Noon; }
// Converts km/h into the run's speed unit: with 2.5 km/h to the unit, 50 km/h becomes 20.
float Kmh(float kmh) { return kmh * GameStateManager::oneOverMsToKmhFactor; }
}  // namespace

TrafficMover::TrafficMover() { executionOrder = 40; }

float TrafficMover::GetPosX() const { return transform().localPosition.x; }
float TrafficMover::GetPosZ() const { return transform().localPosition.z; }
// World position for the collision side, whereas GetPosX and GetPosZ read the position relative to
// the parent.
float TrafficMover::ContactX() const { return transform().Position().x; }
float TrafficMover::ContactZ() const { return transform().Position().z; }

// Caches the half width for the close-call test, so call it again if the bike's width changes. A
// null bike clears it to 0.
void TrafficMover::SetMotor(WorldBike* bike) {
  motorMover = bike;
  motorHalfWidth = bike ? bike->HalfWidth() : 0.f;
}

void TrafficMover::Awake() {
  laneId = 0;
  occupyingLaneId = -1;
  isActive = false;
  isOnOppositeLane = false;
  hasBeenHit = false;
  trafficState = TrafficState::GoingForward;
  signalBlinkTime = 0.3f;
  // A radius of zero or less falls back to a factor of 1, avoiding a division by zero in the wheel
  // spin.
  oneOverWheelRadiusForHighGfx = wheelRadiusForHighGfx > 0.f ? 1.f / wheelRadiusForHighGfx : 1.f;
  brakePower = Kmh(150.f);
  targetSpeed = curSpeed = Kmh(50.f);

  GameObject& self = Object();
  GameObject* high = self.FindDescendant("shadowHigh");
  GameObject* low = self.FindDescendant("shadow");
  shadow = IsHighGfx() ? high : low;
  Show(IsHighGfx() ? low : high, false);
  if (shadow) {
    // X, Z and scale are stored without sign because PlaceShadow picks the sign from the sun side
    // and the driving direction. Y is kept as authored.
    shadowOffsetX = std::abs(shadow->transform.localPosition.x);
    shadowOffsetY = shadow->transform.localPosition.y;
    shadowOffsetZ = std::abs(shadow->transform.localPosition.z);
    shadowScaleX = std::abs(shadow->transform.localScale.x);
  }

  stopLeft = self.FindDescendant("stop_left");
  stopRight = self.FindDescendant("stop_right");
  stopMiddle = self.FindDescendant("stop_middle");
  shortlightLeft = self.FindDescendant("shortlight_left");
  shortlightRight = self.FindDescendant("shortlight_right");
  backlightLeft = self.FindDescendant("backlight_left");
  backlightRight = self.FindDescendant("backlight_right");
  signalLeft = self.FindDescendant("signal_left");
  signalRight = self.FindDescendant("signal_right");
  lightGround = self.FindDescendant("tr_light_ground");

  // Decided once here from quality and time of day; a later change of either does not switch the
  // ground light on or off.
  isLightGroundActive = lightGround && Globals::graphicsQuality != GraphicsQuality::Low && !IsNoon();
  lightMat = nullptr;
  if (isLightGroundActive) {
    if (auto* r = lightGround->GetComponent<engine::MeshRenderer>(); r && r->GetMaterial()) {
      // Raw pointer without ownership: the renderer has to keep this material for as long as the
      // vehicle writes to it.
      lightMat = r->GetMaterial().get();
    }
    groundLightAlpha = -1.f;  // written on the first step
  } else {
    Show(lightGround, false);
  }

  SetStopLights(false);
  SetHeadlights(false);
  SetBacklights(false);
  SetIndicators(false, false);
}

void TrafficMover::Start() {
  // References assigned beforehand are kept; the scene instances merely fill the gaps.
  if (!spawner) spawner = TrafficManager::Instance();
  if (!terrain) terrain = TerrainManager::Instance();
  if (IsHighGfx()) UpdateRainLights(GameStateManager::isRaining);
}

void TrafficMover::SetLightPair(GameObject* a, GameObject* b, bool on) {
  Show(a, on);
  Show(b, on);
}

void TrafficMover::SetStopLights(bool on) {
  SetLightPair(stopLeft, stopRight, on);
  Show(stopMiddle, on);
}

void TrafficMover::SetIndicators(bool left, bool right) {
  Show(signalLeft, left);
  Show(signalRight, right);
}

void TrafficMover::UpdateRainLights(bool show) {
  for (GameObject* l : lightsForHighGfx) Show(l, show);
}

// Without a spawner the rule is rebuilt from the settings: left-hand traffic then needs both
// driveOnLeft and the two-way mode.
bool TrafficMover::IsLeftHandTraffic() const {
  if (spawner) return spawner->IsLeftHandTraffic();
  return Globals::driveOnLeft && GameStateManager::difficultyMode == DifficultyMode::TwoWay;
}

// Returns 0 without a spawner, which makes TryChangeLane give up before it dereferences the
// pointer.
int TrafficMover::DrivingLaneCount() const {
  return spawner ? static_cast<int>(spawner->LanesFor(isOnOppositeLane).size()) : 0;
}

// Precondition: spawner is set and lane is within DrivingLaneCount, as nothing is checked here.
float TrafficMover::DrivingLaneX(int lane) const {
  const std::vector<float>& lanes = spawner->LanesFor(isOnOppositeLane);
  return lanes[static_cast<size_t>(lane)];
}

void TrafficMover::PlaceShadow() {
  if (!shadow) return;
  const bool sunRight = WorldHooks::Current().IsSunOnRight();
  float x = sunRight ? -shadowOffsetX : shadowOffsetX;
  float sx = sunRight ? shadowScaleX : -shadowScaleX;
  // An oncoming vehicle is turned 180° about Y, which reverses its local X and Z. Flipping the
  // signs keeps the shadow on the same world side: a local offset of +1.2 on the turned vehicle
  // lies at −1.2 along the road's X, just as −1.2 does on an unturned one.
  if (isOnOppositeLane) {
    x = -x;
    sx = -sx;
  }
  shadow->transform.localPosition = glm::vec3(x, shadowOffsetY, isOnOppositeLane ? shadowOffsetZ : -shadowOffsetZ);
  shadow->transform.localScale = glm::vec3(sx, shadow->transform.localScale.y, 1.f);
}

void TrafficMover::Activate(int idLane, bool isOppositeLane, const glm::vec3& pos, bool canChangeLaneNow) {
  engine::Random& rng = engine::Random::Global();
  // Read before isActive is set, so activating a vehicle that is already driving does not count it
  // twice.
  const bool wasActive = isActive;
  occupyingLaneId = -1;
  occupyingLaneX = 0.f;
  laneId = idLane;
  isOnOppositeLane = isOppositeLane;
  canChangeLane = canChangeLaneNow;
  signalBlinkTime = rng.Range(0.25f, 0.45f);
  // Without permission the distances keep their old values; that does no harm, since the horn
  // branch writes its own before granting a change.
  if (canChangeLaneNow) {
    laneChangeMinDistance = 20.f;
    laneChangeMaxDistance = rng.Range(60.f, 150.f);
  }
  trafficState = TrafficState::GoingForward;
  throttleVal = brakeVal = 0.f;
  hasGivenOvertakeScore = hasDoneSelector = hasBeenHit = oldIsInTunnel = false;
  isSignalingLeft = isSignalingRight = signalBlink = false;
  signalBlinkTimer = 0.f;
  flashPattern_ = -1;  // a flashing cut short by the last deactivation is not resumed
  passCounted_ = false;

  engine::Transform& t = transform();
  t.localPosition = pos;
  float speed = 0.f;
  if (isOppositeLane) {
    t.SetLocalEulerAngles(glm::vec3(0.f, 180.f, 0.f));
    speed = Kmh(50.f);
    SetHeadlights(!IsNoon());
    SetBacklights(false);
  } else {
    t.localRotation = glm::quat(1.f, 0.f, 0.f, 0.f);
    const float top = motorMover ? motorMover->MaxSpeed() : Kmh(200.f);
    // The bounds are cut to whole speed units. With a top speed of 80 (200 km/h) the draw runs
    // from 16 to below 40, that is 40 to below 100 km/h.
    speed = static_cast<float>(rng.Range(static_cast<int>(0.2f * top), static_cast<int>(0.5f * top)));
    SetHeadlights(false);
    SetBacklights(!IsNoon());
  }
  targetSpeed = curSpeed = speed;
  SetStopLights(false);
  SetIndicators(false, false);
  // Has to follow the assignment of isOnOppositeLane, which decides the shadow's signs.
  PlaceShadow();
  // Relights rain lamps that a previous drive may have left off by ending inside a tunnel.
  if (IsHighGfx() && GameStateManager::isRaining) UpdateRainLights(true);

  Object().SetActive(true);
  isActive = true;
  if (spawner && !wasActive) ++spawner->activeTrafficVehicleCount;
}

// Passing false leaves the spawner's active count untouched, so the caller then has to keep it
// right.
void TrafficMover::Deactivate(bool decreaseVehicleCount) {
  const bool wasActive = isActive;
  transform().localPosition = kParked;
  Object().SetActive(false);
  isActive = false;
  // Counted once: a vehicle removed twice in one step must not free two places.
  if (decreaseVehicleCount && wasActive && spawner) --spawner->activeTrafficVehicleCount;
}

void TrafficMover::ShowAllLightsForWarmUp(bool show) {
  SetStopLights(show);
  SetHeadlights(show);
  SetBacklights(show);
  SetIndicators(show, show);
  UpdateRainLights(show);
}

// Takes the target lane as already checked. Clearing canChangeLane spends the permission, so
// another change needs a new horn or activation. Sideways speed grows slightly with driving speed:
// at 20 units it is 0.003 × 20 + 0.53 = 0.59 m/s, and it is capped at 1.2.
void TrafficMover::StartChangingLane(int targetLaneId, float targetX) {
  occupyingLaneId = targetLaneId;
  occupyingLaneX = targetX;
  canChangeLane = false;
  trafficState = TrafficState::ChangingLane;
  laneChangeSpeed = std::clamp(0.003f * curSpeed + 0.53f, 0.5f, 1.2f);
}

void TrafficMover::Update() {
  if (!isActive) return;
  // After the finish, traffic keeps moving just when the bike has not crashed and the game-over
  // panel is up. A missing bike counts as not crashed.
  if (GameStateManager::gameState == GameState::Finished &&
      ((motorMover && motorMover->IsCrashed()) || !WorldHooks::Current().IsPanelGameOverActive())) {
    return;  // traffic freezes behind a finished run
  }
  const float dt = engine::Time::DeltaTime();
  if (flashPattern_ >= 0) StepFlashing(dt);
  engine::Transform& t = transform();
  t.localPosition.z += (isOnOppositeLane ? -curSpeed : curSpeed) * dt;

  if (trafficState == TrafficState::ChangingLane) {
    // A change to the lane already held ends at once, without sideways movement.
    bool done = occupyingLaneId == laneId;
    if (!done) {
      bool towardHigherX = occupyingLaneId > laneId;
      // In left-hand traffic a higher lane index means a lower X. This flip must agree with the
      // lane lists: with the wrong direction the arrival test would already hold on the first step
      // and the vehicle would jump to its target.
      if (IsLeftHandTraffic()) towardHigherX = !towardHigherX;
      const float step = laneChangeSpeed * dt;
      if (towardHigherX) {
        t.localPosition.x += step;
        done = t.localPosition.x >= occupyingLaneX;
      } else {
        t.localPosition.x -= step;
        done = t.localPosition.x <= occupyingLaneX;
      }
      // Snaps onto the lane centre to remove the overshoot of the last step, and puts Y back to 0.
      if (done) t.localPosition = glm::vec3(occupyingLaneX, 0.f, t.localPosition.z);
    }
    if (done) {
      laneId = occupyingLaneId;
      occupyingLaneId = -1;
      trafficState = TrafficState::GoingForward;
      isSignalingLeft = isSignalingRight = false;
    }
  }

  if (IsHighGfx() && !wheelsForHighGfx.empty()) {
    // Rolling angle is distance over radius, turned into degrees: 0.4 m on a 0.5 m wheel gives 0.8
    // rad, about 46°.
    const float degrees = dt * curSpeed * oneOverWheelRadiusForHighGfx * kRadToDeg;
    for (GameObject* w : wheelsForHighGfx) {
      if (w) w->transform.Rotate(glm::vec3(1.f, 0.f, 0.f), degrees);
    }
  }
}

void TrafficMover::FixedUpdate() {
  if (!isActive || !motorMover) return;
  const float dt = engine::Time::DeltaTime();
  const float bx = motorMover->GetPosX();
  const float bz = motorMover->GetPosZ();
  const float x = GetPosX();
  const float z = GetPosZ();
  const float d = z - bz;
  const bool finished = GameStateManager::gameState == GameState::Finished;

  // 1. A finished run leaves the traffic behind the bike alone.
  if (finished && z < bz && std::abs(x - bx) > halfWidth * 0.5f) return;

  // 2. Out of range: back to the pool.
  if (z < bz - deactivationBackDistance || z > bz + deactivationForwardDistance) {
    // Must return right after this, because the position has just become the parking place and the
    // values read above are stale.
    Deactivate(true);
    return;
  }

  // 3. Tunnel: rain lamps off inside; at noon the lights come on inside.
  const bool inTunnel = terrain && terrain->IsInTunnel(z);
  // Acts just on entering or leaving. Activate resets the flag to false, so a vehicle spawned
  // inside a tunnel gets its lights on its first step.
  if (inTunnel != oldIsInTunnel) {
    if (IsHighGfx() && GameStateManager::isRaining) UpdateRainLights(!inTunnel);
    if (IsNoon()) {
      if (isOnOppositeLane) {
        SetHeadlights(inTunnel);
      } else {
        SetBacklights(inTunnel);
      }
    }
    oldIsInTunnel = inTunnel;
  }

  // 4. Indicators blink at the vehicle's own rate.
  if (!isOnOppositeLane) {
    signalBlinkTimer += dt;
    if (signalBlinkTimer > signalBlinkTime) {
      signalBlink = !signalBlink;
      // Lamps change at a toggle, so an indicator lit when signalling ends stays on until the next
      // one.
      SetIndicators(isSignalingLeft && signalBlink, isSignalingRight && signalBlink);
      signalBlinkTimer = 0.f;
    }
  }

  // 5. Close call: the bike went past closely and fast, reported once.
  if (d < kCloseCallRearMargin && !hasGivenOvertakeScore && !finished &&
      GameStateManager::motorState == MotorState::Going && GameStateManager::gameMode != GameMode::Relax &&
      motorMover->GetSpeedKmh() > GameStateManager::minOvertakeSpeed &&
      std::abs(x - bx) < halfWidth + motorHalfWidth + 1.f && d + frontLength > kCloseCallFrontMargin) {
    // The window depends on length: with frontLength 5 the centre must be between 2 and 8.5 m
    // behind the bike. A negative x − bx means the vehicle was on the lower-X side, reported as
    // left.
    WorldHooks& hooks = WorldHooks::Current();
    hooks.PlayTrafficPass();
    hasGivenOvertakeScore = true;
    hooks.CloseCall(x - bx < 0.f);
    if (spawner) spawner->CountCloseCall(x - bx < 0.f, isOnOppositeLane);
  }
  if (isOnOppositeLane && !passCounted_ && d < 0.f && !finished) {
    passCounted_ = true;
    if (spawner) ++spawner->oncomingPasses;
  }

  // 6. Oncoming drivers may flash the bike riding at them in their lane, in daylight.
  if (IsNoon() && isOnOppositeLane && !hasDoneSelector && motorMover->IsOnOppositeLane() &&
      motorMover->LaneId() == laneId && d > 40.f && d < 74.f) {
    // Set before the draw in StartFlashing, so a draw that flashes nothing still uses up this
    // drive's one chance.
    hasDoneSelector = true;
    StartFlashing();
  }

  if (!isOnOppositeLane) {
    // 8. Follow the vehicle ahead.
    FrontVehicleInfo front;
    // Without a spawner the defaults stand, which read as an empty road.
    if (spawner) front = spawner->GetFrontVehicleDistanceAndSpeed(trafficIndex, laneId, occupyingLaneId, z + frontLength);
    brakeVal = throttleVal = 0.f;
    if (hasBeenHit) {
      isSignalingLeft = isSignalingRight = true;  // hazard lights
      brakeVal = 1.f;
      curSpeed = std::max(0.f, curSpeed - Kmh(30.f) * dt);
    }
    float newSpeed = curSpeed;
    if (front.isInside) {
      newSpeed = std::max(0.f, front.spd - Kmh(3.f));
    } else if (front.dist < kFollowDistance) {
      // Braking rises linearly as the gap closes: 0 at 40 m, 0.65 at 20 m, and full from about 9 m
      // down.
      brakeVal = std::clamp(1.3f - 0.0325f * front.dist, 0.f, 1.f);
      // Braking stops at 3 km/h below the speed ahead, enough to let the gap open again without
      // halting behind a moving vehicle.
      newSpeed = std::max(0.f, std::max(front.spd - Kmh(3.f), curSpeed - brakeVal * brakePower * dt));
    } else {
      throttleVal = std::min(1.f, throttleVal + throttleDamping * dt);
      newSpeed = std::min(targetSpeed, curSpeed + throttleVal * throttlePower * dt);
    }
    curSpeed = newSpeed;

    // 9.
    SetStopLights(brakeVal >= 0.01f);

    // 10. The player's horn makes the vehicle ahead in the bike's lane move over (trucks don't).
    if (motorMover->IsHorning() && hornType != HornType::Truck && trafficState == TrafficState::GoingForward &&
        std::abs(d) < kHornReach && !motorMover->IsOnOppositeLane() && laneId == motorMover->LaneId()) {
      // Outlasts the horn: if the neighbouring lane is blocked, the attempt repeats in later steps
      // while the vehicle is 0 to 150 m ahead.
      canChangeLane = true;
      laneChangeMinDistance = 0.f;
      laneChangeMaxDistance = 150.f;
    }
    if (canChangeLane && trafficState == TrafficState::GoingForward && z > bz + laneChangeMinDistance &&
        z < bz + laneChangeMaxDistance) {
      TryChangeLane(z);
    }
  }

  // 11.
  if (isLightGroundActive) WriteGroundLight(d);
}

// Outer lanes have one neighbour, inner lanes draw between two: of four lanes, 3 goes to 2, 0 goes
// to 1, and 1 goes to 2 or 0. A blocked inner lane draws again next step, so it may then try the
// other side.
void TrafficMover::TryChangeLane(float z) {
  const int n = DrivingLaneCount();
  if (n < 2 || laneId < 0 || laneId >= n) return;  // a single lane has nowhere to go
  int target = 0;
  if (laneId == n - 1) {
    target = n - 2;
  } else if (laneId == 0) {
    target = 1;
  } else {
    target = engine::Random::Global().Range(0, 2) == 0 ? laneId + 1 : laneId - 1;
  }
  if (!spawner->IsLaneAvailableOnPoint(target, false, z)) return;  // tried again next step
  const bool towardHigher = target > laneId;
  StartChangingLane(target, DrivingLaneX(target));
  // Uses the same left-hand flip as the movement in Update, so the indicator matches the side the
  // vehicle drifts to.
  const bool right = IsLeftHandTraffic() ? !towardHigher : towardHigher;
  isSignalingRight = right;
  isSignalingLeft = !right;
}

void TrafficMover::WriteGroundLight(float d) {
  // Fades linearly with distance from the bike: full at 0 m, 0.5 at 30 m, nothing from 60 m on.
  const float alpha = std::clamp((kGroundLightReach - std::abs(d)) * 0.0166666f, 0.f, 1.f);
  // Skips material writes for changes under 0.004, roughly a quarter of a metre of travel. The
  // initial −1 lies outside the range, so the first write goes through.
  if (std::abs(alpha - groundLightAlpha) < 0.004f) return;
  groundLightAlpha = alpha;
  if (lightMat) lightMat->SetColor("_Color", glm::vec4(lightColor.r, lightColor.g, lightColor.b, alpha));
}

namespace {
// On/off durations in seconds, starting with the lights on; 8 draws in 12 flash nothing.
constexpr float kFlashPatterns[4][5] = {{0.65f}, {0.3f, 0.1f, 0.6f}, {0.3f, 0.1f, 0.3f, 0.1f, 0.6f}, {0.5f, 0.15f, 0.6f}};
// Phases in use per row above; the rest of a row is zero padding. Counts must match the rows and
// stay odd, because phases alternate from on and an odd count ends with the headlights off.
constexpr int kFlashSteps[4] = {1, 3, 5, 3};
}  // namespace

void TrafficMover::StartFlashing() {
  const int r = engine::Random::Global().Range(0, 12);
  if (r > 3) return;
  // The draw doubles as the row index, so each of the four patterns has a chance of 1 in 12.
  flashPattern_ = r;
  flashStep_ = 0;
  flashTimer_ = kFlashPatterns[r][0];
  SetHeadlights(true);
}

void TrafficMover::StepFlashing(float dt) {
  flashTimer_ -= dt;
  // Looping and adding the next duration to the negative remainder lets a long frame pass through
  // several phases without stretching the pattern. Row 1 runs 0.3 s on, 0.1 off, 0.6 on, then step
  // 3 switches off and ends it.
  while (flashPattern_ >= 0 && flashTimer_ <= 0.f) {
    const bool on = (++flashStep_ % 2) == 0;
    SetHeadlights(on);
    if (flashStep_ >= kFlashSteps[flashPattern_]) {
      flashPattern_ = -1;
    } else {
      flashTimer_ += kFlashPatterns[flashPattern_][flashStep_];
    }
  }
}
