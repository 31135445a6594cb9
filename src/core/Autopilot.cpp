/*
 * Plans a fresh lateral path every frame and turns it into throttle, brake and tilt. Update finds
 * the bike, reads the road and the bike, refills the planner with traffic and asks it for a plan.
 * Inside the planner, each braking choice gets its own traffic prediction, and each candidate path
 * is then walked and scored against it. These stages share step-indexed arrays that hold just the
 * latest prediction and path, so scoring has to follow its own simulation directly. The player's
 * control settings and the virtual inputs are borrowed, and go back when the component is disabled
 * or destroyed.
 */
#include "core/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include <glm/trigonometric.hpp>

#include "bike/MotorMover.h"
#include "core/ControllerStates.h"
#include "core/GameManager.h"
#include "core/GameStateManager.h"
#include "core/Globals.h"
#include "platform/input/Input.h"
#include "platform/physics/TriggerVolume.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Time.h"
#include "world/TrafficManager.h"
#include "world/TrafficMover.h"

namespace {
// The traffic's close-call window (TrafficMover): the vehicle's centre more than 2 m behind the bike
// and its front less than 3.5 m behind.
constexpr float kPassRear = TrafficMover::kCloseCallRearMargin;
constexpr float kPassFront = TrafficMover::kCloseCallFrontMargin;
constexpr float kGridStep = 0.5f;        // m between the evenly spread first targets
constexpr float kDefaultSwitch = 0.8f;   // s a path holds its first target before turning to its second
constexpr float kEdgeFalloff = 1.f;      // m from the band's sides over which the edge cost fades
constexpr int kMaxCandidates = 160;
}  // namespace

// ------------------------------------------------------------------ road

void PlanRoad::AddRest(float x) {
  // The range test is written as a negation so that a NaN x is rejected along with positions
  // outside the band.
  if (restCount >= kMaxRest || !(x >= minX && x <= maxX)) return;
  for (int i = 0; i < restCount; ++i) {
    if (std::abs(restXs[static_cast<size_t>(i)] - x) < 0.05f) return;
  }
  restXs[static_cast<size_t>(restCount++)] = x;
}

// ------------------------------------------------------------------ planner

bool LanePlanner::Add(const PlanVehicle& v) {
  // The limit also keeps vehicle indices below 64, which Score needs for its one-bit-per-vehicle
  // mask; raising kMaxVehicles means widening that mask too.
  if (vehicleCount_ >= kMaxVehicles) return false;
  vehicles_[static_cast<size_t>(vehicleCount_++)] = v;
  return true;
}

// Looks for the nearest vehicle ahead sharing a lane with each own-direction vehicle and, if that
// one is slower, sets when the follower comes down to its speed. All vehicles must have been added
// first, and each is expected to carry its default catchTime.
void LanePlanner::FollowLeaders() {
  // Leaders first (farthest ahead), so a chain of followers slows to the slowest.
  std::array<int, kMaxVehicles> order{};
  for (int i = 0; i < vehicleCount_; ++i) order[static_cast<size_t>(i)] = i;
  std::sort(order.begin(), order.begin() + vehicleCount_, [this](int a, int b) {
    return vehicles_[static_cast<size_t>(a)].z > vehicles_[static_cast<size_t>(b)].z;
  });
  auto sharesLane = [](const PlanVehicle& a, int lane) { return lane >= 0 && (a.lane == lane || a.nextLane == lane); };
  for (int oi = 0; oi < vehicleCount_; ++oi) {
    PlanVehicle& f = vehicles_[static_cast<size_t>(order[static_cast<size_t>(oi)])];
    // A stopped oncoming vehicle has speed −0, which is not below zero, so its lane of −1 is what
    // keeps it out here.
    if (f.speedZ < 0 || f.lane < 0) continue;
    const PlanVehicle* leader = nullptr;
    float gap = 1e9f;
    for (int oj = 0; oj < oi; ++oj) {
      const PlanVehicle& l = vehicles_[static_cast<size_t>(order[static_cast<size_t>(oj)])];
      if (l.speedZ < 0 || !(sharesLane(l, f.lane) || sharesLane(l, f.nextLane))) continue;
      // Bumper to bumper gap: z is the centre and frontLength is half the length. Vehicles that
      // already overlap give a negative gap and are not taken as leaders.
      const float g = (l.z - l.frontLength) - (f.z + f.frontLength);
      if (g >= 0 && g < gap) {
        gap = g;
        leader = &l;
      }
    }
    if (!leader) continue;
    // A catchTime below 1e8 means the leader is itself held up, so its later, slower speed is used
    // from the start. This errs toward an early catch.
    const float leaderSpeed = std::min(leader->speedZ, leader->catchTime < 1e8f ? leader->slowSpeedZ : leader->speedZ);
    if (leaderSpeed >= f.speedZ) continue;
    f.slowSpeedZ = leaderSpeed;
    // With a gap of 60 m, a follower at 30 and a leader at 20, the follower slows after (60 − 20)
    // / 10 = 4 s. A gap already under followGap gives 0, so it slows at once.
    f.catchTime = std::max(0.f, (gap - settings.followGap) / (f.speedZ - leaderSpeed));
  }
}

