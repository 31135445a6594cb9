// The behaviour of one civilian traffic vehicle: it drives straight along its lane, the bike's
// way or oncoming; follows and brakes for the vehicle ahead; changes lanes with indicators when
// allowed or when the player horns behind it; slows with hazard lights after a hit; reports one
// close call when the bike passes it closely and fast; and drives its own lights, ground light,
// blob shadow and wheels. It deactivates itself when it falls 50 m behind or runs 450 m ahead,
// returning to the spawner's pool.
#pragma once

#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "bike/TrafficContact.h"  // how the bike's collision sees a vehicle
#include "core/Enums.h"
#include "platform/runtime/Component.h"

namespace engine {
class GameObject;
class Material;
}  // namespace engine

class TrafficManager;
class TerrainManager;
class WorldBike;

enum class TrafficState : int32_t { GoingForward = 0, ChangingLane = 1 };

class TrafficMover : public engine::Component, public TrafficContact {
 public:
  TrafficMover();

  // --- per model (authored on each vehicle model)
  HornType hornType = HornType::Car;
  float halfWidth = 1.5f;    // m
  float frontLength = 5.f;   // m, half the length (the position is the vehicle's centre)
  std::vector<engine::GameObject*> lightsForHighGfx;  // extra lights shown at High quality in rain
  std::vector<engine::GameObject*> wheelsForHighGfx;  // spun at High quality
  float wheelRadiusForHighGfx = 1.f;                  // m

  // --- shared tuning
  float deactivationBackDistance = 50.f;      // m behind the bike
  float deactivationForwardDistance = 450.f;  // m ahead of the bike
  float throttleDamping = 10.f;               // throttle build-up per second
  float throttlePower = 16.f;                 // speed units per second² at full throttle
  float brakePower = 0.f;                     // speed units per second² at full brake (150 km/h/s, set on creation)
  float laneChangeSpeed = 0.8f;               // m/s sideways; recomputed at each change
  float laneChangeMinDistance = 20.f;         // m ahead of the bike where a lane change may start …
  float laneChangeMaxDistance = 120.f;        // … and where it may no longer

  // --- state (speeds in the run's unit: km/h = speed × 2.5)
  float targetSpeed = 0.f;
  float curSpeed = 0.f;
  float brakeVal = 0.f;     // 0…1 this physics step
  float throttleVal = 0.f;  // 0…1 this physics step
  int trafficIndex = 0;     // position in the spawner's pool
  bool isActive = false;
  bool isOnOppositeLane = false;
  bool hasBeenHit = false;  // set by the bike's collision
  bool canChangeLane = false;
  int laneId = 0;           // index in the lane list it drives on
  int occupyingLaneId = -1; // target lane during a change
  float occupyingLaneX = 0.f;
  TrafficState trafficState = TrafficState::GoingForward;
  bool hasGivenOvertakeScore = false;
  bool hasDoneSelector = false;  // the headlight flashing was started
  bool isSignalingLeft = false, isSignalingRight = false;
  bool signalBlink = false;
  float signalBlinkTimer = 0.f;
  float signalBlinkTime = 0.3f;  // s, blink half-period
  float oneOverWheelRadiusForHighGfx = 1.f;

  // Light children, found by name on creation.
  engine::GameObject* stopLeft = nullptr;
  engine::GameObject* stopRight = nullptr;
  engine::GameObject* stopMiddle = nullptr;  // optional
  engine::GameObject* shortlightLeft = nullptr;
  engine::GameObject* shortlightRight = nullptr;
  engine::GameObject* backlightLeft = nullptr;
  engine::GameObject* backlightRight = nullptr;
  engine::GameObject* signalLeft = nullptr;
  engine::GameObject* signalRight = nullptr;
  engine::GameObject* lightGround = nullptr;
  engine::Material* lightMat = nullptr;  // the ground light's own material
  glm::vec4 lightColor{1.f};
  bool isLightGroundActive = false;
  float groundLightAlpha = 0.f;  // last alpha written

  // Blob shadow: "shadowHigh" at High quality, else "shadow"; offsets recorded on creation (m).
  engine::GameObject* shadow = nullptr;
  float shadowOffsetX = 0.f, shadowOffsetY = 0.f, shadowOffsetZ = 0.f, shadowScaleX = 1.f;

  bool oldIsInTunnel = false;
  WorldBike* motorMover = nullptr;
  float motorHalfWidth = 0.f;

  // Whom the vehicle asks and reports to; found in the scene when not set.
  TrafficManager* spawner = nullptr;
  TerrainManager* terrain = nullptr;

  void SetMotor(WorldBike* bike);
  void Activate(int idLane, bool isOppositeLane, const glm::vec3& pos, bool canChangeLaneNow);
  void Deactivate(bool decreaseVehicleCount) override;
  void StartChangingLane(int targetLaneId, float targetX);
  // Shows (or hides again) every lamp of the vehicle, rain lamps included, so that the warm-up
  // draws them once too; Activate sets each lamp as the drive needs it afterwards.
  void ShowAllLightsForWarmUp(bool show);
  float GetPosX() const;
  float GetPosZ() const;

  // What the bike's collision reads and does (world positions, metres, run speed unit).
  float ContactX() const override;
  float ContactZ() const override;
  float ContactFrontLength() const override { return frontLength; }
  float ContactHalfWidth() const override { return halfWidth; }
  float ContactSpeed() const override { return curSpeed; }
  bool ContactIsOncoming() const override { return isOnOppositeLane; }
  HornType ContactHornType() const override { return hornType; }
  void MarkHit() override { hasBeenHit = true; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;

  static constexpr float kCloseCallFrontMargin = -3.5f;  // m: the window closes when the front is this far behind
  static constexpr float kCloseCallRearMargin = -2.f;    // m: the window opens when the centre is this far behind
  static constexpr float kFollowDistance = 40.f;         // m: closer than this to the vehicle ahead, brake
  static constexpr float kHornReach = 50.f;              // m
  static constexpr float kGroundLightReach = 60.f;       // m

 private:
  void SetLightPair(engine::GameObject* a, engine::GameObject* b, bool on);
  void SetStopLights(bool on);
  void SetIndicators(bool left, bool right);
  void SetHeadlights(bool on) { SetLightPair(shortlightLeft, shortlightRight, on); }
  void SetBacklights(bool on) { SetLightPair(backlightLeft, backlightRight, on); }
  void PlaceShadow();
  void UpdateRainLights(bool show);
  void TryChangeLane(float z);
  bool IsLeftHandTraffic() const;
  int DrivingLaneCount() const;
  float DrivingLaneX(int lane) const;
  void WriteGroundLight(float d);
  void StartFlashing();
  void StepFlashing(float dt);

  int flashPattern_ = -1;  // headlight flashing in progress (pattern index), −1 for none
  int flashStep_ = 0;
  float flashTimer_ = 0.f;  // s left in the current on or off phase
  bool passCounted_ = false;  // oncoming: its pass of the bike is in the spawner's figures
};
