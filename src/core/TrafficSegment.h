// A road's lane layout: lane centres for the bike's direction and for oncoming traffic, and the lane
// width. The run driver takes its road borders from it, the bike its lane, the traffic its spawn lines.
#pragma once

#include <string>
#include <vector>

struct TrafficSegment {
  std::string segmentName;
  std::vector<float> lanes;          // x of each lane of the bike's direction, from the middle outward (rising)
  float laneWidth = 1;               // metres
  bool hasOppositeLanes = false;
  std::vector<float> oppositeLanes;  // x of each oncoming lane, from the middle outward (falling)

  // The four layouts the game selects: "Generic_OneWay", "Generic_TwoWay", "City_OneWay",
  // "City_TwoWay". Null for any other name.
  static const TrafficSegment* FindBuiltIn(const std::string& name);
  static const std::vector<TrafficSegment>& BuiltIns();

  // A usable layout: at least one lane, rising lanes, falling oncoming lanes, positive width.
  bool IsValid() const;
};