float LanePlanner::AimedLateralSpeed(float x, float target, const Settings& s) {
  // With the default gain of 3.5 the limit of 7 m/s is reached 2 m from the target; nearer than
  // that the aim falls off in proportion.
  return std::clamp(s.lateralGain * (target - x), -s.maxLateralSpeed, s.maxLateralSpeed);
}

void LanePlanner::LateralStep(float& x, float& v, float target, float dt, const Settings& s) {
  const float aim = AimedLateralSpeed(x, target, s);
  // At a step of 0.04 s and a lag of 0.09 s the speed closes 44% of its gap to the aim. Capping
  // the share at 1 stops a long step from overshooting.
  v += (aim - v) * std::min(1.f, dt / std::max(s.lateralLag, 1e-3f));
  x += v * dt;
}

// Rebuilds all contact and pass events for one braking choice and one set of margins. Nothing here
// depends on the bike's sideways path, so one prediction serves every candidate that Evaluate
// tries.
void LanePlanner::Predict(const PlanBike& bike, const PlanRoad& road, int brakeSteps, float sideMargin,
                          float marginPerSpeed, float lengthMargin) {
  contactCount_ = passCount_ = 0;
  firstPassStep_.fill(-1);
  lastPassStep_.fill(-1);
  float speed = bike.speed;
  float bikeZ = bike.z;
  contactStart_[0] = passStart_[0] = 0;
  for (int k = 1; k <= kSteps; ++k) {
    // Recorded before the step adds its events, so step k owns the range from its own start up to
    // the start of step k + 1.
    contactStart_[static_cast<size_t>(k)] = contactCount_;
    passStart_[static_cast<size_t>(k)] = passCount_;
    const float t = static_cast<float>(k) * kStep;
    // At the default braking of 10 each step takes off 0.4. A bike already below minSpeed keeps
    // its speed and is not raised to it.
    if (k <= brakeSteps && speed > bike.minSpeed) speed = std::max(bike.minSpeed, speed - bike.braking * kStep);
    bikeZ += speed * kStep;
    const bool fast = speed > bike.closeCallSpeed;
    for (int i = 0; i < vehicleCount_; ++i) {
      const PlanVehicle& v = vehicles_[static_cast<size_t>(i)];
      const bool slowed = t > v.catchTime;
      // The position is piecewise linear: a vehicle at 30 that slows to 20 after 1 s has covered
      // 50 m at 2 s, not 60.
      const float vz = slowed ? v.z + v.speedZ * v.catchTime + v.slowSpeedZ * (t - v.catchTime) : v.z + v.speedZ * t;
      const float rel = vz - bikeZ;
      const bool touchesAlong =
          rel - v.frontLength - lengthMargin < bike.front && rel + v.frontLength + lengthMargin > -bike.rear;
      // Tested apart from touchesAlong, since a vehicle can be in either range alone or in both.
      // One whose score was already given earns nothing more.
      const bool inPassWindow = !v.scored && fast && rel < kPassRear && rel + v.frontLength > kPassFront;
      if (!touchesAlong && !inPassWindow) continue;
      const float moved = v.lateralSpeed * t;
      float xc = v.x;
      // A lane change runs at constant sideways speed and is capped at the remaining gap, so the
      // vehicle stops on its target instead of sliding past it.
      if (v.targetX != v.x) {
        const float gap = v.targetX - v.x;
        xc += std::copysign(std::min(std::abs(gap), moved), gap);
      }
      if (touchesAlong) {
        // A vehicle met head-on passes in a blink: any error in the path counts for more.
        const float closing = std::abs(speed - (slowed ? v.slowSpeedZ : v.speedZ));
        // For half widths of 1 and 0.4 m, a margin of 0.1 m and a closing speed of 60, the
        // clearance is 1.4 + 0.1 + 0.21 = 1.71 m. An oncoming speed is negative, so the difference
        // adds the two speeds.
        const float clear = v.halfWidth + bike.halfWidth + sideMargin + marginPerSpeed * closing;
        // A bump pushes the bike clear of the vehicle's side: when that could land it in the oncoming
        // lanes, slow and with no way out, it is as bad as a crash.
        const float push = v.halfWidth + bike.halfWidth + 0.1f;
        const bool bump = v.speedZ >= 0 && speed <= (slowed ? v.slowSpeedZ : v.speedZ) + bike.bumpSpeed &&
                          !road.IsOncomingSide(xc - push) && !road.IsOncomingSide(xc + push);
        // The blocked interval grows on the sides where the vehicle may still pull out, by no more
        // than it could have moved so far: at 0.6 m/s, 0.6 m after 1 s.
        contacts_[static_cast<size_t>(contactCount_++)] =
            Contact{static_cast<int16_t>(k), static_cast<int16_t>(i), xc - clear - std::min(v.driftLeft, moved),
                    xc + clear + std::min(v.driftRight, moved), bump};
      }
      if (inPassWindow) {
        passes_[static_cast<size_t>(passCount_++)] =
            Pass{static_cast<int16_t>(k), static_cast<int16_t>(i), xc, v.halfWidth + bike.halfWidth + settings.closeCallReach};
        // The first position gives Plan a place to aim beside the vehicle, and the last step tells
        // it how long to hold there.
        if (firstPassStep_[static_cast<size_t>(i)] < 0) {
          firstPassStep_[static_cast<size_t>(i)] = static_cast<int16_t>(k);
          passX_[static_cast<size_t>(i)] = xc;
        }
        lastPassStep_[static_cast<size_t>(i)] = static_cast<int16_t>(k);
      }
    }
    // Is there a way back to the bike's own side at this step?
    bool walled = road.twoWay;
    // One free resting place on the bike's own side is enough to clear the flag. On a two-way road
    // with no such place in the list the flag stays set.
    for (int r = 0; walled && r < road.restCount; ++r) {
      const float x = road.restXs[static_cast<size_t>(r)];
      if (road.IsOncomingSide(x)) continue;
      bool taken = false;
      // The next step's start is not written yet, so the running count marks the end of this
      // step's contacts.
      for (int e = contactStart_[static_cast<size_t>(k)]; !taken && e < contactCount_; ++e) {
        const Contact& c = contacts_[static_cast<size_t>(e)];
        taken = vehicles_[static_cast<size_t>(c.vehicle)].speedZ >= 0 && x > c.lo && x < c.hi;
      }
      walled = taken;
    }
    ownSideWalled_[static_cast<size_t>(k)] = walled;
  }
  // Closes the last step's range; Score reads the start of step to + 1 even when to is kSteps.
  contactStart_[kSteps + 1] = contactCount_;
  passStart_[kSteps + 1] = passCount_;
}

