// The authored road of each run location: piece length and height, the tunnel's placement and
// size, and the road-group sequence as piece kinds (the art each piece gets). Loaded from
// data/world/roads.json and checked against the rules the road streaming relies on; a location
// whose data breaks them is reported with file and key and gets the built-in layout.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/Enums.h"

// What a road piece shows beside the road; each location draws its own version.
enum class RoadPieceKind : int32_t {
  Plain,      // road and the location's usual scenery
  Dense,      // close scenery: forest, tall blocks, rock fields, pines
  Open,       // wide view: fields, dunes, a park, a frozen lake
  Bridge,     // the road crosses water or a gully, with railings
  Overpass,   // another road crosses overhead
  Crossroad,  // a crossing road at grade; the bike does not scrape the edges here
  Tunnel,     // inside the tunnel: walls come from the tunnel, no tall scenery
  Rail,       // a railway runs beside the road (the train's track)
};

const char* ToString(RoadPieceKind kind);

struct RoadGroupDef {
  std::string groupName;
  int loopCount = 1;
  GraphicsQuality requiredGfxQuality = GraphicsQuality::Low;
  RoadPieceKind start = RoadPieceKind::Plain;
  std::vector<RoadPieceKind> inner;
  RoadPieceKind end = RoadPieceKind::Plain;
  bool hasTunnel = false;
  bool hasTrain = false;
};

struct RoadLayout {
  float roadLength = 90.f;      // m
  float terrainOffsetY = 0.f;   // m
  float tunnelDistanceToStartingRoad = 135.f;  // m from the starting piece's centre to the tunnel's
  float tunnelHalfLength = 90.f;               // m
  float tunnelShadowLength = 30.f;             // m
  float tunnelPosX = 0.f, tunnelPosY = 0.f;    // m
  bool hasTrainObject = false;  // the location has a railway and a train
  std::vector<RoadGroupDef> roadGroups;
};

struct RoadCatalog {
  std::array<RoadLayout, 4> locations;  // by Location
  const RoadLayout& For(Location location) const { return locations[static_cast<size_t>(location)]; }
};

// Pieces that must lie between two tunnel starts: the passed tunnel is hidden 3 s after the bike
// leaves it, and a fast bike covers several pieces in that time.
constexpr int kMinPiecesBetweenTunnels = 10;

// Problems with a layout, each as "key: what"; empty when the road can be streamed from it:
// some group can open the run at every quality (no tunnel, more than four inner pieces, marked
// Low), looped groups have at least four inner pieces, no piece returns while still laid,
// tunnels fit their groups and lie far apart.
std::vector<std::string> ValidateRoadLayout(const RoadLayout& layout);

RoadCatalog LoadRoadCatalog(const std::string& path);
RoadCatalog ParseRoadCatalog(const std::string& text, const std::string& fileLabel);
const RoadLayout& BuiltInRoadLayout(Location location);
std::string DefaultRoadDataPath();
