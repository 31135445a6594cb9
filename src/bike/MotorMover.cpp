/*
 * Drives the player's motorbike frame by frame: input becomes speed, gear, engine torque, lane
 * position, lean, wheelie and engine sound. Update copies the input and calls Step, which runs its
 * stages in a fixed order because later stages read what earlier ones wrote; FixedUpdate refreshes
 * the volume limit, gauges and lane number. Trigger contacts end in a push, a slowdown or a crash,
 * and ResetMotor puts the bike back on the road. lastLocalPos holds the authoritative position, so
 * code that moves the bike between steps must update it too. ApplyModel has to precede
 * ComputeRideValues, which reads the gear ratio it sets.
 */
#include "bike/MotorMover.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "audio/AudioManager.h"
#include "bike/AnimMotoController.h"
#include "bike/CameraMover.h"
#include "bike/CameraShaker.h"
#include "bike/Haptics.h"
#include "bike/MotorManager.h"
#include "bike/TrafficContact.h"
#include "core/ControllerStates.h"
#include "core/GameManager.h"
#include "core/GameStateManager.h"
#include "core/Globals.h"
#include "core/InputController.h"
#include "save/PlayerStats.h"
#include "core/TrafficSegment.h"
#include "hud/InGameHUDManager.h"
#include "platform/input/Input.h"
#include "platform/physics/TriggerVolume.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Time.h"
#include "platform/runtime/Tween.h"

namespace {
constexpr float kKmh = 0.4f;  // km/h → internal speed
// Limits a smoothing factor to 0..1 so that "value += (target - value) * Rate(k * dt)" cannot
// overshoot. With k = 10, a 0.2 s frame gives 2, which is cut to 1 and lands exactly on the
// target.
float Rate(float k) { return std::clamp(k, 0.f, 1.f); }
bool Running() { return GameStateManager::gameState == GameState::Running; }
bool Finished() { return GameStateManager::gameState == GameState::Finished; }
bool ManualGears() { return ControllerStates::gearType == GearType::Manual; }
// The frame time that keeps running during a pause, at most 0.1 s per frame then.
float PauseSafeDeltaTime() {
  // While paused the scaled frame time is close to zero, so the engine fade would hang; real time
  // lets the sound die away.
  if (engine::Time::TimeScale() < 0.1f) return std::min(engine::Time::RealDeltaTime(), 0.1f);
  return engine::Time::DeltaTime();
}
}  // namespace

MotorMover::~MotorMover() = default;

// ---------------------------------------------------------------- set-up

void MotorMover::ApplyModel(const BikeModel& m) {
  // Forward gears start at index 2, and GetEngineRPM indexes this list with curGear without
  // checking. A list shorter than three entries is therefore replaced by the default model's list.
  GearRatio = m.gearRatio.size() >= 3 ? m.gearRatio : BikeModel{}.gearRatio;
  FinalGearRatio = m.finalGearRatio;
  GearRpmRatio = m.gearRpmRatio;
  MaxEngineRPM = m.maxEngineRPM;
  MinEngineRPM = m.minEngineRPM;
  MinSoundRPM = m.minSoundRPM;
  MaxEngineTorque = m.maxEngineTorque;
  hasRevLimiter = m.hasRevLimiter;
  revLimiterVolumeCoeff = m.revLimiterVolumeCoeff;
  revLimiterPitchCoeff = m.revLimiterPitchCoeff;
  maxEngineVolume = m.maxEngineVolume;
  engineSoundPitch = m.engineSoundPitch;
  halfWidth = m.halfWidth;
  quarterWidth = halfWidth * 0.5f;
  frontLength = m.frontLength;
  wheeliePos = m.wheeliePivot;
  wheelieCamHeightCoeff = m.wheelieCamHeightCoeff;
  rotateHandleAroundZ = m.rotateHandleAroundZ;
  cluster = m.cluster;
  curRpm = MinEngineRPM;
  curMaxEngineVolume = targetEngineVolume = maxEngineVolume;
  curEnginePitch = engineSoundPitch;
}

// Turns upgrade values into internal units. A power value of 100 gives a top speed of 0.4 * (90 +
// 84) = 69.6, and 0 still gives 33.6. A braking value of 100 gives 0.4 * (55 + 12) = 26.8 units
// lost per second. Acceleration scales with top speed and FinalGearRatio, so this must run again
// if either input changes.
void MotorMover::ComputeRideValues(float powerValue, float handlingValue, float brakingValue) {
  maxSpeed = kKmh * (powerValue * 0.9f + 84.f);
  maxAcceleration = maxSpeed * (FinalGearRatio * EngineTorqueConstant * mSpeedTorqueCoeff) / 140.f;
  handling = handlingValue * 5.f + 300.f;
  braking = kKmh * (brakingValue * 0.55f + 12.f);
  rideValuesReady_ = true;
}

// Both positions change together; with the transform alone, the next Step would restore the old
// lastLocalPos and cancel the move.
void MotorMover::PlaceAt(const glm::vec3& position) {
  transform().localPosition = position;
  lastLocalPos = position;
}

void MotorMover::Awake() {
  lastLocalPos = transform().localPosition;
  wheelieState = WheelieState::Charging;
  hp = 5;
  quarterWidth = halfWidth * 0.5f;
  // baseSpeed is the floor for braking and drag, 0.4 * 20 = 8 units, so the bike rolls on by
  // itself. A slow vehicle hit can still push the speed below it.
  baseSpeed = curSpeed = kKmh * 20.f;
  curRpm = MinEngineRPM;
  curLoad = minLoad;
  curEngineVolume = 0;
  curMaxEngineVolume = targetEngineVolume = maxEngineVolume;
}