// Overwrites just the steps from to to, so the second stage can be rerun for several targets while
// the first stage stays in place.
void LanePlanner::Simulate(float x, float v, float target, int from, int to) {
  for (int k = from; k <= to; ++k) {
    LateralStep(x, v, target, kStep, settings);
    xs_[static_cast<size_t>(k)] = x;
    vs_[static_cast<size_t>(k)] = v;
  }
}

// The path must come in with firstContact at kSteps + 1. Credits and exposure after the first
// contact are not counted, so contacts have to be checked before the rest.
void LanePlanner::Score(int from, int to, uint64_t& credited, Path& path) const {
  for (int e = contactStart_[static_cast<size_t>(from)]; e < contactStart_[static_cast<size_t>(to + 1)]; ++e) {
    const Contact& c = contacts_[static_cast<size_t>(e)];
    const float x = xs_[static_cast<size_t>(c.k)];
    const float v = vs_[static_cast<size_t>(c.k)];
    // Sideways motion widens the interval on the side the bike comes from: moving right at 5 m/s
    // with a leanReach of 0.0227 lowers lo by about 0.11 m. Moving left raises hi in the same way.
    if (x > c.lo - leanReach_ * std::max(v, 0.f) && x < c.hi + leanReach_ * std::max(-v, 0.f)) {
      path.firstContact = c.k;  // events are in step order: this is the first
      path.bump = c.bump;
      break;
    }
  }
  if (road_ && road_->twoWay) {
    int exposed = 0;
    for (int k = from; k <= to && k < path.firstContact; ++k) {
      if (ownSideWalled_[static_cast<size_t>(k)] && road_->IsOncomingSide(xs_[static_cast<size_t>(k)])) ++exposed;
    }
    // Still over there when the plan ends: what comes next is unknown.
    if (to == kSteps && path.firstContact > kSteps && road_->IsOncomingSide(xs_[kSteps])) exposed += kSteps / 6;
    // Ending on the oncoming side adds 75 / 6 = 12 steps whether or not the own side is walled,
    // which by default costs 30 × 12 × 0.04 = 14.4.
    path.cost += settings.exposureCost * static_cast<float>(exposed) * kStep;
  }
  for (int e = passStart_[static_cast<size_t>(from)]; e < passStart_[static_cast<size_t>(to + 1)]; ++e) {
    const Pass& p = passes_[static_cast<size_t>(e)];
    if (p.k >= path.firstContact) break;
    const uint64_t bit = uint64_t{1} << p.vehicle;
    // Each vehicle pays once, at the first step within reach, so the weight used is that of the
    // earliest close moment.
    if ((credited & bit) != 0 || std::abs(xs_[static_cast<size_t>(p.k)] - p.x) >= p.reach) continue;
    credited |= bit;
    path.cost -= creditWeight_[static_cast<size_t>(p.k)];
    ++path.closeCalls;
  }
}

