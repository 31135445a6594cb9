/*
 * Turns the road JSON into one checked RoadLayout per location. LoadRoadCatalog reads the text and
 * hands it to ParseRoadCatalog, which first fills all four slots with built-in layouts and then
 * replaces a slot only when ParseLayout accepts that location. ParseLayout reads fields and
 * groups, collecting problems in a list so that one load can report several, and a cleanly read
 * layout then goes through ValidateRoadLayout, which walks the piece sequence as it would be laid.
 * Any recorded problem rejects the location, so a layout is taken whole or not at all.
 */
#include "world/RoadCatalog.h"

#include <fstream>
#include <sstream>

#include "platform/runtime/Log.h"
#include "world/DataRead.h"

using nlohmann::json;
using world_data::Index;
using world_data::Key;
using world_data::Problems;

namespace {

// Indexed by Location cast to a number, so the order must match that enum and the array in
// BuiltInRoadLayout.
constexpr const char* kLocationNames[4] = {"Highway", "Desert", "City", "Winter"};
// ParseKind can only find kinds listed here, so a new enumerator needs an entry here, a case in
// ToString and a place in ParseKind's message.
constexpr RoadPieceKind kKinds[] = {RoadPieceKind::Plain,    RoadPieceKind::Dense,     RoadPieceKind::Open,
                                    RoadPieceKind::Bridge,   RoadPieceKind::Overpass,  RoadPieceKind::Crossroad,
                                    RoadPieceKind::Tunnel,   RoadPieceKind::Rail};

bool ParseKind(const json& v, RoadPieceKind& out, const std::string& where, Problems& p) {
  if (v.is_string()) {
    const std::string s = v.get<std::string>();
    for (RoadPieceKind k : kKinds) {
      if (world_data::SameName(s, ToString(k))) {
        out = k;
        return true;
      }
    }
  }
  p.Add(where, "must be one of Plain, Dense, Open, Bridge, Overpass, Crossroad, Tunnel, Rail");
  return false;
}

bool ParseQuality(const json& obj, GraphicsQuality& out, const std::string& where, Problems& p) {
  std::string s;
  // A missing key returns true and leaves `out` at its default; a value of the wrong kind was
  // already reported by ReadString and returns false.
  if (!world_data::ReadString(obj, "requiredGfxQuality", s, where, p, false)) return !obj.contains("requiredGfxQuality");
  constexpr const char* names[3] = {"High", "Medium", "Low"};
  for (int i = 0; i < 3; ++i) {
    if (world_data::SameName(s, names[i])) {
      // The cast relies on GraphicsQuality counting High 0, Medium 1, Low 2, as
      // ValidateRoadLayout's quality loop also does.
      out = static_cast<GraphicsQuality>(i);
      return true;
    }
  }
  p.Add(Key(where, "requiredGfxQuality"), "must be High, Medium or Low");
  return false;
}

bool ParseGroup(const json& g, RoadGroupDef& out, const std::string& where, Problems& p) {
  if (!g.is_object()) {
    p.Add(where, "must be an object");
    return false;
  }
  // `ok &=` evaluates its right side every time, unlike `&&`, so one bad field does not hide
  // problems in the fields after it.
  bool ok = true;
  world_data::ReadString(g, "groupName", out.groupName, where, p, false);
  if (g.contains("loopCount")) ok &= world_data::ReadInt(g, "loopCount", out.loopCount, where, p, true, 1, 100);
  ok &= ParseQuality(g, out.requiredGfxQuality, where, p);
  if (!g.contains("start")) {
    p.Add(Key(where, "start"), "missing");
    ok = false;
  } else {
    ok &= ParseKind(g["start"], out.start, Key(where, "start"), p);
  }
  if (!g.contains("end")) {
    p.Add(Key(where, "end"), "missing");
    ok = false;
  } else {
    ok &= ParseKind(g["end"], out.end, Key(where, "end"), p);
  }
  const std::string innerKey = Key(where, "inner");
  if (!g.contains("inner") || !g["inner"].is_array()) {
    p.Add(innerKey, "must be a list of piece kinds");
    ok = false;
  } else {
    const json& inner = g["inner"];
    for (size_t i = 0; i < inner.size(); ++i) {
      RoadPieceKind k = RoadPieceKind::Plain;
      ok &= ParseKind(inner[i], k, Index(innerKey, i), p);
      out.inner.push_back(k);
    }
  }
  // The results of these optional reads are ignored because a wrong kind still adds a line to `p`,
  // and ParseLayout rejects the location on any new line.
  world_data::ReadBool(g, "hasTunnel", out.hasTunnel, where, p, false);
  world_data::ReadBool(g, "hasTrain", out.hasTrain, where, p, false);
  return ok;
}

// Reads one location; false when it cannot be used as written.
bool ParseLayout(const json& loc, RoadLayout& out, const std::string& where, Problems& p) {
  if (!loc.is_object()) {
    p.Add(where, "missing or not an object");
    return false;
  }
  const size_t before = p.lines.size();
  world_data::ReadFloat(loc, "roadLength", out.roadLength, where, p, true, 10.f, 1000.f);
  world_data::ReadFloat(loc, "terrainOffsetY", out.terrainOffsetY, where, p, false, -100.f, 100.f);
  world_data::ReadBool(loc, "train", out.hasTrainObject, where, p, false);
  // Without a tunnel block the RoadLayout defaults stay; with one, distance, half length and
  // shadow length must all be given.
  if (loc.contains("tunnel")) {
    const json& t = loc["tunnel"];
    const std::string tw = Key(where, "tunnel");
    world_data::ReadFloat(t, "distanceToStartingRoad", out.tunnelDistanceToStartingRoad, tw, p, true, -1000.f, 5000.f);
    world_data::ReadFloat(t, "halfLength", out.tunnelHalfLength, tw, p, true, 1.f, 2000.f);
    world_data::ReadFloat(t, "shadowLength", out.tunnelShadowLength, tw, p, true, 0.f, 500.f);
    world_data::ReadFloat(t, "posX", out.tunnelPosX, tw, p, false, -100.f, 100.f);
    world_data::ReadFloat(t, "posY", out.tunnelPosY, tw, p, false, -100.f, 100.f);
  }
  const std::string gw = Key(where, "roadGroups");
  if (!loc.contains("roadGroups") || !loc["roadGroups"].is_array() || loc["roadGroups"].empty()) {
    p.Add(gw, "must be a non-empty list");
    return false;
  }
  const json& groups = loc["roadGroups"];
  for (size_t i = 0; i < groups.size(); ++i) {
    RoadGroupDef g;
    if (ParseGroup(groups[i], g, Index(gw, i), p)) out.roadGroups.push_back(std::move(g));
  }
  // Validation waits for a clean read: a dropped group would shift the indices in its messages and
  // could raise problems the data does not have.
  if (p.lines.size() != before) return false;
  for (const std::string& problem : ValidateRoadLayout(out)) p.Add(where, problem);
  return p.lines.size() == before;
}

// ParseRoadCatalog uses these layouts without calling ValidateRoadLayout, so edits must keep its
// rules by hand. The first group can open a run (six inner pieces, no tunnel, Low); the second has
// the four inner pieces its two loops need.
RoadLayout MakeBuiltIn(Location location) {
  RoadLayout l;
  const bool city = location == Location::City;
  const RoadPieceKind scenery = city ? RoadPieceKind::Dense : RoadPieceKind::Plain;
  l.roadGroups.push_back({"Built-in stretch", 1, GraphicsQuality::Low, RoadPieceKind::Plain,
                          {scenery, RoadPieceKind::Open, scenery, RoadPieceKind::Plain, scenery, RoadPieceKind::Open},
                          RoadPieceKind::Plain, false, false});
  l.roadGroups.push_back({"Built-in loop", 2, GraphicsQuality::Low, RoadPieceKind::Open,
                          {RoadPieceKind::Plain, scenery, RoadPieceKind::Open, RoadPieceKind::Plain},
                          RoadPieceKind::Plain, false, false});
  return l;
}

}  // namespace

