// A stand-in road for the run scenes until the streamed road arrives: a flat straight strip between
// the road borders with lane marks, made of tiles that leapfrog ahead of the bike. Also the looks of
// the checkpoint and finish-line markers.
#pragma once

#include <vector>

#include "platform/runtime/Runtime.h"

class RoadStrip : public engine::Component {
 public:
  static constexpr int kTiles = 12;
  static constexpr float kTileLength = 40;  // metres

  void Start() override;
  void LateUpdate() override;

  const std::vector<engine::GameObject*>& Tiles() const { return tiles_; }

 private:
  std::vector<engine::GameObject*> tiles_;
  float firstTileZ_ = 0;
};

class RoadMarker : public engine::Component {
 public:
  enum class Kind { CheckPoint, FinishLine };
  Kind kind = Kind::CheckPoint;
  void Start() override;
};
