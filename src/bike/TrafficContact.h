// What the bike needs to know about a vehicle (or a police rider) it touched: where it is, how big,
// how fast, and how to tell it that it was hit. Traffic and police components implement it.
#pragma once

#include "core/Enums.h"

class TrafficContact {
 public:
  virtual ~TrafficContact() = default;
  virtual float ContactX() const = 0;           // world x of its centre line
  virtual float ContactZ() const = 0;           // world z of its reference point
  virtual float ContactFrontLength() const = 0; // metres from the reference point to its front
  virtual float ContactHalfWidth() const = 0;   // metres
  virtual float ContactSpeed() const = 0;       // forward speed, world units per second
  virtual bool ContactIsOncoming() const { return false; }  // it drives in an oncoming lane
  virtual HornType ContactHornType() const { return HornType::Car; }
  virtual void MarkHit() {}                     // it brakes and signals afterwards
  virtual void Deactivate(bool counted) { (void)counted; }  // removed from the road
};
