// The stand-in road's looks: tiles of asphalt with edge lines and dashed lane marks between the road
// borders, ground and scenery by location, the checkpoint and finish gates, and the light and sky of
// the time of day.
#pragma once

#include "core/Enums.h"
#include "core/TrafficSegment.h"
#include "platform/render/Mesh.h"
#include "platform/runtime/Runtime.h"

// One tile of `length` metres starting at z = 0. Variants differ in their scenery.
engine::MeshPtr BuildRoadTileMesh(Location location, bool night, const TrafficSegment& lanes, bool twoWay,
                                  float leftBorder, float rightBorder, float length, int variant);
// Puts a renderer with the tile mesh on the tile object.
void AttachRoadTile(engine::GameObject& tile, const engine::MeshPtr& mesh);
void BuildMarkerArt(engine::GameObject& marker, bool finishLine, float leftBorder, float rightBorder);
// Sun, ambient light, fog and sky for the location and time of day.
void SetUpRunLighting(Location location, TimeOfDay timeOfDay);
