// The player's bike: turns throttle, brake and steering into speed (a torque model through the
// gearbox), engine rpm, gear and engine sound, and into motion across the lanes; enforces the road
// edges (scrape or crash), runs the wheelie, handles contact with traffic, police and cash, the crash,
// the restart with its blinking, the horn and the chase's attack, and finds the lane it is in. It
// also owns the lighting that travels with the bike (MotorLights.cpp): headlight, sun colour, night
// and tunnel materials, the darkening in a tunnel's shade and the lens flare.
//
// Units: speeds are world units per second (km/h = × 2.5); lengths are metres; rpm is per minute.
#pragma once

#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>

#include "bike/BikeModel.h"
#include "core/Enums.h"
#include "platform/audio/Audio.h"
#include "platform/render/Material.h"
#include "platform/runtime/Animator.h"
#include "platform/runtime/Runtime.h"

class TrafficContact;
class CameraMover;
class CameraShaker;
class TerrainManager;
struct TrafficSegment;
namespace engine {
class Camera;
class Light;
class LensFlare;
}  // namespace engine

// One material swap on a part of the bike, for its night and tunnel looks: every material of the
// part whose name contains oldMaterial's name becomes newMaterial (and back again).
struct MaterialChange {
  engine::GameObject* objToBeChanged = nullptr;
  engine::MaterialPtr oldMaterial;
  engine::MaterialPtr newMaterial;
};

// The headlight's beam: off, or short or long beam by daylight, darkness or tunnel.
enum class SpotLightState : int32_t {
  Closed = 0,
  LongInLight = 1,
  ShortInDark = 2,
  LongInDark = 3,
  ShortInTunnel = 4,
  LongInTunnel = 5
};

class MotorMover : public engine::Component {
 public:
  // --- engine and gearbox, per model (from BikeModel)
  std::vector<float> GearRatio;   // 0 and 1 are not driving gears; the top gear is size − 1
  float FinalGearRatio = 5.5f;
  float GearRpmRatio = 0.5f;
  float MaxEngineRPM = 12000;
  float MinEngineRPM = 1000;
  float MinSoundRPM = 1000;
  float MaxEngineTorque = 120;
  bool hasRevLimiter = true;
  float revLimiterVolumeCoeff = 0.7f;
  float revLimiterPitchCoeff = 0.95f;
  float maxEngineVolume = 1;
  float engineSoundPitch = 1;

  // --- engine constants, the same for every bike
  static constexpr float EngineTorqueConstant = 30;
  static constexpr float EngineInertia = 0.5f;
  static constexpr float EngineFriction = 0.2f;
  static constexpr float mSpeedTorqueCoeff = 0.00017f;
  static constexpr float minLoad = 0.44f;
  static constexpr float maxLoad = 0.56f;
  static constexpr float engineVolumeSmooth = 2.5f;
  static constexpr float kGearChangeSeconds = 0.05f;

  // --- engine state
  int curGear = 2;
  float curRpm = 1000, prevRpm = 0;
  float curSpeed = 8;   // 20 km/h
  float baseSpeed = 8;  // braking and coasting never go below it
  float maxSpeed = 0, maxAcceleration = 0, handling = 0, braking = 0;
  float curTiltEffectOnSpeed = 1;
  bool changingGear = false, handlingChangingGear = false;
  float gearChangeTimer = 0;
  bool mClutchEffect = false, mClutchRpmSmooth = false;
  float mRpmForInternalUsage = 0;
  float mEngineProducedTorque = 0, mEngineDampingTorque = 0, mEngineInertialTorque = 0, mEngineEngineRadDiff = 0;
  bool isRevLimiterActive = false;
  float rpmForRevLimiter = 0, revLimiterTimer = 0;
  bool isRpmLimiterSoundLow = true;
  float curLoad = minLoad;
  float curMaxEngineVolume = 1, targetEngineVolume = 1, curEngineVolume = 0;
  float curRpmSoundForWheelie = 0, targetRpmSoundForWheelie = 0;
  float curEnginePitch = 1;
  float sentSoundRpm = 0;  // rpm value last sent to the engine sound
  std::string eventName;

  // --- instruments (updated once per physics step)
  InstrumentCluster cluster;
  float speedNeedleAngle = 0, rpmNeedleAngle = 0;  // degrees about the dial's z
  int digitalSpeed = 0, digitalRpm = 0, digitalGear = 1;
  glm::vec4 digitalIndicatorColor{0, 0, 0, 1};