void MotorMover::Start() {
  // The player's upgrades must be in place before they become ride values.
  MotorManager::EnsurePlayerStateLoaded();
  const MotorProperties& entry = MotorManager::SelectedEntry();
  // Values computed before Start are kept; the selected garage entry only fills in when nobody has
  // called ComputeRideValues.
  if (!rideValuesReady_) ComputeRideValues(entry.PowerValue(), entry.HandlingValue(), entry.BrakingValue());
  if (eventName.empty()) eventName = entry.soundEventName;

  AudioManager* audio = AudioManager::Instance();
  // A missing sound model is only logged; the engine sound is started with the same name
  // regardless.
  if (audio && !audio->FindBikeSound(eventName)) {
    engine::Log::Warn("no engine sound model for \"{}\"; the synthesiser picks its own voice", eventName);
  }
  soundStarted_ = engineSound_.Start(eventName);
  if (soundStarted_) {
    // Starts silent; EngineSoundStep then raises the volume gradually towards the current limit.
    engineSound_.SetVolume(0);
    engineSound_.SetRpm(MinEngineRPM);
    engineSound_.SetLoad(minLoad);
    engineSound_.SetPitch(engineSoundPitch);
  }
  SetUpLights();
}

void MotorMover::OnDestroy() { StopEngineSound(); }

void MotorMover::StopEngineSound() {
  // The flag makes a repeated call harmless and also stops the per-frame code from sending values
  // to a stopped sound.
  if (soundStarted_) engineSound_.Stop();
  soundStarted_ = false;
}

CameraShaker* MotorMover::Shaker() const { return CameraShaker::Instance(); }

CameraMover* MotorMover::CameraRig() const { return Object().GetComponent<CameraMover>(); }

// ---------------------------------------------------------------- per frame

void MotorMover::ReadInput() {
  if (const InputController* in = InputController::Instance()) {
    tilt = in->tilt;
    gasPressed = in->gasPressed;
    brakePressed = in->brakePressed;
  }
}

void MotorMover::Update() {
  ReadInput();
  Step(engine::Time::DeltaTime());
}

// Advances the bike by dt seconds using the input fields already set. Speed comes before gear, and
// gear before engine simulation, so the throttle works with the torque computed in the previous
// step while rpm uses the new speed and gear.
void MotorMover::Step(float dt) {
  engine::Transform& t = transform();

  // 1. A finished run: the engine winds down; a completed mission rolls the bike to a stop.
  if (Finished()) {
    RunEngineDown(dt);
    EndWheelie();
    const GameManager* gm = GameManager::Instance();
    if (gm && gm->isMissionCompleted) {
      if (curSpeed >= 0) {
        // Losing half of maxSpeed per second brings a bike at top speed to rest in two seconds.
        // The step that takes curSpeed below zero adds no distance, and after it the block is
        // skipped.
        curSpeed -= maxSpeed / 2.f * dt;
        t.localPosition.z += std::max(curSpeed, 0.f) * dt;
        lastLocalPos = t.localPosition;
      }
      return;
    }
    // A run that finished without a crash or a completed mission falls through, so the bike keeps
    // riding through the normal stages.
    if (isCrashed) return;
  }

  // 2. Undo displacement by others since the last frame.
  t.localPosition = lastLocalPos;
  isScrapingLeft = isScrapingRight = false;

  // 3. Re-arm edge hits once well inside the road.
  const float x = t.localPosition.x;
  // The margin is two half widths, well beyond the quarter width at which EdgeStep reports
  // contact, so a bike wobbling along the edge does not replay the impact. Until this re-arms, the
  // throttle has no effect and a wheelie cannot start.
  if (!canPlayHit && x > GameStateManager::terrainLeftBorder + 2.f * halfWidth &&
      x < GameStateManager::terrainRightBorder - 2.f * halfWidth) {
    canPlayHit = true;
  }

  // 4. Edges.
  if (!EdgeStep()) return;

  // 5. Scrape sound.
  if (AudioManager* audio = AudioManager::Instance()) {
    if (Running() && (isScrapingLeft || isScrapingRight)) {
      audio->PlayMetalScrapeLoop();
    } else {
      audio->StopMetalScrapeLoop();
    }
  }

  // 6. Engine.
  curTiltEffectOnSpeed = 1.f - std::min(GetSpeedKmh() * 0.005f, 1.f) * std::fabs(tilt);
  HandleSpeed(dt);
  HandleGear(dt);
  HandleEngineSimulation(dt);

  // 7. A vehicle hit's after-effect lasts half a second.
  if (hasHitVehicle) {
    vehicleHitTimer += dt;
    if (vehicleHitTimer > 0.5f) {
      hasHitVehicle = false;
      vehicleHitTimer = 0;
    }
  }

  // 8, 9. Steering and movement.
  Steering(dt);
  curStrafe = curMotorRotation * 0.8f * dt;
  t.localPosition += glm::vec3(curStrafe, 0.f, curSpeed * dt);
  // Lets the bike overshoot a border by at most one unit; EdgeStep sees that on the next step and
  // moves it back inside or crashes it.
  t.localPosition.x = std::clamp(t.localPosition.x, GameStateManager::terrainLeftBorder - 1.f,
                                 GameStateManager::terrainRightBorder + 1.f);
  // Saved before Orientation lowers or raises y, so the height correction starts afresh on the
  // next step instead of adding up.
  lastLocalPos = t.localPosition;

  // 10, 11.
  KeyboardControls();
  WheelieStep(dt);

  // 12. Lean and wheelie pitch; the rear wheel stays on the road.
  Orientation();

  // 13. Handlebar.
  handleRotateAmount += (tilt * 10.f - handleRotateAmount) * Rate(dt * 10.f);
  // Models differ in the axis their handlebar part turns around, hence the choice between z and y.
  if (handleWheelTrans) {
    handleWheelTrans->transform.SetLocalEulerAngles(rotateHandleAroundZ ? glm::vec3(0, 0, handleRotateAmount)
                                                                        : glm::vec3(0, handleRotateAmount, 0));
  }

  // 14. Engine load and sound.
  EngineSoundStep(dt);

  // 15. Brake shake rides on the speed shake.
  const float kmh = GetSpeedKmh();
  if (brakePressed) {
    // The extra shake builds up slowly towards five times the speed above 20 km/h, for instance
    // towards 400 at 100 km/h. Below 20 km/h the target is negative and calms the shake. Releasing
    // the brake drops it at once.
    brakeShakeAmount += ((kmh - 20.f) * 5.f - brakeShakeAmount) * Rate(dt);
  } else {
    brakeShakeAmount = 0;
  }
  if (CameraShaker* shaker = Shaker()) shaker->ShakeWithSpeed(brakeShakeAmount + kmh);

  // 16. Stalled against a vehicle: back on the road.
  if (kmh < 3.f) {
    isCrashed = true;
    ++crashCount;
    ResetMotor(false);
  }
}