// Costs one first target by walking to it until switchStep, then trying each second target from
// there and keeping the cheapest. The result joins the first stage with that best tail.
LanePlanner::Path LanePlanner::Evaluate(const PlanBike& bike, const PlanRoad& road, bool preferOncoming,
                                        float previousTarget, float x1, int switchStep, int brakeSteps,
                                        float& bestX2) {
  const Settings& s = settings;
  auto placeCost = [&](float x) {
    float c = 0;
    // The preference works both ways: during an oncoming spell it is the bike's own side that
    // costs extra.
    if (road.twoWay && road.IsOncomingSide(x) != preferOncoming) c += s.sideCost;
    const float room = std::min(x - road.minX, road.maxX - x);
    // By default a target 0.25 m inside the band costs 3 × 0.75 = 2.25, and one right on its limit
    // the full 3.
    if (room < kEdgeFalloff) c += s.edgeCost * (1.f - std::max(room, 0.f) / kEdgeFalloff);
    return c;
  };
  auto contactCost = [&](const Path& p) {
    // Sooner contact costs more: a crash at step 25 of 75 costs 1000 × (2 − 1/3), about 1667, and
    // one at the last step 1000. When every path hits something, this favours the one that puts it
    // off.
    return (p.bump ? s.bumpCost : s.collisionCost) * (2.f - static_cast<float>(p.firstContact) / static_cast<float>(kSteps));
  };

  Path path{0.f, kSteps + 1, 0, false};
  path.cost = s.moveCost * std::abs(x1 - bike.x) + placeCost(x1) + s.brakeCost * static_cast<float>(brakeSteps) * kStep;
  if (!std::isnan(previousTarget)) path.cost += s.switchCost * std::abs(x1 - previousTarget);

  uint64_t credited = 0;
  Simulate(bike.x, bike.lateralSpeed, x1, 1, switchStep);
  Score(1, switchStep, credited, path);
  bestX2 = x1;
  // Contact in the first stage ends the path, so no second target is tried and its cost stands as
  // it is.
  if (path.firstContact <= switchStep) {
    path.cost += contactCost(path);
    return path;
  }

  const float xAtSwitch = xs_[static_cast<size_t>(switchStep)];
  const float vAtSwitch = vs_[static_cast<size_t>(switchStep)];
  Path best{std::numeric_limits<float>::max(), kSteps + 1, 0, false};
  // Index −1 stands for staying at x1, so there is a tail to score even when the road has no
  // resting places.
  for (int r = -1; r < road.restCount; ++r) {
    const float x2 = r < 0 ? x1 : road.restXs[static_cast<size_t>(r)];
    // The second stage's move and place costs count half, while its contacts, exposure and close
    // calls count in full.
    Path tail{0.5f * (s.moveCost * std::abs(x2 - x1) + placeCost(x2)), kSteps + 1, 0, false};
    // Each tail starts from a copy of the first stage's credits, so a vehicle already passed is
    // not paid twice and one tail's passes do not leak into the next.
    uint64_t tailCredited = credited;
    Simulate(xAtSwitch, vAtSwitch, x2, switchStep + 1, kSteps);
    Score(switchStep + 1, kSteps, tailCredited, tail);
    if (tail.firstContact <= kSteps) tail.cost += contactCost(tail);
    if (tail.cost < best.cost) {
      best = tail;
      bestX2 = x2;
    }
  }
  path.cost += best.cost;
  // Reaching this point means the first stage was clear, so the tail's contact is the path's
  // first. Close calls are added because both stages may have earned some.
  path.firstContact = best.firstContact;
  path.bump = best.bump;
  path.closeCalls += best.closeCalls;
  return path;
}

