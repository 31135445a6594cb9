/*
 * Lays an endless straight road from a fixed set of tiles. Start sets the lighting, builds three
 * meshes and spreads them over the tiles; LateUpdate then moves the rearmost tiles to the front as
 * the camera advances. tiles_ stays ordered from back to front, and firstTileZ_ is the position of
 * its first entry.
 */
#include "core/RoadStrip.h"

#include <cmath>

#include "core/GameManager.h"
#include "core/GameStateManager.h"
#include "core/RoadArt.h"

void RoadStrip::Start() {
  const float left = GameStateManager::terrainLeftBorder;
  const float right = GameStateManager::terrainRightBorder;
  const GameManager* gm = GameManager::Instance();
  const TrafficSegment segment = gm ? gm->activeTrafficSegment : *TrafficSegment::FindBuiltIn("Generic_OneWay");
  const bool twoWay = GameStateManager::difficultyMode == DifficultyMode::TwoWay && segment.hasOppositeLanes;
  const bool night = GameStateManager::timeOfDay == TimeOfDay::Night;
  SetUpRunLighting(GameStateManager::location, GameStateManager::timeOfDay);
  engine::MeshPtr variants[3];
  for (int v = 0; v < 3; ++v) {
    variants[v] = BuildRoadTileMesh(GameStateManager::location, night, segment, twoWay, left, right, kTileLength, v);
  }
  tiles_.reserve(kTiles);
  for (int i = 0; i < kTiles; ++i) {
    engine::GameObject* tile = engine::CreateObject("RoadTile", &Object());
    tile->transform.localPosition = {0.f, 0.f, (static_cast<float>(i) - 2.f) * kTileLength};
    // kTiles is a multiple of 3, so the order of variants stays unbroken when tiles move to the
    // front.
    AttachRoadTile(*tile, variants[i % 3]);
    tiles_.push_back(tile);
  }
  firstTileZ_ = -2.f * kTileLength;
}

void RoadStrip::LateUpdate() {
  // Tiles that fall more than two tiles behind the camera move to the front.
  const engine::GameObject* cam = engine::FindWithTag("MainCamera");
  if (!cam || tiles_.empty()) return;
  const float z = cam->transform.Position().z;
  // A loop, so that a long jump is caught up in one frame. With the first tile at -80 and the
  // camera at 41, that tile moves to -80 + 480 = 400. At least 360 m of road stays ahead.
  while (z - firstTileZ_ > 3.f * kTileLength) {
    engine::GameObject* tile = tiles_.front();
    tiles_.erase(tiles_.begin());
    tile->transform.localPosition.z = firstTileZ_ + static_cast<float>(kTiles) * kTileLength;
    tiles_.push_back(tile);
    firstTileZ_ += kTileLength;
  }
}

void RoadMarker::Start() {
  BuildMarkerArt(Object(), kind == Kind::FinishLine, GameStateManager::terrainLeftBorder,
                 GameStateManager::terrainRightBorder);
}