const char* ToString(RoadPieceKind kind) {
  switch (kind) {
    case RoadPieceKind::Plain: return "Plain";
    case RoadPieceKind::Dense: return "Dense";
    case RoadPieceKind::Open: return "Open";
    case RoadPieceKind::Bridge: return "Bridge";
    case RoadPieceKind::Overpass: return "Overpass";
    case RoadPieceKind::Crossroad: return "Crossroad";
    case RoadPieceKind::Tunnel: return "Tunnel";
    case RoadPieceKind::Rail: return "Rail";
  }
  return "Plain";
}

std::vector<std::string> ValidateRoadLayout(const RoadLayout& layout) {
  std::vector<std::string> problems;
  const auto& groups = layout.roadGroups;
  if (groups.empty()) {
    problems.push_back("roadGroups: empty");
    return problems;
  }
  bool hasOpener = false;
  for (size_t i = 0; i < groups.size(); ++i) {
    const RoadGroupDef& g = groups[i];
    const std::string key = "roadGroups[" + std::to_string(i) + "]";
    if (!g.hasTunnel && g.inner.size() > 4 && g.requiredGfxQuality == GraphicsQuality::Low) hasOpener = true;
    if (g.loopCount < 1) problems.push_back(key + ".loopCount: must be at least 1");
    if (g.loopCount > 1 && g.inner.size() < 4) {
      problems.push_back(key + ".inner: a group laid more than once needs at least four inner pieces");
    }
    if (g.hasTunnel) {
      // The tunnel must lie on the group's own pieces, from the start piece to the end piece.
      const float groupEnd =
          (static_cast<float>(g.inner.size()) * static_cast<float>(g.loopCount) + 1.5f) * layout.roadLength;
      // Pieces are centred on multiples of roadLength, so the start piece reaches half a length
      // back and the end piece ends at (inner × loops + 1.5) lengths. With the default 90 m
      // length, distance 135 and half length 90, the tunnel runs from 45 to 225; one inner piece
      // laid once gives 2.5 × 90 = 225 and just fits.
      const float mouth = layout.tunnelDistanceToStartingRoad - layout.tunnelHalfLength;
      const float exit = layout.tunnelDistanceToStartingRoad + layout.tunnelHalfLength;
      if (mouth < -0.5f * layout.roadLength || exit > groupEnd) {
        problems.push_back(key + ": the tunnel does not fit on the group's pieces");
      }
    }
  }
  if (!hasOpener) {
    problems.push_back("roadGroups: no group can open a run at every quality (no tunnel, more than four inner "
                       "pieces, requiredGfxQuality Low)");
  }

  // Walk the sequence twice round at each quality: a piece must not come back while still laid
  // (within four pieces), and tunnel starts must lie far apart.
  struct PieceId {
    int group, slot;  // slot −1 start, −2 end, else the inner index
    bool operator==(const PieceId&) const = default;
  };
  constexpr const char* qualityNames[3] = {"High", "Medium", "Low"};
  for (int q = 0; q < 3; ++q) {
    std::vector<int> allowed;
    for (size_t i = 0; i < groups.size(); ++i) {
      // A group marked High (0) is allowed only at q = 0, one marked Low (2) at all three.
      if (static_cast<int>(groups[i].requiredGfxQuality) >= q) allowed.push_back(static_cast<int>(i));
    }
    if (allowed.empty()) continue;  // reported above: an opener is allowed everywhere
    std::vector<PieceId> seq;
    std::vector<size_t> tunnelStarts;
    // The second round exposes the wrap from the last group back to the first. A lone group with
    // one inner piece gives start, 0, end, start: the start returns after three steps and is
    // reported.
    for (int round = 0; round < 2; ++round) {
      for (int gi : allowed) {
        const RoadGroupDef& g = groups[static_cast<size_t>(gi)];
        if (g.hasTunnel) tunnelStarts.push_back(seq.size());
        seq.push_back({gi, -1});
        for (int loop = 0; loop < g.loopCount; ++loop) {
          for (size_t k = 0; k < g.inner.size(); ++k) seq.push_back({gi, static_cast<int>(k)});
        }
        seq.push_back({gi, -2});
      }
    }
    bool reuseReported = false;
    for (size_t i = 1; i < seq.size() && !reuseReported; ++i) {
      // Distance 4 is allowed because TerrainManager::AdvanceRoad takes the rear piece off before
      // it lays the new one.
      for (size_t back = 1; back <= 3 && back <= i; ++back) {
        if (seq[i] == seq[i - back]) {
          problems.push_back(std::string("roadGroups[") + std::to_string(seq[i].group) +
                             "]: a piece comes back while still on the road at quality " + qualityNames[q]);
          reuseReported = true;
          break;
        }
      }
    }
    for (size_t i = 1; i < tunnelStarts.size(); ++i) {
      // The difference counts pieces from one tunnel start to the next. A lone tunnel group of
      // eight pieces meets itself after 8, which is below 10 and is reported.
      if (tunnelStarts[i] - tunnelStarts[i - 1] < static_cast<size_t>(kMinPiecesBetweenTunnels)) {
        problems.push_back(std::string("roadGroups: tunnels closer than ") + std::to_string(kMinPiecesBetweenTunnels) +
                           " pieces at quality " + qualityNames[q]);
        break;
      }
    }
  }
  return problems;
}