// Tries every first target without braking, then with longer and longer braking if contact is
// near, and repeats with thinner margins if contact remains. The caller gets just the first
// target, since the next frame plans again.
PlanResult LanePlanner::Plan(const PlanBike& bike, const PlanRoad& road, bool preferOncoming, float previousTarget) {
  const Settings& s = settings;
  leanReach_ = bike.leanReach;
  road_ = &road;
  for (int k = 0; k <= kSteps; ++k) {
    // With the defaults a close call is worth 10 now and about 6.7 at 1 s, so near passes outweigh
    // distant ones.
    creditWeight_[static_cast<size_t>(k)] =
        s.closeCallReward * std::exp(-static_cast<float>(k) * kStep / std::max(s.closeCallFade, 0.1f));
  }

  // First targets: spread over the band, where the bike is, where it was going, and beside each
  // vehicle it will pass (holding there until the pass is over).
  std::array<float, kMaxCandidates> targets{};
  std::array<int, kMaxCandidates> switchSteps{};
  int count = 0;
  const int defaultSwitch = static_cast<int>(std::lround(kDefaultSwitch / kStep));
  auto add = [&](float x, int switchStep) {
    if (count >= kMaxCandidates || !std::isfinite(x)) return;
    targets[static_cast<size_t>(count)] = std::clamp(x, road.minX, road.maxX);
    // Leaves at least 5 steps for the first stage and 10 for the second. The default switch is 0.8
    // / 0.04 = 20 steps.
    switchSteps[static_cast<size_t>(count)] = std::clamp(switchStep, 5, kSteps - 10);
    ++count;
  };
  add(bike.x, defaultSwitch);
  if (!std::isnan(previousTarget)) add(previousTarget, defaultSwitch);
  // The small tolerance keeps the far limit in the list despite rounding. A band from −5 to 5
  // gives 21 targets; the rest of the 160 places are left for pass targets.
  for (float x = road.minX; x <= road.maxX + 1e-3f; x += kGridStep) add(x, defaultSwitch);

  // Runs one full prediction and search. The pass targets depend on the braking and margins, so
  // they are appended for this call alone.
  auto choose = [&](int brakeSteps, bool tight, PlanResult& out) {
    Predict(bike, road, brakeSteps, tight ? s.tightSideMargin : s.sideMargin, tight ? 0.f : s.sideMarginPerSpeed,
            tight ? s.tightLengthMargin : s.lengthMargin);
    const int fixedCount = count;
    for (int i = 0; i < vehicleCount_; ++i) {
      const int first = firstPassStep_[static_cast<size_t>(i)];
      if (first < 0) continue;
      const PlanVehicle& v = vehicles_[static_cast<size_t>(i)];
      // For half widths of 1 and 0.4 m this aims 1.9 m from the vehicle's centre line: outside the
      // 1.5 m plus closing margin that counts as contact, and inside the 2.35 m that earns a close
      // call.
      const float offset = v.halfWidth + bike.halfWidth + s.closeCallClearance;
      const int hold = lastPassStep_[static_cast<size_t>(i)] + 2;
      add(passX_[static_cast<size_t>(i)] - offset, hold);
      add(passX_[static_cast<size_t>(i)] + offset, hold);
    }
    float bestCost = std::numeric_limits<float>::max();
    for (int c = 0; c < count; ++c) {
      float x2 = 0;
      const Path p = Evaluate(bike, road, preferOncoming, previousTarget, targets[static_cast<size_t>(c)],
                              switchSteps[static_cast<size_t>(c)], brakeSteps, x2);
      // The strict comparison lets the earliest candidate win a tie, which puts the bike's present
      // position and the previous target first.
      if (p.cost < bestCost) {
        bestCost = p.cost;
        out.targetX = targets[static_cast<size_t>(c)];
        out.brake = brakeSteps > 0;
        out.cost = p.cost;
        out.collisionIn = p.firstContact <= kSteps ? static_cast<float>(p.firstContact) * kStep : -1.f;
        out.closeCalls = p.closeCalls;
      }
    }
    count = fixedCount;  // the pass targets belong to this prediction
  };

  // Braking is weak and the speed is slow to come back: brake only for contact ahead, and only as
  // briefly as clears it. When nothing clears it, squeeze through with thinner clearances.
  PlanResult result;
  for (bool tight : {false, true}) {
    PlanResult attempt;
    choose(0, tight, attempt);
    if (attempt.collisionIn >= 0 && attempt.collisionIn <= s.brakeWithin && bike.speed > bike.minSpeed) {
      // Braking costs 40 per second: 0.25 s rounds to 6 steps and costs 9.6, while 3 s costs 120.
      // Both are far below a collision, so braking wins when it clears one.
      for (float seconds : {0.25f, 0.5f, 1.f, 2.f, 3.f}) {
        PlanResult braked;
        choose(static_cast<int>(std::lround(seconds / kStep)), tight, braked);
        if (braked.cost < attempt.cost) attempt = braked;
        if (attempt.collisionIn < 0) break;
      }
    }
    // Costs under different margins are not comparable, so the thin-margin attempt replaces the
    // usual one only if it is clear or meets contact later.
    if (!tight || attempt.collisionIn < 0 || attempt.collisionIn > result.collisionIn) result = attempt;
    if (result.collisionIn < 0) break;
  }
  return result;
}