  // --- motion
  float halfWidth = 2, quarterWidth = 1, frontLength = 17;
  float curMotorRotation = 0;  // lean/steer amount (degrees of roll ÷ 0.8)
  float motorRotationDamping = 10;
  float curStrafe = 0;         // sideways step of the last frame
  int laneId = 0;
  bool isOnOppositeLane = false;
  bool canPlayHit = true;
  bool hasHitVehicle = false;
  HitLocation vehicleHitLocation = HitLocation::Back;
  float vehicleHitTimer = 0;
  bool isScrapingLeft = false, isScrapingRight = false;
  bool isCrashed = false;
  bool isHorning = false;
  WheelieState wheelieState = WheelieState::Charging;
  float curWheelieCharge = 0, curWheelieValue = 0, maxWheelieValue = 0;
  float elapsedWheelieTime = 0, elapsedWheelieFallTime = 0;
  bool isWheelingRight = false;
  glm::vec3 wheeliePos{0, 0, -0.75f};  // rear-wheel contact, local
  float wheelieCamHeightCoeff = 0.006f;
  bool rotateHandleAroundZ = false;
  float handleRotateAmount = 0;
  int hp = 5;
  glm::vec3 lastLocalPos{0.f};
  bool isInTunnel = false;        // set by the road (or read from the road streamer each step)
  bool isInTunnelShadow = false;  // in the darkened approach and inside the tunnel
  float brakeShakeAmount = 0;
  int crashCount = 0;  // crashes and stalls this run

  // Parts of the model (may be null).
  engine::GameObject* modelRoot = nullptr;        // everything drawn; hidden and shown as a whole
  engine::GameObject* handleWheelTrans = nullptr; // turns with the steering
  engine::Animator* leftHandAnimator = nullptr;
  engine::Animator* rightHandAnimator = nullptr;
  engine::GameObject* leftHandMesh = nullptr;   // take the glove material
  engine::GameObject* rightHandMesh = nullptr;

  // --- lights and ambience (MotorLights.cpp)
  bool hasSpotlight = true;
  engine::GameObject* spotLight = nullptr;
  engine::Light* spotLightScript = nullptr;
  float longSpotLightIntensityInLight = 0.8f;
  float shortSpotLightIntensityInDark = 4.2f;
  float longSpotLightIntensityInDark = 4.5f;
  float shortSpotLightIntensityInTunnel = 1.5f;
  float longSpotLightIntensityInTunnel = 1.7f;
  SpotLightState spotLightState = SpotLightState::Closed;
  SpotLightState oldSpotLightState = SpotLightState::Closed;
  std::vector<MaterialChange> materialsToBeChanged;             // at night, and in tunnels at noon
  std::vector<MaterialChange> materialsToBeChangedOnlyAtNight;  // also where the mirror is found
  engine::Ref<engine::Light> directionalLight;  // the sun; empty when the scene has none
  glm::vec4 orjDirectionalColor{1.f};  // sun colour for the time of day
  glm::vec4 orjAmbientColor{1.f};      // the scene's ambient before any tunnel
  bool oldIsInTunnel = false, oldIsInTunnelShadow = false;
  bool hasMirror = false;
  engine::MaterialPtr mirrorMat;
  float orjMirrorFresnelPower = 0, orjMirrorEmissionFactor = 1;  // outside tunnel shade
  float nightMirrorFresnelPower = 5, nightMirrorEmissionFactor = 0;
  float orjCameraFarDistance = 200, nightCameraFarDistance = 500;  // metres
  engine::Ref<engine::LensFlare> lensFlareTrans;  // the sun's flare, when the weather shows one
  static constexpr float kLensFlareLead = 20000;  // metres the flare stays ahead of the bike
  int runningShadeFades = 0;  // tunnel-shade fades still easing

  // --- input as this frame reads it (copied from the input controller when there is one)
  float tilt = 0;
  bool gasPressed = false;
  bool brakePressed = false;

  MotorMover() { executionOrder = 0; }
  ~MotorMover() override;