// Handles contact with the road borders and returns false only when it crashed the bike. At speed
// in Career or Endless contact is a crash; otherwise the bike is set back inside, and the first
// touch costs 13 km/h. Blinking after a reset rules out the crash, because motorState is then not
// Going.
bool MotorMover::EdgeStep() {
  engine::Transform& t = transform();
  const float right = GameStateManager::terrainRightBorder;
  const float left = GameStateManager::terrainLeftBorder;
  const float x = t.localPosition.x;
  const bool atRight = x > right - quarterWidth;
  const bool atLeft = !atRight && x < left + quarterWidth;
  if (!atRight && !atLeft) return true;

  const GameMode mode = GameStateManager::gameMode;
  if (Running() && GetSpeedKmh() > GameStateManager::minOvertakeSpeed &&
      GameStateManager::motorState == MotorState::Going && (mode == GameMode::Career || mode == GameMode::Endless)) {
    Crash();
    return false;
  }
  EndWheelie();
  // The bike rests exactly on the contact limit, which the strict comparisons above no longer
  // count as contact. It must steer outward again to touch.
  t.localPosition = {atRight ? right - quarterWidth : left + quarterWidth, 0.f, t.localPosition.z};
  if (canPlayHit) {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayCarImpact();
    canPlayHit = false;
    // The loss is 13 * 0.4 = 5.2 units, but the result is not below baseSpeed. canPlayHit is now
    // false, so this happens once per touch rather than on each frame along the edge.
    curSpeed = std::max(baseSpeed, curSpeed - 13.f * kKmh);
    if (CameraShaker* shaker = Shaker()) shaker->CrashWithSpeed(GetSpeedKmh());
  }
  if (!GameStateManager::isInCrossroad) {
    // Scraping needs steering into the border; a bike that merely rests there or steers away stays
    // quiet.
    if (atRight && tilt > 0) isScrapingRight = true;
    if (atLeft && tilt < 0) isScrapingLeft = true;
  }
  return true;
}

void MotorMover::Steering(float dt) {
  const float wheelie = wheelieState == WheelieState::Wheeling ? 1.8f : 1.f;
  // Turn rate grows with speed and handling. With handling 300 and speed 40 at full tilt it is 0.6
  // + 2.5 + 10 = 13.1, and 1.8 times that in a wheelie. curMotorRotation drives both the sideways
  // movement and the visible lean.
  const float target = (handling * 0.002f + ((curSpeed - 15.f) * 0.1f + 10.f)) * tilt * wheelie;
  curMotorRotation += (target - curMotorRotation) * Rate(motorRotationDamping * dt);
  if (hasHitVehicle) {
    // The bike cannot steer into the vehicle it just touched.
    if (vehicleHitLocation == HitLocation::Left) curMotorRotation = std::min(curMotorRotation, 0.f);
    if (vehicleHitLocation == HitLocation::Right) curMotorRotation = std::max(curMotorRotation, 0.f);
  }
}

void MotorMover::Orientation() {
  engine::Transform& t = transform();
  t.SetLocalEulerAngles({-curWheelieValue, 0.f, -curMotorRotation * 0.8f});
  // The rotation must be set first: TransformPoint then gives the height to which it moved the
  // rear pivot, and subtracting that puts the pivot at height zero.
  t.localPosition.y -= t.TransformPoint(wheeliePos).y;
}

void MotorMover::KeyboardControls() {
  using engine::Input;
  using engine::Key;
  // The wheelie lasts as long as W is held: letting go cancels the preparation or drops the front
  // wheel.
  if (Input::GetKeyDown(Key::W)) StartWheelie();
  if (Input::GetKeyUp(Key::W)) EndWheelie();
  if (Input::GetKeyDown(Key::R)) HornPressed();
  if (Input::GetKeyUp(Key::R)) HornReleased();
  if (ManualGears()) {
    if (Input::GetKeyDown(Key::A)) GearUp();
    if (Input::GetKeyDown(Key::Z)) GearDown();
  }
  InputController* in = InputController::Instance();
  if (!in) return;
  if (Input::GetKeyDown(Key::Left)) in->OnLeftButtonPressed();
  if (Input::GetKeyUp(Key::Left)) in->OnLeftButtonReleased();
  if (Input::GetKeyDown(Key::Right)) in->OnRightButtonPressed();
  if (Input::GetKeyUp(Key::Right)) in->OnRightButtonReleased();
  if (Input::GetKeyDown(Key::Up)) in->OnLeftThrottlePressed();
  if (Input::GetKeyUp(Key::Up)) in->OnLeftThrottleReleased();
  if (Input::GetKeyDown(Key::Down)) in->OnLeftBrakePressed();
  if (Input::GetKeyUp(Key::Down)) in->OnLeftBrakeReleased();
}

// ---------------------------------------------------------------- engine and gearbox

float MotorMover::GetSpeedKmh() const { return curSpeed * GameStateManager::msToKmhFactor; }

float MotorMover::GetWheelRPM() const { return curSpeed * 6.f * GameStateManager::msToKmhFactor; }

// Braking takes precedence over the throttle while above baseSpeed. The throttle is dead during a
// gear change and after an edge or vehicle hit, so the bike cannot power straight back into what
// it struck.
void MotorMover::HandleSpeed(float dt) {
  const bool wheeling = wheelieState == WheelieState::Wheeling;
  const bool afterHit = !canPlayHit || hasHitVehicle;
  if (brakePressed && curSpeed > baseSpeed) {
    // With the front wheel up the brakes have a tenth of their strength.
    curSpeed = std::max(curSpeed - braking * dt * (wheeling ? 0.1f : 1.f), baseSpeed);
  } else if (gasPressed && !changingGear && !afterHit && maxSpeed > 0) {
    const float ratio = GearRatio[static_cast<size_t>(curGear)];
    // The first factor fades the pull from 1 at standstill to 0.3 at maxSpeed; the maxSpeed > 0
    // test above protects this division. A wheelie accelerates 2.5 times as hard.
    curSpeed += (1.f - 0.7f * curSpeed / maxSpeed) * mEngineProducedTorque * ratio * maxAcceleration * dt *
                curTiltEffectOnSpeed * (wheeling ? 2.5f : 1.f);
    curSpeed = std::min(curSpeed, maxSpeed);
  }
  // A drag of 3 km/h per second, throttle or not.
  if (curSpeed > baseSpeed && !changingGear) curSpeed = std::max(curSpeed - kKmh * 3.f * dt, baseSpeed);
}

