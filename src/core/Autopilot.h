// A computer rider for demos, soak runs and the menu's attract mode. It holds the throttle, weaves
// through the traffic to pass vehicles closely at speed on either side, visits the oncoming lanes
// now and then on two-way roads, and swerves or brakes to stay clear of vehicles and of the road's
// edges. It drives the bike only through the platform's virtual inputs, as a game controller would,
// so everything downstream (input smoothing, the bike's steering) behaves as for a player.
//
// The thinking is done by LanePlanner, a plain object that tests can feed by hand: every frame it
// predicts the traffic a few seconds ahead, tries a set of two-stage lateral paths ("move to x1,
// then to x2"), and scores each for contact, close calls, edges and the side of the road.
//
// Units: positions and lengths in world metres, speeds in the run's unit (km/h = × 2.5), times in s.
#pragma once

#include <array>
#include <cstdint>
#include <limits>

#include <nlohmann/json_fwd.hpp>

#include "core/Enums.h"
#include "platform/runtime/Component.h"

class MotorMover;
class TrafficManager;

// One vehicle as the planner sees it.
struct PlanVehicle {
  float x = 0, z = 0;                  // centre
  float speedZ = 0;                    // along +z; negative for an oncoming vehicle
  float halfWidth = 1, frontLength = 2;  // half its width and half its length
  float targetX = 0;                   // where a lane change in progress ends (x when none)
  float lateralSpeed = 0;              // m/s of its lane changes
  float driftLeft = 0, driftRight = 0; // how far a lane change it may still start could take it
  bool scored = false;                 // its close call was already reported
  int lane = -1, nextLane = -1;        // own-direction vehicles: its lane, and the one it moves into
  // It closes on a slower vehicle ahead in its lane: from catchTime on (s) it rides at slowSpeedZ.
  float catchTime = 1e9f, slowSpeedZ = 0;
};

// The player's bike as the planner sees it.
struct PlanBike {
  float x = 0, z = 0;
  float speed = 0;                // along +z
  float lateralSpeed = 0;         // m/s, + toward +x
  float halfWidth = 0.4f;         // half the contact box's width
  float front = 1.f, rear = 0.8f; // contact box ahead of and behind the position
  // The bike leans into its sideways motion (one degree per m/s), which swings the top of its
  // contact box out: metres of extra width per m/s of lateral speed.
  float leanReach = 0.0227f;
  float braking = 10;             // deceleration with the brake held, per s
  float minSpeed = 8;             // braking stops here
  float closeCallSpeed = 40;      // a close call needs more than this
  // Touching a vehicle of the bike's own direction is survived while the bike is at most this
  // much faster than it (a bump, not a crash).
  float bumpSpeed = 20;
};

// The rideable band and the lanes.
struct PlanRoad {
  static constexpr int kMaxRest = 16;
  float minX = -5, maxX = 5;       // where the bike's centre may be aimed
  bool twoWay = false;
  float oncomingSideX = 0;         // the line between the bike's own and the oncoming lanes
  bool oncomingOnLeft = true;      // oncoming lanes lie at x below that line (above under left-hand traffic)
  std::array<float, kMaxRest> restXs{};  // lane centres and lane lines: where a path may end
  int restCount = 0;

  bool IsOncomingSide(float x) const { return twoWay && (oncomingOnLeft ? x < oncomingSideX : x > oncomingSideX); }
  void AddRest(float x);
};

struct PlanResult {
  float targetX = 0;
  bool brake = false;
  float cost = 0;
  float collisionIn = -1;  // s until the contact the chosen path still expects; −1 when it is clear
  int closeCalls = 0;      // close calls the chosen path expects
};

class LanePlanner {
 public:
  static constexpr int kMaxVehicles = 64;
  static constexpr float kStep = 0.04f;  // s between predicted positions
  static constexpr int kSteps = 75;      // 3 s ahead

  // Tuning; the defaults ride the starting bike through two-way traffic for minutes.
  struct Settings {
    float lateralGain = 3.5f;         // 1/s: aimed lateral speed per metre off the target
    float maxLateralSpeed = 7.f;      // m/s the plan asks of the bike (it can do about 10 at 100 km/h)
    float lateralLag = 0.09f;         // s: how late the bike's lateral speed follows the aim
    float sideMargin = 0.1f;          // m of clearance the plan keeps beside a vehicle …
    float sideMarginPerSpeed = 0.0035f;  // … plus this many m per m/s the two close on each other
    float lengthMargin = 0.6f;        // m of clearance ahead and behind
    float closeCallClearance = 0.5f;  // m of clearance aimed at when passing closely
    float closeCallReach = 0.95f;     // m of clearance up to which a pass counts as close
    float collisionCost = 1000;
    float bumpCost = 600;        // for touching a vehicle the bike survives (it slows right down)
    float followGap = 20;        // m behind a slower vehicle at which a follower has matched its speed
    float exposureCost = 30;     // per second in the oncoming lanes while the own lanes are walled off
    float closeCallReward = 10;
    float closeCallFade = 2.5f;  // s: later close calls count less
    float moveCost = 0.6f;       // per m between the bike and its first target
    float switchCost = 1.5f;     // per m between this and the last frame's target
    float sideCost = 4;          // for ending a stage on the side not wanted now
    float edgeCost = 3;          // for ending a stage within 1 m of the band's sides
    float brakeCost = 40;        // per second of braking (speed is slow to win back)
    float brakeWithin = 1.5f;    // s: only contact expected this soon is worth braking for
    float tightSideMargin = 0.08f;    // m: the clearances tried when no path keeps the usual ones
    float tightLengthMargin = 0.25f;  // m
  };
  Settings settings;