// ------------------------------------------------------------------ component

void Autopilot::Awake() {
  moodTimer_ = engine::Random::Global().Range(6.f, 12.f);
}

void Autopilot::OnEnable() {
  // A controller's d-pad and stick give analogue steering whatever the player's own settings; the
  // player's choice comes back when the autopilot lets go.
  if (!controlsTaken_) {
    // Saved just once per takeover; a second save would record the autopilot's own settings as the
    // player's.
    savedSteering_ = ControllerStates::steeringType;
    savedThrottle_ = ControllerStates::throttleType;
    controlsTaken_ = true;
  }
  ControllerStates::steeringType = SteeringType::Gamepad;
  ControllerStates::throttleType = ThrottleType::Manual;
}

// Release and restore each check their own flag, so running this and then OnDestroy does the work
// once.
void Autopilot::OnDisable() {
  ReleaseInputs();
  RestoreControls();
}

void Autopilot::OnDestroy() {
  ReleaseInputs();
  RestoreControls();
}

void Autopilot::RestoreControls() {
  if (!controlsTaken_) return;
  ControllerStates::steeringType = savedSteering_;
  ControllerStates::throttleType = savedThrottle_;
  controlsTaken_ = false;
}

void Autopilot::ReleaseInputs() {
  // Without this check, a disabled autopilot that had fed nothing could still wipe virtual inputs
  // set by something else.
  if (!inputsHeld_) return;
  using engine::Input;
  Input::SetVirtualButton("Throttle", false);
  Input::SetVirtualButton("Brake", false);
  Input::SetVirtualAxis("HorizontalDpad", 0.f);
  Input::SetVirtualAxis("HorizontalStick", 0.f);
  inputsHeld_ = false;
}

void Autopilot::Feed(float tilt, bool throttle, bool brake) {
  using engine::Input;
  Input::SetVirtualButton("Throttle", throttle);
  Input::SetVirtualButton("Brake", brake);
  // The input reads the d-pad beyond ±0.1 as it is and the stick (scaled by the sensitivity) inside.
  const float stickGain = (ControllerStates::sensitivity * 4.f + 3.f) * 0.175f;
  if (std::abs(tilt) > 0.1f) {
    Input::SetVirtualAxis("HorizontalDpad", tilt);
    // The axis not in use is zeroed so that its value from an earlier frame does not linger beside
    // the new one.
    Input::SetVirtualAxis("HorizontalStick", 0.f);
  } else {
    Input::SetVirtualAxis("HorizontalDpad", 0.f);
    // Dividing by the gain cancels the sensitivity: at 0.5 the gain is 0.875, so a tilt of 0.07 is
    // sent as 0.08. The floor of 0.1 guards the division.
    Input::SetVirtualAxis("HorizontalStick", std::clamp(tilt / std::max(stickGain, 0.1f), -1.f, 1.f));
  }
  inputsHeld_ = true;
}

// Alternates spells on each side of a two-way road. Elsewhere the preference is dropped at once
// and the timer stands still.
void Autopilot::UpdateMood(float dt, bool twoWay) {
  if (!twoWay || !useOncomingLanes) {
    preferOncoming = false;
    return;
  }
  moodTimer_ -= dt;
  if (moodTimer_ > 0) return;
  engine::Random& rng = engine::Random::Global();
  // An oncoming spell always ends when its timer runs out; an own-side spell has an even chance of
  // being followed by another.
  preferOncoming = !preferOncoming && rng.Chance(0.5f);
  moodTimer_ = preferOncoming ? rng.Range(4.f, 10.f) : rng.Range(8.f, 18.f);
}

PlanBike Autopilot::ReadBike(const MotorMover& bike) const {
  PlanBike b;
  b.x = bike.GetPosX();
  b.z = bike.GetPosZ();
  b.speed = bike.curSpeed;
  // Update uses the same 0.8 to turn lateral speed into tilt, so the two factors belong together.
  b.lateralSpeed = bike.curMotorRotation * 0.8f;
  b.halfWidth = bike.halfWidth;
  b.front = bike.frontLength;
  b.rear = 0.8f;
  // The contact volume says exactly what can touch.
  if (const auto* volume = bike.Object().GetComponent<engine::TriggerVolume>();
      volume && volume->shape == engine::VolumeShape::Box) {
    b.halfWidth = volume->size.x * 0.5f;
    b.front = volume->center.z + volume->size.z * 0.5f;
    // The box may sit off the bike's origin: a length of 2 m centred 0.1 m ahead reaches 1.1 m
    // forward and 0.9 m back.
    b.rear = volume->size.z * 0.5f - volume->center.z;
    // The sideways swing of the box's top per degree of lean: a top 1.3 m up gives about 0.0227 m.
    b.leanReach = (volume->center.y + volume->size.y * 0.5f) * std::sin(glm::radians(1.f));
  }
  b.braking = bike.braking;
  b.minSpeed = bike.baseSpeed;
  b.closeCallSpeed = GameStateManager::minOvertakeSpeed * GameStateManager::oneOverMsToKmhFactor;
  // The time trial survives every rear-end; elsewhere only slow ones.
  b.bumpSpeed = GameStateManager::gameMode == GameMode::TimeTrial ? 1e6f : 50.f * GameStateManager::oneOverMsToKmhFactor;
  return b;
}