// Picks the lowest forward gear that keeps the revs 100 below the maximum, assuming ratios fall as
// the index rises. With MaxEngineRPM 10000 and w = 4000 the limit is 9900 / 4000 = 2.475. For
// ratios 3.0, 2.2 and 1.7 at indices 2 to 4, 2.2 passes and 3.0 does not, so the answer is 3.
int MotorMover::ChooseGear() const {
  const int n = static_cast<int>(GearRatio.size());
  // With fewer than four entries index 2 is the sole forward gear, so there is nothing to choose.
  if (n < 4) return 2;
  const float w = GetWheelRPM() * FinalGearRatio * GearRpmRatio;
  if (w <= 0) return 2;
  const float limit = (MaxEngineRPM - 100.f) / w;
  for (int i = n - 2; i >= 2; --i) {
    if (GearRatio[static_cast<size_t>(i)] > limit) return i + 1;
  }
  return 2;
}

void MotorMover::HandleGear(float dt) {
  if (changingGear) {
    // The first step after ShiftGear only loads the timer; later steps count it down. Until it
    // runs out, throttle, drag and engine simulation all pause.
    if (!handlingChangingGear) {
      handlingChangingGear = true;
      gearChangeTimer = kGearChangeSeconds;
    } else {
      gearChangeTimer -= dt;
      // The small tolerance absorbs float rounding, so a remainder just above zero does not cost
      // another frame.
      if (gearChangeTimer <= 1e-6f) {
        changingGear = false;
        handlingChangingGear = false;
      }
    }
    return;
  }
  if (curGear < 2) return;
  const float w = GetWheelRPM() * FinalGearRatio * GearRpmRatio;
  if (w <= 10.f) return;
  const int gear = ChooseGear();
  // In automatic mode this call comes on each step that gets here, even when the gear stays the
  // same. ShiftGear then still sets mClutchEffect, which keeps the rpm smoothing in GetEngineRPM
  // switched on.
  if (!ManualGears()) ShiftGear(gear);
}

void MotorMover::HandleEngineSimulation(float dt) {
  // Rpm and torque keep their last values while the gear changes.
  if (changingGear) return;
  // The manual cap lies just above the cut-off at MaxEngineRPM - 105 in CalculateEngineTorque, so
  // the limiter can be reached. In automatic the cut-off is MaxEngineRPM - 5.
  const float upper = ManualGears() ? MaxEngineRPM - 100.f : MaxEngineRPM;
  curRpm = std::clamp(GetEngineRPM(dt), MinEngineRPM, upper);
  // The factor is 2π/60, rpm to radians per second. The clamp at 10 is reached by a change of
  // about 95 rpm and keeps a sudden jump from producing a huge inertial torque. prevRpm may be
  // updated only after this.
  mEngineEngineRadDiff = std::clamp((curRpm - prevRpm) * 0.1047197f, -10.f, 10.f);
  mEngineProducedTorque = CalculateEngineTorque();
  prevRpm = curRpm;
}

float MotorMover::GetEngineRPM(float dt) {
  const float r = GetWheelRPM() * GearRatio[static_cast<size_t>(curGear)] * FinalGearRatio * 0.5f;
  // A jump of 1000 rpm or more, or a clutch action, starts a glide towards the wheel-driven value.
  // The glide ends within 50 rpm of it; after that the value is followed directly.
  if (std::fabs(r - mRpmForInternalUsage) >= 1000.f || mClutchRpmSmooth || mClutchEffect) {
    mRpmForInternalUsage += (r - mRpmForInternalUsage) * Rate(dt * 10.f);
    mClutchRpmSmooth = true;
    if (std::fabs(mRpmForInternalUsage - r) < 50.f) {
      mClutchRpmSmooth = false;
      mClutchEffect = false;
    }
    return mRpmForInternalUsage;
  }
  mRpmForInternalUsage = r;
  return r;
}

float MotorMover::CalculateEngineTorque() {
  // No friction just above idle, otherwise a fixed part plus one that grows with revs.
  const float damping = (curRpm > -MinEngineRPM && curRpm < MinEngineRPM + 20.f)
                            ? 0.f
                            : EngineFriction + EngineFriction * curRpm * 0.1047197f;
  const float inertial = mEngineEngineRadDiff * 30.f;
  float throttle = gasPressed ? 1.f : 0.f;
  if (ManualGears()) {
    if (curRpm > MaxEngineRPM - 105.f || changingGear) {
      throttle = 0;
      // The stuttering limiter sound needs a higher gear to shift into; in top gear the throttle
      // is cut without it.
      if (hasRevLimiter && curGear < static_cast<int>(GearRatio.size()) - 1) {
        rpmForRevLimiter = curRpm;
        isRevLimiterActive = true;
        curEnginePitch = engineSoundPitch * revLimiterPitchCoeff;
      }
    }
    // Checked after the activation above, so releasing the throttle at the limit silences the
    // limiter in the same call. With the throttle held it stays active even if the revs fall back,
    // until a shift, brake or wheelie.
    if (isRevLimiterActive && (!gasPressed || brakePressed || wheelieState == WheelieState::Preparing ||
                               wheelieState == WheelieState::Wheeling || changingGear)) {
      isRevLimiterActive = false;
      curEnginePitch = engineSoundPitch;
    }
  } else if (curRpm > MaxEngineRPM - 5.f || changingGear) {
    throttle = 0;
  }
  mEngineDampingTorque = damping;
  mEngineInertialTorque = inertial;
  // At full throttle damping cancels out and MaxEngineTorque - inertial remains; with the throttle
  // closed the result is -damping - inertial. A rad difference of 2 makes inertial 60.
  return throttle * (MaxEngineTorque + damping) - damping - inertial;
}

