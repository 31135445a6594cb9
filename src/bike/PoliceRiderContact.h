// What a rider's animation needs from the police rider it belongs to: its health, and a way to
// take one blow. The police rider controller implements it; the player's rider has none.
#pragma once

class PoliceRiderContact {
 public:
  virtual ~PoliceRiderContact() = default;
  virtual int RiderHp() const = 0;  // blows left; 0 = falling
  // One blow: health − 1, and the fall once it reaches 0.
  virtual void RiderHitDame() = 0;
};
