// The few things the road and the traffic read from, and report to, the rest of a run: the
// player's bike, the run driver's close-call scoring, the HUD's game-over panel, the audio
// manager's pass sound and tunnel reverb, and the weather's sun side. Keeping them here means
// the world code meets the other subsystems in one file (WorldLinks.cpp), and tests can stand
// in for the bike and the run.
#pragma once

#include "platform/runtime/Component.h"

// The player's bike as the road and the traffic see it. Positions are world metres; speeds are
// the run's internal unit (km/h = units × 2.5) unless the name says km/h.
class WorldBike {
 public:
  virtual ~WorldBike() = default;
  virtual float GetPosX() const = 0;
  virtual float GetPosZ() const = 0;
  virtual float GetSpeedKmh() const = 0;
  virtual float MaxSpeed() const = 0;   // top speed, internal unit
  virtual float HalfWidth() const = 0;  // m
  virtual bool IsHorning() const = 0;
  virtual bool IsCrashed() const = 0;
  virtual bool IsOnOppositeLane() const = 0;
  virtual int LaneId() const = 0;
  // The road tells the bike when it enters or leaves the tunnel (rain sound, lights).
  virtual void SetInTunnel(bool /*inside*/) {}
};

// The bike of the current scene: the object tagged "Motor", through a component that implements
// WorldBike (tests) or through an adapter over its MotorMover. Null when there is no bike.
WorldBike* FindWorldBike();

struct TrafficSegment;

// Lets the run driver take its lane layout from the scene's traffic catalogue (so the bike's lanes
// and road borders and the traffic use one layout). Called when a catalogue wakes.
void ShareTrafficSegmentsWithRunDriver();
// The layout the run driver chose, or null when the scene has no run driver.
const TrafficSegment* RunDriverTrafficSegment();

// Calls from the world into the other subsystems of the run. The default forwards to the run
// driver, HUD, audio manager and weather of the scene; tests install their own.
class WorldHooks {
 public:
  virtual ~WorldHooks() = default;
  virtual void CloseCall(bool isLeft);           // run driver: score one overtake
  virtual void PlayTrafficPass();                // audio: one of the pass sounds
  virtual bool IsPanelGameOverActive() const;    // HUD: the game-over panel is on screen
  virtual bool IsSunOnRight() const;             // weather: sun side, for the blob shadows
  virtual void SetReverbZoneActive(bool active);  // audio: tunnel reverb

  // The weather sets the sun's side here when it picks the run's weather.
  static inline bool sunOnRight = false;

  // The hooks in use; Install(nullptr) restores the default.
  static WorldHooks& Current();
  static void Install(WorldHooks* hooks);
};