void MotorMover::ShiftGear(int gear) {
  // Rejects requests below the first forward gear or past the last one, which keeps curGear a
  // valid index into GearRatio.
  if (gear < 2 || gear >= static_cast<int>(GearRatio.size())) return;
  mClutchEffect = true;
  if (gear == curGear) return;
  curGear = gear;
  changingGear = true;
  if (leftHandAnimator) leftHandAnimator->SetTrigger("activateClutch");
  isRevLimiterActive = false;
  curEnginePitch = engineSoundPitch;
}

void MotorMover::ResetEngine() {
  // Index 2 is first gear; the display and the report subtract one from it. Any shift in progress
  // is dropped as well, so the throttle responds at once.
  curGear = 2;
  curSpeed = baseSpeed;
  curRpm = MinEngineRPM;
  curLoad = minLoad;
  mEngineProducedTorque = mEngineDampingTorque = mEngineInertialTorque = mEngineEngineRadDiff = 0;
  mRpmForInternalUsage = 0;
  changingGear = handlingChangingGear = false;
  isRevLimiterActive = false;
  curEnginePitch = engineSoundPitch;
}

void MotorMover::EngineSoundStep(float dt) {
  const float loadTarget = (gasPressed && !brakePressed) ? maxLoad : minLoad;
  // Tilt scales only the part above minLoad, so a hard lean at speed makes the engine sound as if
  // the throttle were closed.
  curLoad += (minLoad + (loadTarget - minLoad) * curTiltEffectOnSpeed - curLoad) * Rate(dt * 5.f);

  const AudioManager* audio = AudioManager::Instance();
  const bool muted = audio && audio->sfxMute;
  const bool paused = engine::Time::TimeScale() < 0.1f;
  float v = curRpm;
  if (!Running()) {
    curEngineVolume += (0.f - curEngineVolume) * Rate(dt * 2.6f);
  } else {
    const float safeDt = PauseSafeDeltaTime();
    if (paused || muted) {
      targetEngineVolume = 0;
      curEngineVolume += (0.f - curEngineVolume) * Rate(engineVolumeSmooth * 2.f * safeDt);
    } else if (isRevLimiterActive) {
      // The limiter pulses: a short quiet phase, a longer loud one.
      revLimiterTimer += dt;
      // Quiet for 0.036 s at 55 % volume, then loud for 0.06 s. The volume is set directly, since
      // smoothing would blur the pulses.
      const float phaseVolume = curMaxEngineVolume * revLimiterVolumeCoeff * (isRpmLimiterSoundLow ? 0.55f : 1.f);
      if (isRpmLimiterSoundLow && revLimiterTimer >= 0.036f) {
        isRpmLimiterSoundLow = false;
        revLimiterTimer = 0;
      } else if (!isRpmLimiterSoundLow && revLimiterTimer >= 0.06f) {
        isRpmLimiterSoundLow = true;
        revLimiterTimer = 0;
      }
      curEngineVolume = phaseVolume;
    } else {
      targetEngineVolume = curMaxEngineVolume;
      curEngineVolume += (targetEngineVolume - curEngineVolume) * Rate(engineVolumeSmooth * safeDt);
    }
    if (wheelieState == WheelieState::Wheeling) {
      curRpmSoundForWheelie += (curRpm + 0.1f * MaxEngineRPM - curRpmSoundForWheelie) * Rate(dt * 5.f);
      // In a wheelie the pitch strives for a tenth of MaxEngineRPM above the real revs. The lower
      // bound sinks as the charge drains. The charge stays within 0..1, so it cannot exceed the
      // upper bound, which std::clamp requires.
      curRpmSoundForWheelie = std::clamp(curRpmSoundForWheelie, (MaxEngineRPM - 500.f) * curWheelieCharge,
                                         MaxEngineRPM - 500.f);
      v = curRpmSoundForWheelie;
    } else if (wheelieState == WheelieState::Preparing) {
      curRpmSoundForWheelie += (targetRpmSoundForWheelie - curRpmSoundForWheelie) * Rate(dt * 5.f);
      v = curRpmSoundForWheelie;
    } else {
      v = isRevLimiterActive ? rpmForRevLimiter : curRpm;
    }
    // Keeps the value in step with what was last played, so the wheelie stages glide from the
    // current note.
    curRpmSoundForWheelie = v;
  }
  // Stretches the range MinEngineRPM..MaxEngineRPM linearly onto MinSoundRPM..MaxEngineRPM. With
  // 1000, 11000 and a MinSoundRPM of 3000, 6000 rpm is sent as 3000 + 8000 * 0.5 = 7000. Values
  // below MinEngineRPM extrapolate downwards, hence the floor at zero when sent.
  sentSoundRpm = MinSoundRPM + (MaxEngineRPM - MinSoundRPM) * (v - MinEngineRPM) / (MaxEngineRPM - MinEngineRPM);
  if (soundStarted_) {
    engineSound_.SetVolume(curEngineVolume);
    engineSound_.SetPitch(curEnginePitch);
    engineSound_.SetRpm(std::max(sentSoundRpm, 0.f));
    engineSound_.SetLoad(curLoad);
  }
}

void MotorMover::RunEngineDown(float dt) {
  // Falls by 10000 rpm per second, so 9000 rpm reaches an idle of 1000 in 0.8 s.
  curRpm = std::max(curRpm - 10000.f * dt, MinEngineRPM);
  curEngineVolume += (0.f - curEngineVolume) * Rate(engineVolumeSmooth * dt);
  sentSoundRpm = curRpm;
  if (soundStarted_) {
    engineSound_.SetVolume(curEngineVolume);
    engineSound_.SetRpm(curRpm);
    engineSound_.SetLoad(minLoad);
  }
}

// ---------------------------------------------------------------- per physics step

void MotorMover::FixedUpdate() {
  const AudioManager* audio = AudioManager::Instance();
  const float sfxVolume = audio ? audio->sfxVolume : 0.7f;
  // Re-read on each physics step, so a changed volume setting or mute takes effect during the
  // ride. EngineSoundStep fades towards this limit.
  curMaxEngineVolume = (audio && audio->sfxMute) ? 0.f : sfxVolume * maxEngineVolume;
  if (!Finished()) PhysicsStep();
}

