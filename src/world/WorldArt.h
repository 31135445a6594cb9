// The procedural art of the road and its traffic: road pieces for each location and kind, the
// tunnel, the train, the finish line and the traffic vehicles with their named lamps, blob
// shadows and wheels. Everything is built from the mesh kit at scene load; meshes and materials
// are shared between copies, so a run scene costs a few hundred kilobytes and no allocation once
// it is riding.
#pragma once

#include "core/Enums.h"
#include "core/TrafficSegment.h"
#include "world/RoadCatalog.h"
#include "world/TrafficCatalog.h"

namespace engine {
class GameObject;
}

// What shapes a location's pieces: where the asphalt runs and how the scene is lit.
struct RoadArtStyle {
  Location location = Location::Highway;
  TimeOfDay timeOfDay = TimeOfDay::Noon;
  float roadLength = 90.f;   // m
  float leftEdge = -3.f;     // m: X of the asphalt's left edge
  float rightEdge = 6.f;     // m
  float centreLineX = 0.f;   // m: between the two directions (two-way roads)
  bool twoWay = false;
  std::vector<float> laneLines;  // m: X of the dashed lines between lanes of one direction
  bool withMeshes = true;    // false: bare objects (tools and tests)
};

RoadArtStyle MakeRoadArtStyle(Location location, TimeOfDay timeOfDay, const TrafficSegment& segment, bool twoWay,
                              float roadLength);

// A traffic vehicle: root tagged "TrafficVehicle", inactive, carrying its TrafficMover with the
// model's values, a trigger volume of its size, the lamps by name, both shadows, and at High
// quality separate wheels and rain lamps.
engine::GameObject* BuildTrafficVehicle(const TrafficModel& model, const TrafficPoolEntry& entry,
                                        engine::GameObject* parent, bool highGfx);

// A road piece centred on its local origin, `roadLength` long along Z. A crossroad carries a
// CrossroadDetector volume across the crossing.
engine::GameObject* BuildRoadPiece(RoadPieceKind kind, const RoadArtStyle& style, int variant,
                                   engine::GameObject* parent);
// The tunnel, centred on its local origin, 2 × halfLength long.
engine::GameObject* BuildTunnel(const RoadArtStyle& style, float halfLength, engine::GameObject* parent);
// The decorative train; its origin runs 1.3 m above the rails' ground.
engine::GameObject* BuildTrain(const RoadArtStyle& style, engine::GameObject* parent);
// The finish-line gantry with its volume and particle bursts (FinishLinePar).
engine::GameObject* BuildFinishLine(engine::GameObject* parent);