PlanRoad Autopilot::ReadRoad(const MotorMover& bike, const TrafficManager* traffic) const {
  PlanRoad road;
  const float edge = bike.quarterWidth + edgeMargin;
  road.minX = GameStateManager::terrainLeftBorder + edge;
  road.maxX = GameStateManager::terrainRightBorder - edge;
  // When the margins exceed the road's width the band shrinks to its midpoint. The planner clamps
  // targets to it, and std::clamp needs its lower limit not above the upper.
  if (road.maxX < road.minX) road.minX = road.maxX = 0.5f * (road.minX + road.maxX);

  const GameManager* gm = GameManager::Instance();
  const TrafficSegment* segment = gm ? &gm->activeTrafficSegment : traffic ? &traffic->activeTrafficSegment : nullptr;
  // Without lanes the road counts as one-way with no resting places, and the planner simply holds
  // each first target.
  if (!segment || segment->lanes.empty()) return road;
  road.twoWay = segment->hasOppositeLanes && !segment->oppositeLanes.empty() &&
                GameStateManager::difficultyMode == DifficultyMode::TwoWay;
  road.oncomingSideX = segment->lanes.front() - segment->laneWidth * 0.5f;
  road.oncomingOnLeft = !Globals::driveOnLeft;

  std::array<float, PlanRoad::kMaxRest> centres{};
  int n = 0;
  auto addCentre = [&](float x) {
    if (n < PlanRoad::kMaxRest) centres[static_cast<size_t>(n++)] = x;
  };
  for (float x : segment->lanes) addCentre(x);
  if (road.twoWay) {
    for (float x : segment->oppositeLanes) addCentre(x);
  }
  // Sorted so that neighbours in the list are neighbours on the road; centres at −1.5 and 1.5 then
  // yield the line at 0 between them. Eight centres give up to 15 places, within the limit of 16.
  std::sort(centres.begin(), centres.begin() + n);
  for (int i = 0; i < n; ++i) {
    road.AddRest(centres[static_cast<size_t>(i)]);
    if (i + 1 < n) road.AddRest(0.5f * (centres[static_cast<size_t>(i)] + centres[static_cast<size_t>(i + 1)]));
  }
  return road;
}

// Converts active vehicles into the planner's form. It appends, so the planner must be cleared
// beforehand.
void Autopilot::GatherTraffic(const TrafficManager& traffic, const PlanBike& bike) {
  const std::vector<float>& ownLanes = traffic.LanesFor(false);
  const int laneCount = static_cast<int>(ownLanes.size());
  for (const TrafficVehicle& tv : traffic.trafficVehicles) {
    const TrafficMover* m = tv.trafficMover;
    if (!m || !m->isActive) continue;
    PlanVehicle v;
    v.x = m->GetPosX();
    v.z = m->GetPosZ();
    v.speedZ = m->isOnOppositeLane ? -m->curSpeed : m->curSpeed;
    // Behind the bike and not catching up: out of the picture.
    if (v.z + m->frontLength < bike.z - bike.rear - 3.f && v.speedZ <= bike.speed) continue;
    v.halfWidth = m->halfWidth;
    v.frontLength = m->frontLength;
    v.scored = m->hasGivenOvertakeScore;
    if (!m->isOnOppositeLane) {
      v.lane = m->laneId;
      v.nextLane = m->occupyingLaneId;
    }
    v.targetX = v.x;
    v.lateralSpeed = std::clamp(0.003f * m->curSpeed + 0.53f, 0.5f, 1.2f);  // as its lane changes go
    // A vehicle already changing lane has a known end point, so it gets no drift; the uncertainty
    // is kept for those that might still start.
    if (m->trafficState == TrafficState::ChangingLane) {
      v.targetX = m->occupyingLaneX;
      v.lateralSpeed = m->laneChangeSpeed;
    } else if (m->canChangeLane && !m->isOnOppositeLane && m->laneId >= 0 && m->laneId < laneCount) {
      // It may pull out toward either neighbour at any moment.
      const float here = ownLanes[static_cast<size_t>(m->laneId)];
      for (int other : {m->laneId - 1, m->laneId + 1}) {
        if (other < 0 || other >= laneCount) continue;
        // Drifts are stored as positive distances to each side, and a missing neighbour lane
        // leaves its side at 0.
        const float delta = ownLanes[static_cast<size_t>(other)] - here;
        if (delta > 0) {
          v.driftRight = std::max(v.driftRight, delta);
        } else {
          v.driftLeft = std::max(v.driftLeft, -delta);
        }
      }
    }
    // Once the planner is full, the remaining vehicles in the list are left out of this frame's
    // plan.
    if (!planner.Add(v)) break;
  }
}