  void Clear() { vehicleCount_ = 0; }
  // False (vehicle ignored) when full.
  bool Add(const PlanVehicle& v);
  int VehicleCount() const { return vehicleCount_; }
  // Own-direction vehicles brake for slower ones ahead in their lane: works out when each will.
  void FollowLeaders();

  // The best path for the bike. preferOncoming asks for the oncoming lanes (two-way roads only);
  // previousTarget is the last frame's target (NaN for none).
  PlanResult Plan(const PlanBike& bike, const PlanRoad& road, bool preferOncoming, float previousTarget);

  // One step of the lateral model the plan assumes and the autopilot's steering follows:
  // aim at gain × (target − x), at most maxLateralSpeed, reached with a first-order lag.
  static float AimedLateralSpeed(float x, float target, const Settings& s);
  static void LateralStep(float& x, float& v, float target, float dt, const Settings& s);

 private:
  struct Contact {  // the bike's box overlaps a vehicle's along z at step k
    int16_t k, vehicle;
    float lo, hi;  // bike centre positions between these touch it
    bool bump;     // a touch the bike survives
  };
  struct Pass {  // the bike is in a vehicle's close-call window at step k
    int16_t k, vehicle;
    float x, reach;  // closer than reach to x counts
  };
  struct Path {
    float cost;
    int firstContact;  // step, or kSteps + 1 when none
    int closeCalls;
    bool bump;         // the first contact is one the bike survives
  };

  // brakeSteps: the bike brakes for the first that many steps, then rides on at its speed.
  // The margins are the clearances a path must keep beside and ahead of or behind a vehicle.
  void Predict(const PlanBike& bike, const PlanRoad& road, int brakeSteps, float sideMargin, float marginPerSpeed,
               float lengthMargin);
  // Walks steps [from, to] of a path toward target from state (x, v); fills xs_.
  void Simulate(float x, float v, float target, int from, int to);
  // Checks steps [from, to] of xs_ against the predictions; adds credits to the path.
  void Score(int from, int to, uint64_t& credited, Path& path) const;
  Path Evaluate(const PlanBike& bike, const PlanRoad& road, bool preferOncoming, float previousTarget, float x1,
                int switchStep, int brakeSteps, float& bestX2);

  std::array<PlanVehicle, kMaxVehicles> vehicles_{};
  int vehicleCount_ = 0;

  // Predictions in step order; the events of step k start at contactStart_[k] and passStart_[k].
  static constexpr int kMaxContacts = kMaxVehicles * kSteps;
  std::array<Contact, kMaxContacts> contacts_{};
  std::array<Pass, kMaxContacts> passes_{};
  std::array<int, kSteps + 2> contactStart_{};
  std::array<int, kSteps + 2> passStart_{};
  int contactCount_ = 0, passCount_ = 0;
  std::array<int16_t, kMaxVehicles> firstPassStep_{}, lastPassStep_{};
  std::array<float, kMaxVehicles> passX_{};
  std::array<float, kSteps + 1> xs_{}, vs_{};
  std::array<float, kSteps + 1> creditWeight_{};  // close-call reward by step, fading
  std::array<bool, kSteps + 2> ownSideWalled_{};  // every own-side lane is taken beside the bike at step k
  float leanReach_ = 0;
  const PlanRoad* road_ = nullptr;  // the road of the plan in progress
};

class Autopilot : public engine::Component {
 public:
  Autopilot() { executionOrder = -200; }  // before the input controller reads the inputs

  LanePlanner planner;
  float steeringLead = 0.6f;     // how much the steering over-asks to make up for the bike's lag
  float edgeMargin = 0.45f;      // m kept between the aimed centre and where the edge begins
  bool useOncomingLanes = true;  // two-way roads: spend spells in the oncoming lanes
  // When set (m), the autopilot rides to this x and holds it whatever the traffic does: for a
  // steady shot, and for checking the steering against the planner's model. NaN: plan as usual.
  float holdX = std::numeric_limits<float>::quiet_NaN();

  // State, readable by tests and the report.
  float targetX = 0;
  bool braking = false;
  bool preferOncoming = false;
  float steering = 0;            // −1 … 1 as fed to the input
  PlanResult lastPlan;

  // Figures of this run.
  float brakeSeconds = 0;
  float oncomingSideSeconds = 0;
  int riskyFrames = 0;  // frames whose best path still expected contact
  float crashSeconds = -1;  // play time of the first crash or stall, −1 for none
  float crashX = 0;
  bool crashOnOncomingSide = false;

  void Awake() override;
  void OnEnable() override;  // takes over the steering and throttle settings it needs
  void Update() override;
  void OnDisable() override;  // lets go of the inputs and gives the player's settings back
  void OnDestroy() override;
  void WriteReport(nlohmann::json& report) const override;

 private:
  void ReleaseInputs();
  void RestoreControls();
  void UpdateMood(float dt, bool twoWay);
  void GatherTraffic(const TrafficManager& traffic, const PlanBike& bike);
  PlanBike ReadBike(const MotorMover& bike) const;
  PlanRoad ReadRoad(const MotorMover& bike, const TrafficManager* traffic) const;
  void Feed(float tilt, bool throttle, bool brake);
  const MotorMover* FindBike();

  engine::Ref<const MotorMover> bike_;
  bool controlsTaken_ = false;
  SteeringType savedSteering_ = SteeringType::Tilt;
  ThrottleType savedThrottle_ = ThrottleType::Manual;
  float moodTimer_ = 0;
  bool hasTarget_ = false;
  bool inputsHeld_ = false;
};