  // Takes the per-model values (before the first frame).
  void ApplyModel(const BikeModel& model);
  // Ride values from catalogue stat values (power, handling, braking).
  void ComputeRideValues(float powerValue, float handlingValue, float brakingValue);
  // Puts the bike at a position and makes it the rest position of the frame.
  void PlaceAt(const glm::vec3& position);

  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnTriggerEnter(engine::Component& other) override;
  void OnDestroy() override;
  void WriteReport(nlohmann::json& report) const override;

  // One rendered frame of the bike, with the input fields as they stand.
  void Step(float dt);
  // One physics step: hands, instruments, lane.
  void PhysicsStep();

  // --- engine and gearbox
  void HandleSpeed(float dt);
  void HandleGear(float dt);
  void HandleEngineSimulation(float dt);
  float GetEngineRPM(float dt);
  float CalculateEngineTorque();
  // The automatic gear for the current speed (the gear above the first, from the top, that would over-rev).
  int ChooseGear() const;
  void GearUp() { ShiftGear(curGear + 1); }
  void GearDown() { ShiftGear(curGear - 1); }
  void ShiftGear(int gear);
  int GetGear() const { return curGear; }
  float GetRpm() const { return curRpm; }
  float GetMaxSpeed() const { return maxSpeed; }
  float GetSpeedMs() const { return curSpeed; }
  float GetSpeedKmh() const;
  float GetWheelRPM() const;
  static float RpmToRds(float rpm) { return rpm * 0.1047197f; }
  static float RdsToRpm(float rds) { return rds * 9.5493f; }
  void ResetEngine();
  void EngineSoundStep(float dt);
  void RunEngineDown(float dt);
  void StopEngineSound();

  // --- motion
  glm::vec3 GetPosition() const;
  float GetPosX() const;
  float GetPosZ() const;
  float GetHorizontal() const { return tilt; }
  void StartWheelie();
  void EndWheelie();
  void WheelieStep(float dt);
  void HornPressed();
  void HornReleased();
  void Crash();
  void ResetMotor(bool isResuming);
  void BlinkMotor();
  bool IsBlinking() const { return blinking_; }
  // A vehicle hit that the bike survives: slows to the vehicle's speed less the decrease (km/h) and
  // is pushed clear of it.
  void HitTrafficSlowly(TrafficContact& vehicle, float speedDecreaseKmh);
  void HitMotoPolice(TrafficContact& rider);
  void HitDame();
  void Attack();
  // The contact rules for a traffic vehicle (survive, remove, or crash).
  void HandleTrafficContact(TrafficContact& vehicle);
  void CollectCash(engine::GameObject& cash);
  void UpdateLane(const TrafficSegment& segment);

  // --- lights and ambience
  void SetUpLights();   // before the first frame
  void LightsStep();    // once per physics step
  void ApplyMaterialChanges(const std::vector<MaterialChange>& changes);
  void ChangeMaterialsToOriginal();
  // The beam for the horn, the time of day and the tunnel.
  SpotLightState ChooseSpotLightState() const;
  void ApplySpotLightState(SpotLightState state);
  // Darkens (entering tunnel shade) or brightens the scene, ambient, sun, view distance, mirror
  // and (at noon) the cockpit display, each frame at a rate that grows with the speed.
  void StartShadeFade(bool entering);
  // One frame of a shade fade: v moves toward the target by speed (world units per second) × 0.06 × dt.
  static float ShadeFadeStep(float v, float target, float speed, float dt);
  bool ModelVisible() const { return modelVisible_; }
  void SetModelVisible(bool visible);

 private:
  void ReadInput();
  void KeyboardControls();
  bool EdgeStep();  // false when the bike crashed
  void Steering(float dt);
  void Orientation();
  void PushClear(float otherX, float otherZ, float otherFrontLength, float otherHalfWidth);
  engine::Sequence WheeliePreparation();
  engine::Sequence ShadeFade(float target);
  void ApplyShade(float v);
  engine::Sequence Blinking();
  CameraShaker* Shaker() const;
  CameraMover* CameraRig() const;

  engine::audio::EngineSound engineSound_;
  bool soundStarted_ = false;
  bool modelVisible_ = true;
  bool blinking_ = false;
  engine::SequenceHandle blinkHandle_;
  engine::SequenceHandle wheelieHandle_;
  bool lastThrottleForHands_ = false;
  bool lastBrakeForHands_ = false;
  bool rideValuesReady_ = false;
  bool lightsReady_ = false;
  engine::Ref<TerrainManager> road_;
  engine::Ref<engine::Camera> camera_;
};