const MotorMover* Autopilot::FindBike() {
  if (const MotorMover* known = bike_.Get()) return known;
  // The run driver knows the bike; a scene without one (a menu's backdrop ride) has it by its tag.
  MotorMover* found = nullptr;
  if (const GameManager* gm = GameManager::Instance()) found = gm->GetMotorMover();
  if (!found) {
    if (engine::GameObject* tagged = engine::FindWithTag("Motor")) found = tagged->GetComponent<MotorMover>();
  }
  // A failed search stores null, so the lookup is repeated next frame until a bike turns up.
  bike_ = found;
  return found;
}

void Autopilot::Update() {
  const GameManager* gm = GameManager::Instance();
  const MotorMover* bike = FindBike();
  // The negative start value marks that no crash is recorded, so later frames keep the first one.
  // This runs before the early return, so a crash in a finished run is noted too.
  if (bike && bike->isCrashed && crashSeconds < 0) {
    crashSeconds = gm ? gm->gamePlayTime : static_cast<float>(engine::Time::TimeSinceStart());
    crashX = bike->GetPosX();
    crashOnOncomingSide = bike->isOnOppositeLane;
  }
  if (!bike || GameStateManager::gameState == GameState::Finished) {
    ReleaseInputs();
    // Dropping the target keeps the next plan from being charged for moving away from a stale one.
    hasTarget_ = false;
    return;
  }
  const float dt = engine::Time::DeltaTime();
  const TrafficManager* traffic = TrafficManager::Instance();
  const PlanRoad road = ReadRoad(*bike, traffic);
  const PlanBike me = ReadBike(*bike);
  UpdateMood(dt, road.twoWay);

  if (std::isnan(holdX)) {
    planner.Clear();
    if (traffic) GatherTraffic(*traffic, me);
    // Has to run after all vehicles are in and before Plan, whose predictions use the catch times.
    planner.FollowLeaders();
    lastPlan = planner.Plan(me, road, preferOncoming, hasTarget_ ? targetX : std::numeric_limits<float>::quiet_NaN());
  } else {
    lastPlan = PlanResult{};
    lastPlan.targetX = std::clamp(holdX, road.minX, road.maxX);
  }
  targetX = lastPlan.targetX;
  braking = lastPlan.brake;
  hasTarget_ = true;

  // Steering: ask for the lateral speed the plan assumed, a little more while the bike lags behind it.
  const LanePlanner::Settings& s = planner.settings;
  const float aim = LanePlanner::AimedLateralSpeed(me.x, targetX, s);
  const float wheelie = bike->wheelieState == WheelieState::Wheeling ? 1.8f : 1.f;
  // The lateral speed a full tilt is expected to give: at speed 40 and handling 100 it is 0.8 ×
  // (0.2 + 12.5), about 10.2.
  const float perTilt = 0.8f * wheelie * (bike->handling * 0.002f + ((bike->curSpeed - 15.f) * 0.1f + 10.f));
  // With an aim of 5 and a present lateral speed of 3, the default lead asks for 5 + 0.6 × 2 =
  // 6.2. The extra vanishes once the bike reaches the aim.
  const float wanted = aim + steeringLead * (aim - me.lateralSpeed);
  steering = perTilt > 0.1f ? std::clamp(wanted / perTilt, -1.f, 1.f) : 0.f;
  // std::clamp lets a NaN through, so it is caught here before it reaches the virtual axes.
  if (!std::isfinite(steering)) steering = 0;
  Feed(steering, !braking, braking);

  if (braking) brakeSeconds += dt;
  if (bike->isOnOppositeLane) oncomingSideSeconds += dt;
  if (lastPlan.collisionIn >= 0) ++riskyFrames;
}

void Autopilot::WriteReport(nlohmann::json& report) const {
  nlohmann::json& a = report["autopilot"];
  a["brakeSeconds"] = brakeSeconds;
  a["oncomingSideSeconds"] = oncomingSideSeconds;
  a["riskyFrames"] = riskyFrames;
  // The crash entries are left out altogether when none was recorded, so readers of the report
  // should test for them.
  if (crashSeconds >= 0) {
    a["crashSeconds"] = crashSeconds;
    a["crashX"] = crashX;
    a["crashOnOncomingSide"] = crashOnOncomingSide;
  }
}