void MotorMover::PhysicsStep() {
  // The right hand follows the throttle and grabs the brake.
  if (gasPressed != lastThrottleForHands_) {
    lastThrottleForHands_ = gasPressed;
    if (rightHandAnimator) rightHandAnimator->SetBool("throttle", gasPressed);
  }
  if (brakePressed && !lastBrakeForHands_ && rightHandAnimator) rightHandAnimator->SetTrigger("brake");
  lastBrakeForHands_ = brakePressed;

  LightsStep();

  if (Running()) {
    const float kmh = GetSpeedKmh();
    // The needle follows the unit printed on this bike's dial, while the digital readout below
    // follows the player's unit setting.
    const float s = cluster.isAnalogSpeedIndicatorMph ? kmh * 0.621371f : kmh;
    // Linear between the dial's end angles. With 120 at zero, -120 at a maximum of 240, a speed of
    // 60 gives 120 - 60 = 60. The dial maximum must not be zero.
    speedNeedleAngle = cluster.analogSpeedIndicatorAngleAtZero +
                       s * (cluster.analogSpeedIndicatorAngleAtMax - cluster.analogSpeedIndicatorAngleAtZero) /
                           cluster.maxAnalogSpeedIndicatorValue;
    rpmNeedleAngle = cluster.analogRpmIndicatorAngleAtZero +
                     curRpm * (cluster.analogRpmIndicatorAngleAtMax - cluster.analogRpmIndicatorAngleAtZero) /
                         cluster.maxAnalogRpmIndicatorValue;
    digitalSpeed = static_cast<int>(Globals::speedUnit == SpeedUnit::Mph ? kmh * 0.621371f : kmh);
    digitalRpm = static_cast<int>(curRpm);
    digitalGear = curGear - 1;
  }

  if (const GameManager* gm = GameManager::Instance()) UpdateLane(gm->activeTrafficSegment);
}

// Finds the lane under the bike. Own lanes must be listed from left to right and opposite lanes
// from the middle outwards, since the first match wins. With width 4, own lanes at 2 and 6 and
// opposite ones at -2 and -6, x = 5 is own lane 1 and x = -3 is opposite lane 0. A segment without
// lanes leaves the previous result.
void MotorMover::UpdateLane(const TrafficSegment& s) {
  if (s.lanes.empty()) return;
  const float x = transform().localPosition.x;
  const float half = s.laneWidth * 0.5f;
  const bool twoWay = s.hasOppositeLanes && !s.oppositeLanes.empty();
  if (twoWay && x < s.lanes.front() - half) {
    isOnOppositeLane = true;
    // Preset to the outermost lane, which stays in force if the bike is beyond its outer edge.
    laneId = static_cast<int>(s.oppositeLanes.size()) - 1;
    for (size_t i = 0; i < s.oppositeLanes.size(); ++i) {
      if (x > s.oppositeLanes[i] - half) {
        laneId = static_cast<int>(i);
        break;
      }
    }
  } else {
    isOnOppositeLane = false;
    laneId = static_cast<int>(s.lanes.size()) - 1;
    for (size_t i = 0; i < s.lanes.size(); ++i) {
      if (x < s.lanes[i] + half) {
        laneId = static_cast<int>(i);
        break;
      }
    }
  }
  // Keeping left, the bike's own lanes are the mirrored ones.
  if (twoWay && Globals::driveOnLeft) isOnOppositeLane = !isOnOppositeLane;
}

// ---------------------------------------------------------------- wheelie

void MotorMover::StartWheelie() {
  // Needs a full charge, and a bike that has come clear of its last edge hit.
  if (wheelieState != WheelieState::Charged || !canPlayHit) return;
  wheelieState = WheelieState::Preparing;
  curRpmSoundForWheelie = curRpm;
  targetRpmSoundForWheelie = MaxEngineRPM - 500.f;
  // Stops a preparation that was cancelled but has not yet noticed; otherwise it would see the new
  // Preparing state and run alongside the new one.
  StopSequence(wheelieHandle_);
  wheelieHandle_ = StartSequence(WheeliePreparation());
}

engine::Sequence MotorMover::WheeliePreparation() {
  // A double blip of the throttle, then the front wheel comes up.
  float elapsed = 0;
  while (wheelieState == WheelieState::Preparing) {
    // The target is high up to 0.2 s, low until 0.3 s and high again until 0.6 s, which gives the
    // two blips. If EndWheelie changes the state meanwhile, the loop ends without lifting the
    // wheel.
    targetRpmSoundForWheelie = (elapsed >= 0.2f && elapsed < 0.3f) ? MinSoundRPM : MaxEngineRPM - 500.f;
    if (elapsed >= 0.6f) {
      wheelieState = WheelieState::Wheeling;
      isWheelingRight = curStrafe > 0;
      break;
    }
    co_await engine::NextFrame();
    elapsed += engine::Time::DeltaTime();
  }
}

// Cancelling during preparation keeps the full charge; ending a real wheelie spends whatever is
// left. In the other states the call does nothing, so hits and resets can call it freely.
void MotorMover::EndWheelie() {
  if (wheelieState == WheelieState::Preparing) {
    wheelieState = WheelieState::Charged;
  } else if (wheelieState == WheelieState::Wheeling) {
    wheelieState = WheelieState::Charging;
    curWheelieCharge = 0;
  }
}

void MotorMover::WheelieStep(float dt) {
  if (wheelieState == WheelieState::Charging) {
    // An empty charge takes 10 s to fill, and a full one lasts about 8.3 s at 0.12 per second.
    curWheelieCharge += 0.1f * dt;
    if (curWheelieCharge >= 1.f) {
      curWheelieCharge = 1.f;
      wheelieState = WheelieState::Charged;
    }
  }
  if (wheelieState == WheelieState::Wheeling) {
    // Remembers how high the wheel was, which sets the strength of the landing shake once it is
    // down.
    maxWheelieValue = curWheelieValue;
    elapsedWheelieTime += dt;
    elapsedWheelieFallTime = 0;
    curWheelieValue += (36.f - curWheelieValue) * Rate(dt * 5.f);
    curWheelieCharge -= 0.12f * dt;
    if (curWheelieCharge <= 0) {
      curWheelieCharge = 0;
      wheelieState = WheelieState::Charging;
    }
  } else {
    elapsedWheelieFallTime += dt;
    elapsedWheelieTime = 0;
    if (curWheelieValue > 0.1f) {
      // The drop grows with the square of the time since the wheelie ended, so the wheel starts
      // down gently and then slams. The landing effects fire once, because the value is then zero
      // and the outer test fails.
      curWheelieValue -= 5.f * elapsedWheelieFallTime * elapsedWheelieFallTime;
      if (curWheelieValue <= 0.101f) {
        curWheelieValue = 0;
        if (CameraShaker* shaker = Shaker()) shaker->FallShake(maxWheelieValue);
        if (AudioManager* audio = AudioManager::Instance()) audio->PlayWheelieEnd();
      }
    }
  }
}