// Built on first use and kept for the whole program, so the reference stays valid; `location` must
// be one of the four, as the index is not checked.
const RoadLayout& BuiltInRoadLayout(Location location) {
  static const std::array<RoadLayout, 4> kLayouts = {MakeBuiltIn(Location::Highway), MakeBuiltIn(Location::Desert),
                                                     MakeBuiltIn(Location::City), MakeBuiltIn(Location::Winter)};
  return kLayouts[static_cast<size_t>(location)];
}

RoadCatalog ParseRoadCatalog(const std::string& text, const std::string& fileLabel) {
  RoadCatalog catalog;
  for (size_t i = 0; i < 4; ++i) catalog.locations[i] = BuiltInRoadLayout(static_cast<Location>(i));
  Problems p{fileLabel, {}};
  json root = json::parse(text, nullptr, false);
  if (root.is_discarded() || !root.is_object()) {
    p.Add("(file)", "not valid JSON; using the built-in roads");
    p.LogAll();
    return catalog;
  }
  for (size_t i = 0; i < 4; ++i) {
    const char* name = kLocationNames[i];
    RoadLayout layout;
    // Each location gets its own problem list and a fresh layout, so a fault in one neither
    // rejects the others nor leaves half-read values in its slot.
    Problems lp{fileLabel, {}};
    const bool ok = root.contains(name) ? ParseLayout(root[name], layout, name, lp) : (lp.Add(name, "missing"), false);
    if (ok) {
      catalog.locations[i] = std::move(layout);
    } else {
      lp.LogAll();
      engine::Log::Warn("{}: {}: using the built-in road", fileLabel, name);
    }
  }
  return catalog;
}

RoadCatalog LoadRoadCatalog(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    engine::Log::Warn("{}: cannot be read; using the built-in roads", path);
    // Parsing an empty object keeps one fallback path: every location is then reported missing and
    // keeps its built-in road.
    return ParseRoadCatalog("{}", path);
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return ParseRoadCatalog(ss.str(), path);
}

std::string DefaultRoadDataPath() {
#ifdef LANESPLIT_DATA_DIR
  return std::string(LANESPLIT_DATA_DIR) + "/world/roads.json";
#else
  return "data/world/roads.json";
#endif
}
