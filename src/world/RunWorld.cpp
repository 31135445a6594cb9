/*
 * Assembles one run's world under a single "World" object, in an order that later steps depend on.
 * Traffic comes first: its catalogue is loaded and the lane segment chosen by location and
 * direction, because the road art is styled from the active segment. The road manager is then
 * added to an inactive object, given its measurements, pieces, tunnel and train, and only then
 * activated. The returned struct only points at the objects; it does not own them.
 */
#include "world/RunWorld.h"

#include "platform/runtime/Log.h"
#include "platform/runtime/Resources.h"
#include "platform/runtime/Runtime.h"
#include "world/MainTrafficManager.h"
#include "world/TerrainManager.h"
#include "world/TrafficManager.h"
#include "world/WorldArt.h"

using engine::GameObject;

namespace {

// Only City has layouts of its own; the other locations share the Generic pair.
const char* SegmentName(Location location, bool twoWay) {
  if (location == Location::City) return twoWay ? "City_TwoWay" : "City_OneWay";
  return twoWay ? "Generic_TwoWay" : "Generic_OneWay";
}

// Lays out the road's pieces as objects, one per reference in the group list.
void BuildRoad(TerrainManager& terrain, GameObject* road, const RoadLayout& layout, const RoadArtStyle& style) {
  int variant = 0;
  terrain.roadGroups.clear();
  terrain.roadGroups.reserve(layout.roadGroups.size());
  for (const RoadGroupDef& def : layout.roadGroups) {
    RoadGroup g;
    g.groupName = def.groupName;
    g.loopCount = def.loopCount;
    g.requiredGfxQuality = def.requiredGfxQuality;
    g.hasTunnel = def.hasTunnel;
    // A group's train needs a railway at the location as well, because otherwise no train object
    // is built.
    g.hasTrain = def.hasTrain && layout.hasTrainObject;
    // Every reference builds its own object, while loops reuse them: six inner pieces with
    // loopCount 2 make 8 objects for 14 laid pieces. `variant` runs on across groups, so each
    // piece gets a different number.
    g.startingRoadPart = BuildRoadPiece(def.start, style, variant++, road);
    for (RoadPieceKind k : def.inner) g.innerRoadParts.push_back(BuildRoadPiece(k, style, variant++, road));
    g.endingRoadPart = BuildRoadPiece(def.end, style, variant++, road);
    terrain.roadGroups.push_back(std::move(g));
  }
}

}  // namespace

RunWorld BuildRunWorld(GameObject* sceneRoot, Location location, TimeOfDay timeOfDay, bool twoWay,
                       const RunWorldOptions& options) {
  RunWorld world;
  world.root = engine::CreateObject("World", sceneRoot);

  // Traffic first: the run driver asks the spawner for the lane layout when it is created.
  const TrafficCatalog traffic =
      LoadTrafficCatalog(options.trafficDataPath.empty() ? DefaultTrafficDataPath() : options.trafficDataPath);
  GameObject* trafficObj = engine::CreateObject("Traffic", world.root);
  world.catalogue = trafficObj->AddComponent<MainTrafficManager>();
  world.catalogue->SetCatalog(traffic);
  world.traffic = trafficObj->AddComponent<TrafficManager>();
  world.traffic->poolRoot = engine::CreateObject("TrafficPool", world.root);
  world.traffic->SetTrafficSegment(SegmentName(location, twoWay));

  // The road: built inactive so the manager wakes with its groups in place.
  const RoadCatalog roads = LoadRoadCatalog(options.roadDataPath.empty() ? DefaultRoadDataPath() : options.roadDataPath);
  const RoadLayout& layout = roads.For(location);
  GameObject* road = engine::CreateObject("Road", world.root);
  road->SetActive(false);
  RoadArtStyle style =
      MakeRoadArtStyle(location, timeOfDay, world.traffic->activeTrafficSegment, twoWay, layout.roadLength);
  style.withMeshes = options.withMeshes;

  TerrainManager* terrain = road->AddComponent<TerrainManager>();
  // These values must be in place before SetActive(true) below, since TerrainManager's Awake
  // derives its first targetZ from roadLength.
  terrain->roadLength = layout.roadLength;
  terrain->terrainOffsetY = layout.terrainOffsetY;
  terrain->tunnelDistanceToStartingRoad = layout.tunnelDistanceToStartingRoad;
  terrain->tunnelHalfLength = layout.tunnelHalfLength;
  terrain->tunnelShadowLength = layout.tunnelShadowLength;
  terrain->tunnelPosX = layout.tunnelPosX;
  terrain->tunnelPosY = layout.tunnelPosY;
  BuildRoad(*terrain, road, layout, style);
  bool anyTunnel = false;
  // One tunnel object serves all tunnel groups; TerrainManager moves it to each in turn.
  for (const RoadGroup& g : terrain->roadGroups) anyTunnel |= g.hasTunnel;
  if (anyTunnel) terrain->tunnelObject = BuildTunnel(style, layout.tunnelHalfLength, road);
  if (layout.hasTrainObject) terrain->trainObject = BuildTrain(style, road);
  road->SetActive(true);
  world.terrain = terrain;
  return world;
}

void RegisterWorldPrefabs() {
  engine::Resources::RegisterPrefab("_Run/FinishLine", [](GameObject* parent) { return BuildFinishLine(parent); });
}