// ---------------------------------------------------------------- horn, attack

void MotorMover::HornPressed() {
  isHorning = true;
  if (AudioManager* audio = AudioManager::Instance()) audio->PlayMotorHorn();
}

void MotorMover::HornReleased() {
  isHorning = false;
  if (AudioManager* audio = AudioManager::Instance()) audio->StopMotorHorn();
}

void MotorMover::Attack() {
  const int a = engine::Random::Global().Range(0, 2);
  AnimMotoController* rider = Object().GetComponentInChildren<AnimMotoController>();
  if (!rider) return;
  if (const engine::GameObject* police = engine::FindWithTag("PoliceMoto")) {
    // Strikes towards the side the police rider is on, with a kick or a punch by chance. Without a
    // police rider chance picks the side instead, and it is a kick.
    if (GetPosX() > police->transform.Position().x) {
      a == 0 ? rider->LeftKick() : rider->LeftPunch();
    } else {
      a == 0 ? rider->RightKick() : rider->RightPunch();
    }
  } else {
    a == 0 ? rider->LeftKick() : rider->RightKick();
  }
}

// ---------------------------------------------------------------- contact

void MotorMover::OnTriggerEnter(engine::Component& other) {
  // Ignoring contacts while blinking is what protects the bike after a reset.
  if (Finished() || GameStateManager::motorState == MotorState::Blinking) return;
  engine::GameObject& obj = other.Object();
  const std::string& tag = obj.tag;
  auto contactOf = [&obj]() -> TrafficContact* {
    // The collider may sit on a child part, so the search climbs through the parents to the first
    // object that has a TrafficContact.
    for (engine::GameObject* o = &obj; o; o = o->Parent()) {
      if (auto* c = o->GetComponent<TrafficContact>()) return c;
    }
    return nullptr;
  };
  if (tag == "Cash") {
    CollectCash(obj);
  } else if (tag == "TrafficVehicle") {
    if (TrafficContact* v = contactOf()) HandleTrafficContact(*v);
  } else if (tag == "PoliceMoto") {
    if (TrafficContact* rider = contactOf()) HitMotoPolice(*rider);
  } else if (tag == "PoliceCar") {
    Crash();
  }
}

// Decides how a touch of a traffic vehicle ends: oncoming ones crash the bike, one whose front is
// already behind the bike is merely deactivated, and the rest depends on the speed difference.
void MotorMover::HandleTrafficContact(TrafficContact& v) {
  if (v.ContactIsOncoming()) {
    Crash();
    return;
  }
  const float z = GetPosZ();
  const float vFront = v.ContactZ() + v.ContactFrontLength();
  if (z > vFront) {
    v.Deactivate(true);  // already past it
    return;
  }
  // 50 km/h is 20 units, so behind a vehicle at speed 20 the bike survives up to 40. In TimeTrial
  // it survives at higher speeds too.
  const bool slow = curSpeed <= v.ContactSpeed() + 50.f * kKmh;
  // Once the bike's nose is ahead of the vehicle's front the hit is a side brush and costs 4 km/h,
  // otherwise 13. With vFront 102 and frontLength 1.5, z = 101 counts as a brush and z = 99 does
  // not.
  const float decrease = vFront < z + frontLength ? 4.f : 13.f;
  if (slow || GameStateManager::gameMode == GameMode::TimeTrial) {
    HitTrafficSlowly(v, decrease);
  } else {
    Crash();
  }
}

// Moves the bike out of the other vehicle with a gap of 0.1. vehicleHitLocation records the side
// of that vehicle the bike ends up on, which Steering uses to block turning back in. To the right
// of a vehicle at x = 2 with half width 1, a bike of half width 0.4 lands at 3.5.
void MotorMover::PushClear(float otherX, float otherZ, float otherFrontLength, float otherHalfWidth) {
  engine::Transform& t = transform();
  const glm::vec3 p = t.localPosition;
  glm::vec3 to;
  if (p.z + frontLength * 0.5f < otherZ - otherFrontLength) {
    vehicleHitLocation = HitLocation::Back;
    to = {p.x, 0.f, otherZ - otherFrontLength - frontLength - 0.1f};
  } else if (p.x > otherX) {
    vehicleHitLocation = HitLocation::Right;
    to = {otherX + otherHalfWidth + halfWidth + 0.1f, 0.f, p.z};
  } else {
    vehicleHitLocation = HitLocation::Left;
    to = {otherX - otherHalfWidth - halfWidth - 0.1f, 0.f, p.z};
  }
  // The rest position moves too: the next frame starts from it instead of undoing the push.
  t.localPosition = to;
  lastLocalPos = to;
}

void MotorMover::HitTrafficSlowly(TrafficContact& v, float speedDecreaseKmh) {
  // The shake must read the speed before the cut below.
  if (CameraShaker* shaker = Shaker()) shaker->CrashWithSpeed(GetSpeedKmh());
  if (AudioManager* audio = AudioManager::Instance()) {
    audio->PlayCarImpact();
    audio->PlayHorn(v.ContactHornType());
  }
  hasHitVehicle = true;
  vehicleHitTimer = 0;
  // The bike drops below the vehicle's own speed so that the two separate: 20 - 13 * 0.4 = 14.8.
  // Behind a standing vehicle this gives 0, which Step treats as a stall and answers with a reset.
  curSpeed = std::max(0.f, v.ContactSpeed() - speedDecreaseKmh * kKmh);
  v.MarkHit();
  PushClear(v.ContactX(), v.ContactZ(), v.ContactFrontLength(), v.ContactHalfWidth());
  EndWheelie();
}

