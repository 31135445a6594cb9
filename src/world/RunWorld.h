// Entry points for the run scene builder: the road (TerrainManager with its pieces, tunnel and
// train) and the traffic (catalogue and spawner) of one run, built from the authored data.
#pragma once

#include <string>

#include "core/Enums.h"

namespace engine {
class GameObject;
}

class MainTrafficManager;
class TerrainManager;
class TrafficManager;

struct RunWorldOptions {
  std::string roadDataPath;     // empty: the shipped data/world/roads.json
  std::string trafficDataPath;  // empty: the shipped data/world/traffic.json
  bool withMeshes = true;       // false: objects without art (tools, tests)
};

struct RunWorld {
  engine::GameObject* root = nullptr;  // "World", under the scene root
  TerrainManager* terrain = nullptr;
  MainTrafficManager* catalogue = nullptr;
  TrafficManager* traffic = nullptr;
};

// Builds the road and the traffic of a run under sceneRoot (null: the scene's top level). Call it
// before the run driver is created: the driver picks the lane layout from the traffic spawner.
// The spawner is given the layout for location and direction at once ("City_…" or "Generic_…").
RunWorld BuildRunWorld(engine::GameObject* sceneRoot, Location location, TimeOfDay timeOfDay, bool twoWay,
                       const RunWorldOptions& options = {});

// Registers the world's templates: "_Run/FinishLine" (gantry, trigger volume, confetti bursts and
// FinishLinePar), replacing any plain stand-in registered before.
void RegisterWorldPrefabs();
