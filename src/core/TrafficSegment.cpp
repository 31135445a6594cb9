/*
 * Keeps the built-in lane layouts in one table, finds them by exact name and checks that a layout
 * is usable.
 */
#include "core/TrafficSegment.h"

const std::vector<TrafficSegment>& TrafficSegment::BuiltIns() {
  // The bike starts at x = 1.48092 (mirrored when traffic keeps left): the inner lane of its side.
  static const std::vector<TrafficSegment> kSegments = {
      {"Generic_OneWay", {1.5f, 4.5f, 7.5f}, 3.f, false, {}},
      {"Generic_TwoWay", {1.5f, 4.5f}, 3.f, true, {-1.5f, -4.5f}},
      {"City_OneWay", {1.48f, 4.44f}, 2.96f, false, {}},
      {"City_TwoWay", {1.48f, 4.44f}, 2.96f, true, {-1.48f, -4.44f}},
  };
  // The table lives until the program ends, so pointers from FindBuiltIn stay valid.
  return kSegments;
}

const TrafficSegment* TrafficSegment::FindBuiltIn(const std::string& name) {
  for (const auto& s : BuiltIns()) {
    if (s.segmentName == name) return &s;
  }
  return nullptr;
}

bool TrafficSegment::IsValid() const {
  // Written as a negation so that a NaN width fails too.
  if (lanes.empty() || !(laneWidth > 0)) return false;
  for (size_t i = 1; i < lanes.size(); ++i) {
    // Equal neighbours fail as well: 1.5 followed by 1.5 is not rising.
    if (!(lanes[i] > lanes[i - 1])) return false;
  }
  if (hasOppositeLanes) {
    if (oppositeLanes.empty()) return false;
    for (size_t i = 1; i < oppositeLanes.size(); ++i) {
      if (!(oppositeLanes[i] < oppositeLanes[i - 1])) return false;
    }
  }
  return true;
}