void MotorMover::HitMotoPolice(TrafficContact& rider) {
  if (AudioManager* audio = AudioManager::Instance()) {
    audio->PlayCarImpact();
    audio->PlayHorn(HornType::Car);
  }
  // Pushes the two apart and blocks steering and throttle for half a second, but unlike a traffic
  // hit it keeps the speed and the wheelie.
  hasHitVehicle = true;
  vehicleHitTimer = 0;
  PushClear(rider.ContactX(), rider.ContactZ(), rider.ContactFrontLength(), rider.ContactHalfWidth());
}

void MotorMover::HitDame() {
  hp -= 1;
  if (InGameHUDManager* hud = InGameHUDManager::Instance()) hud->SetHealth(hp);
  // Counting down from the 5 set in Awake, the fifth call crashes the bike. ResetMotor does not
  // refill hp.
  if (hp <= 0) Crash();
}

void MotorMover::CollectCash(engine::GameObject& cash) {
  if (GameManager* gm = GameManager::Instance()) gm->cashBonus += 25;
  // Switched off first, so the same cash cannot be collected again while it flies away.
  if (auto* volume = cash.GetComponent<engine::TriggerVolume>()) volume->SetEnabled(false);
  engine::GameObject* target = &cash;
  // The forward part equals the bike's travel during the 0.25 s flight, 10 units at speed 40, so
  // the cash seems to rise beside the rider. The object must outlive the tween, whose callback
  // keeps a plain pointer to it.
  const glm::vec3 to = cash.transform.Position() + glm::vec3(0.f, 2.f, curSpeed * 0.25f);
  engine::tween::Move(target, to, 0.25f).OnComplete([target] { target->SetActive(false); });
  engine::tween::Scale(target, cash.transform.localScale * 0.5f, 0.25f);
  haptics::Fire(haptics::kPulse);
  if (AudioManager* audio = AudioManager::Instance()) audio->PlayCoinCounter();
}

// ---------------------------------------------------------------- crash and restart

void MotorMover::Crash() {
  // Once the state is Finished further contacts change nothing, so one crash is not counted twice.
  if (Finished()) return;
  haptics::Fire(haptics::kStrongPulse);
  isCrashed = true;
  ++crashCount;
  if (InGameHUDManager* hud = InGameHUDManager::Instance()) {
    hud->HandleGameOver();
  } else {
    // Without a HUD there is no game-over handling to call, so the run is ended here directly.
    GameStateManager::gameState = GameState::Finished;
  }
  if (CameraMover* rig = CameraRig()) rig->Push();
  if (InGameHUDManager* hud = InGameHUDManager::Instance()) hud->StartCrashEffect();
  if (AudioManager* audio = AudioManager::Instance()) audio->PlayCarCrash();
  ++PlayerStats::lifetimeCrashes;
  if (InputController* in = InputController::Instance()) in->ResetInput();
  SetModelVisible(false);
}

// Brings the bike back after a crash, a stall or a pause. With isResuming true, gear, speed and
// revs are kept and there is no blinking. The sideways move to the starting lane happens only if
// isCrashed is set, and z is kept, so no distance is lost.
void MotorMover::ResetMotor(bool isResuming) {
  EndWheelie();
  // Zeroed directly, so WheelieStep sees no falling wheel and plays no landing shake or sound.
  curWheelieValue = 0;
  SetModelVisible(true);
  if (isCrashed) {
    const glm::vec3 p = transform().localPosition;
    PlaceAt({Globals::driveOnLeft ? -GameManager::kStartX : GameManager::kStartX, 0.f, p.z});
    if (CameraMover* rig = CameraRig()) rig->Reset();
    isCrashed = false;
  }
  if (!isResuming) {
    ResetEngine();
    BlinkMotor();
  }
  if (Globals::graphicsQuality == GraphicsQuality::High && GameStateManager::isRaining && !isInTunnel) {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayRain();
  }
}

void MotorMover::BlinkMotor() {
  // Two sequences at once would flip the visibility against each other, and the older one would
  // end the protection early.
  StopSequence(blinkHandle_);
  blinkHandle_ = StartSequence(Blinking());
}

engine::Sequence MotorMover::Blinking() {
  // 14 flips 0.12 s apart starting hidden, then shown: 1.8 s in which the bike cannot be hit.
  // Steps are timed from the start, so waits that end a frame late do not add up.
  GameStateManager::motorState = MotorState::Blinking;
  blinking_ = true;
  const double start = engine::Time::TimeSinceStart();
  auto until = [start](int step) {
    return engine::WaitSeconds(static_cast<float>(start + 0.12 * step - engine::Time::TimeSinceStart()));
  };
  bool shown = true;
  for (int i = 1; i <= 14; ++i) {
    co_await until(i);
    shown = !shown;
    // A run that finishes while the bike blinks keeps the model visible for the remaining flips.
    SetModelVisible(shown || Finished());
  }
  co_await until(15);
  SetModelVisible(true);
  GameStateManager::motorState = MotorState::Going;
  blinking_ = false;
}

void MotorMover::SetModelVisible(bool visible) {
  modelVisible_ = visible;
  if (modelRoot) modelRoot->SetActive(visible);
}

// ---------------------------------------------------------------- queries

glm::vec3 MotorMover::GetPosition() const { return transform().Position(); }
float MotorMover::GetPosX() const { return transform().Position().x; }
float MotorMover::GetPosZ() const { return transform().Position().z; }

void MotorMover::WriteReport(nlohmann::json& report) const {
  nlohmann::json& bike = report["bike"];
  // Index 2 is reported as gear 1, matching digitalGear. The enum fields below are written as
  // plain integers, so reordering their enumerators would change what the report means.
  bike["gear"] = curGear - 1;
  bike["rpm"] = curRpm;
  bike["speedKmh"] = GetSpeedKmh();
  bike["topSpeedKmh"] = maxSpeed * GameStateManager::msToKmhFactor;
  bike["crashes"] = crashCount;
  bike["isCrashed"] = isCrashed;
  bike["x"] = GetPosX();
  bike["z"] = GetPosZ();
  bike["laneId"] = laneId;
  bike["isOnOppositeLane"] = isOnOppositeLane;
  bike["wheelieState"] = static_cast<int>(wheelieState);
  bike["wheelieCharge"] = curWheelieCharge;
  bike["hp"] = hp;
  bike["eventName"] = eventName;
  bike["spotLightState"] = static_cast<int>(spotLightState);
  bike["isInTunnel"] = isInTunnel;
}
