// The checkpoint and finish-line gates the run driver places along the road: a painted gantry
// across the road borders (the finish line also gets a chequered band).
#pragma once

#include "platform/runtime/Runtime.h"

class RoadMarker : public engine::Component {
 public:
  enum class Kind { CheckPoint, FinishLine };
  Kind kind = Kind::CheckPoint;
  void Start() override;
};

// Puts the gate's mesh on the marker object, spanning the road between the two borders.
void BuildMarkerArt(engine::GameObject& marker, bool finishLine, float leftBorder, float rightBorder);
