/*
 * Turns traffic JSON into a TrafficCatalog and mends it from a catalogue compiled into the
 * program. ParseTrafficCatalog drives the work in a fixed order: models first, then the two pools,
 * whose entries must name an accepted model, then the lane layouts. One Problems list runs through
 * the parsing helpers, which add to it and drop or mend the part concerned; it is logged once,
 * just before the result is returned. The built-in catalogue is made on first use and shared as
 * the source of replacements.
 */
#include "world/TrafficCatalog.h"

#include <fstream>
#include <set>
#include <sstream>

#include "platform/runtime/Log.h"
#include "world/DataRead.h"

using nlohmann::json;
using world_data::Index;
using world_data::Key;
using world_data::Problems;

namespace {

// Layouts a parsed catalogue must end up with. ParseTrafficCatalog dereferences FindBuiltIn for
// each absent one, so a name added here needs a built-in layout too. TrafficManager::Start
// composes the same names from location and mode.
constexpr const char* kSegmentNames[4] = {"Generic_OneWay", "Generic_TwoWay", "City_OneWay", "City_TwoWay"};

// Lamp places worked out from a body's size, for models that leave some out.
std::map<std::string, glm::vec3> DefaultLights(const TrafficModel& m) {
  const bool tall = m.kind == VehicleKind::Bus || m.kind == VehicleKind::Truck;
  const float headY = tall ? 1.0f : 0.68f;
  const float tailY = tall ? 1.1f : 0.85f;
  const float xHead = m.halfWidth - 0.25f, xTail = m.halfWidth - 0.16f;
  // Lamps sit 2 cm outside the body at either end. For the built-in Sedan (half width 0.9, front
  // length 2.3) the headlamps land at X ±0.65, Y 0.68, Z 2.32.
  const float front = m.frontLength + 0.02f, rear = -m.frontLength - 0.02f;
  std::map<std::string, glm::vec3> l;
  l["shortlight_left"] = {-xHead, headY, front};
  l["shortlight_right"] = {xHead, headY, front};
  l["backlight_left"] = {-xTail, tailY, rear};
  l["backlight_right"] = {xTail, tailY, rear};
  l["stop_left"] = {-xTail, tailY + 0.12f, rear};
  l["stop_right"] = {xTail, tailY + 0.12f, rear};
  l["signal_left"] = {-(m.halfWidth - 0.04f), tailY + 0.26f, rear};
  l["signal_right"] = {m.halfWidth - 0.04f, tailY + 0.26f, rear};
  l["tr_light_ground"] = {0.f, 0.03f, m.frontLength + 5.f};
  // Only cars get this one, near the roof and 0.45 m in from the rear end: Y 1.30, Z -1.85 for the
  // Sedan. The map therefore has ten names for a car and nine for other kinds.
  if (m.kind == VehicleKind::Car) l["stop_middle"] = {0.f, m.height - 0.12f, -m.frontLength + 0.45f};
  return l;
}

// fl is half the body length; axles are Z offsets from the centre, positive towards the front.
TrafficModel MakeModel(const char* name, VehicleKind kind, HornType horn, float hw, float fl, float h, float r,
                       std::vector<float> axles) {
  TrafficModel m;
  m.name = name;
  m.kind = kind;
  m.hornType = horn;
  m.halfWidth = hw;
  m.frontLength = fl;
  m.height = h;
  m.wheelRadius = r;
  m.axles = std::move(axles);
  // Kind and sizes must be set before this call, since DefaultLights works from them.
  m.lights = DefaultLights(m);
  m.rainLights = {{-(hw - 0.3f), 0.35f, fl + 0.02f}, {hw - 0.3f, 0.35f, fl + 0.02f}};
  return m;
}

TrafficCatalog MakeBuiltIn() {
  TrafficCatalog c;
  c.models.push_back(MakeModel("Sedan", VehicleKind::Car, HornType::Car, 0.9f, 2.3f, 1.42f, 0.33f, {1.4f, -1.35f}));
  c.models.push_back(MakeModel("Van", VehicleKind::Van, HornType::Car, 1.0f, 2.6f, 2.1f, 0.36f, {1.7f, -1.5f}));
  c.models.push_back(MakeModel("Bus", VehicleKind::Bus, HornType::Bus, 1.28f, 6.f, 3.1f, 0.5f, {4.2f, -3.2f}));
  c.models.push_back(MakeModel("Lorry", VehicleKind::Truck, HornType::Truck, 1.25f, 4.f, 3.2f, 0.5f, {2.8f, -2.4f}));
  const glm::vec4 paints[6] = {{0.82f, 0.12f, 0.1f, 1.f}, {0.1f, 0.3f, 0.75f, 1.f}, {0.92f, 0.92f, 0.9f, 1.f},
                               {0.2f, 0.2f, 0.22f, 1.f},  {0.95f, 0.7f, 0.1f, 1.f}, {0.2f, 0.6f, 0.3f, 1.f}};
  // The pool cycles through these six slots; 24 entries make four rounds, so 12 Sedans and 4 each
  // of Van, Bus and Lorry. The paint index (i * 5) % 6 runs 0, 5, 4, 3, 2, 1, which ties each slot
  // to one paint and gives the three Sedans of a round different ones.
  constexpr const char* order[6] = {"Sedan", "Sedan", "Van", "Sedan", "Bus", "Lorry"};
  // Enough for the largest target (three times four lanes, plus three for slow bikes).
  for (int i = 0; i < 24; ++i) c.trafficPrefabs.push_back({order[i % 6], paints[(i * 5) % 6]});
  c.trafficPrefabsHighGfx = c.trafficPrefabs;
  c.trafficSegmentTypes = TrafficSegment::BuiltIns();
  return c;
}

// Writes the index of the matching name to out, so names must be listed in the order of the enum
// values the caller casts to. On failure out is untouched and the message lists the accepted
// words.
bool ParseEnum(const json& obj, const char* key, const char* const* names, int count, int& out,
               const std::string& where, Problems& p) {
  std::string s;
  if (!world_data::ReadString(obj, key, s, where, p, true)) return false;
  for (int i = 0; i < count; ++i) {
    if (world_data::SameName(s, names[i])) {
      out = i;
      return true;
    }
  }
  std::string list;
  for (int i = 0; i < count; ++i) list += (i ? ", " : "") + std::string(names[i]);
  p.Add(Key(where, key), "must be one of " + list);
  return false;
}

// out is written only once all three numbers were read, so a caller can preset it with a fallback.
bool ParseVec3(const json& v, glm::vec3& out, const std::string& where, Problems& p) {
  float f[3];
  if (!world_data::ReadFloats(v, 3, f, where, p)) return false;
  out = {f[0], f[1], f[2]};
  return true;
}

// Works in two stages: a problem with the name, enums, sizes or axles rejects the model, while
// lamp problems are logged and mended. Reading goes on after a failure, so one run reports the
// faults of the whole first stage.
bool ParseModel(const json& j, TrafficModel& m, const std::string& where, Problems& p) {
  if (!j.is_object()) {
    p.Add(where, "must be an object");
    return false;
  }
  // The list is shared by the whole file, so a grown line count, not a non-empty list, shows that
  // this model failed.
  const size_t before = p.lines.size();
  world_data::ReadString(j, "name", m.name, where, p, true);
  static constexpr const char* kinds[4] = {"Car", "Van", "Bus", "Truck"};
  static constexpr const char* horns[3] = {"Car", "Bus", "Truck"};
  int kind = 0, horn = 0;
  if (ParseEnum(j, "kind", kinds, 4, kind, where, p)) m.kind = static_cast<VehicleKind>(kind);
  if (ParseEnum(j, "hornType", horns, 3, horn, where, p)) m.hornType = static_cast<HornType>(horn);
  world_data::ReadFloat(j, "halfWidth", m.halfWidth, where, p, true, 0.3f, 3.f);
  world_data::ReadFloat(j, "frontLength", m.frontLength, where, p, true, 0.5f, 15.f);
  world_data::ReadFloat(j, "height", m.height, where, p, true, 0.5f, 6.f);
  world_data::ReadFloat(j, "wheelRadius", m.wheelRadius, where, p, true, 0.1f, 1.5f);
  const std::string axleKey = Key(where, "axles");
  // contains has to come first: indexing a const json object with an absent key is undefined in
  // nlohmann::json.
  if (!j.contains("axles") || !j["axles"].is_array() || j["axles"].size() < 2) {
    p.Add(axleKey, "must list at least two axle positions");
  } else {
    m.axles.clear();
    for (size_t i = 0; i < j["axles"].size(); ++i) {
      const json& a = j["axles"][i];
      // Needs frontLength from above. Positions count from the centre, so with 2.3 an axle at
      // -1.35 passes and one at 2.5 is refused.
      if (!a.is_number() || std::abs(a.get<double>()) > m.frontLength) {
        p.Add(Index(axleKey, i), "must be a number within the vehicle's length");
      } else {
        m.axles.push_back(a.get<float>());
      }
    }
  }
  if (p.lines.size() != before) return false;

  // Lamps: the names the behaviour looks up; a missing one is placed from the body's size.
  const std::map<std::string, glm::vec3> defaults = DefaultLights(m);
  m.lights.clear();
  const std::string lightsKey = Key(where, "lights");
  const json* lights = j.contains("lights") ? &j["lights"] : nullptr;
  if (lights && !lights->is_object()) {
    p.Add(lightsKey, "must map light names to positions");
    lights = nullptr;
  }
  // defaults.at throws for a name DefaultLights does not produce, so a name added to the required
  // list must be added there too. pos starts at the default and a malformed position leaves it so.
  for (const std::string& name : RequiredTrafficLightNames()) {
    glm::vec3 pos = defaults.at(name);
    if (!lights || !lights->contains(name)) {
      p.Add(Key(lightsKey, name.c_str()), "missing; placed from the body's size");
    } else {
      ParseVec3((*lights)[name], pos, Key(lightsKey, name.c_str()), p);
    }
    m.lights[name] = pos;
  }
  // Without an entry in the file the model goes without this lamp, even a car: the place worked
  // out by DefaultLights is not copied.
  if (lights && lights->contains("stop_middle")) {
    glm::vec3 pos{0.f};
    if (ParseVec3((*lights)["stop_middle"], pos, Key(lightsKey, "stop_middle"), p)) m.lights["stop_middle"] = pos;
  }
  if (lights) {
    for (auto it = lights->begin(); it != lights->end(); ++it) {
      // stop_middle needs its own test because defaults holds it for cars only.
      if (it.key() != "stop_middle" && !defaults.count(it.key())) p.Add(Key(lightsKey, it.key().c_str()), "unknown light name");
    }
  }
  // Absence is no problem here, and a bad position is left out while the others stay.
  if (j.contains("rainLights")) {
    const json& rl = j["rainLights"];
    const std::string rk = Key(where, "rainLights");
    if (!rl.is_array()) {
      p.Add(rk, "must be a list of positions");
    } else {
      for (size_t i = 0; i < rl.size(); ++i) {
        glm::vec3 pos{0.f};
        if (ParseVec3(rl[i], pos, Index(rk, i), p)) m.rainLights.push_back(pos);
      }
    }
  }
  return true;  // lamp problems are mended above; the model stays
}

// Appends the usable entries of root[key] in file order; a model may be repeated, giving one
// vehicle per entry. c.models must be filled before this runs. If nothing usable is found, out
// stays empty and fallBackPool takes over.
void ParsePool(const json& root, const char* key, const TrafficCatalog& c, std::vector<TrafficPoolEntry>& out,
               Problems& p) {
  if (!root.contains(key) || !root[key].is_array() || root[key].empty()) {
    p.Add(key, "must be a non-empty list of vehicles");
    return;
  }
  const json& list = root[key];
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string where = Index(key, i);
    TrafficPoolEntry e;
    if (!world_data::ReadString(list[i], "model", e.model, where, p, true)) continue;
    if (!c.FindModel(e.model)) {
      p.Add(Key(where, "model"), "no model named '" + e.model + "'");
      continue;
    }
    // Paint is optional. When absent or malformed it stays at the white default and the entry is
    // still used.
    if (list[i].contains("paint")) {
      float f[3];
      if (world_data::ReadFloats(list[i]["paint"], 3, f, Key(where, "paint"), p)) e.paint = {f[0], f[1], f[2], 1.f};
    }
    out.push_back(std::move(e));
  }
}

// Judges by line count as ParseModel does, but mends nothing: one bad value drops the layout. A
// built-in one replaces it only if its name is in kSegmentNames.
bool ParseSegment(const json& j, TrafficSegment& s, const std::string& where, Problems& p) {
  const size_t before = p.lines.size();
  world_data::ReadString(j, "segmentName", s.segmentName, where, p, true);
  world_data::ReadFloat(j, "laneWidth", s.laneWidth, where, p, true, 0.5f, 10.f);
  world_data::ReadBool(j, "hasOppositeLanes", s.hasOppositeLanes, where, p, true);
  auto readLanes = [&](const char* key, std::vector<float>& out, bool required) {
    const std::string k = Key(where, key);
    if (!j.contains(key)) {
      if (required) p.Add(k, "missing");
      return;
    }
    if (!j[key].is_array()) {
      p.Add(k, "must be a list of lane centres");
      return;
    }
    for (size_t i = 0; i < j[key].size(); ++i) {
      if (!j[key][i].is_number()) {
        p.Add(Index(k, i), "must be a number");
        return;
      }
      out.push_back(j[key][i].get<float>());
    }
  };
  readLanes("lanes", s.lanes, true);
  // hasOppositeLanes must have been read by now, as it decides whether a missing list is a
  // problem. A list given for a one-way road is still read.
  readLanes("oppositeLanes", s.oppositeLanes, s.hasOppositeLanes);
  if (p.lines.size() != before) return false;
  if (!s.IsValid()) {
    p.Add(where, "lanes must rise and oncoming lanes fall from the road's middle, with a positive width");
    return false;
  }
  // Comes after the rejection test, so this message is only a warning and the layout is kept.
  if (s.lanes.size() < 2 || (s.hasOppositeLanes && s.oppositeLanes.size() < 2)) {
    p.Add(where, "fewer than two lanes in a direction: vehicles there never change lanes");
  }
  return true;
}

}  // namespace

// Built on the first call; the reference stays valid until the program ends.
const std::vector<std::string>& RequiredTrafficLightNames() {
  static const std::vector<std::string> kNames = {"stop_left",       "stop_right",      "shortlight_left",
                                                  "shortlight_right", "backlight_left",  "backlight_right",
                                                  "signal_left",      "signal_right",    "tr_light_ground"};
  return kNames;
}

// Exact, case-sensitive match. The pointer leads into models and must not be kept while that
// vector grows.
const TrafficModel* TrafficCatalog::FindModel(const std::string& name) const {
  for (const TrafficModel& m : models) {
    if (m.name == name) return &m;
  }
  return nullptr;
}

const TrafficSegment* TrafficCatalog::FindSegment(const std::string& name) const {
  for (const TrafficSegment& s : trafficSegmentTypes) {
    if (s.segmentName == name) return &s;
  }
  return nullptr;
}

const TrafficCatalog& BuiltInTrafficCatalog() {
  static const TrafficCatalog kCatalog = MakeBuiltIn();
  return kCatalog;
}

TrafficCatalog ParseTrafficCatalog(const std::string& text, const std::string& fileLabel) {
  const TrafficCatalog& builtIn = BuiltInTrafficCatalog();
  Problems p{fileLabel, {}};
  // The third argument turns exceptions off: bad text gives a discarded value, which is tested
  // next.
  json root = json::parse(text, nullptr, false);
  if (root.is_discarded() || !root.is_object()) {
    p.Add("(file)", "not valid JSON; using the built-in traffic");
    p.LogAll();
    return builtIn;
  }
  TrafficCatalog c;

  if (!root.contains("models") || !root["models"].is_array()) {
    p.Add("models", "must be a list");
  } else {
    std::set<std::string> names;
    const json& models = root["models"];
    for (size_t i = 0; i < models.size(); ++i) {
      TrafficModel m;
      if (!ParseModel(models[i], m, Index("models", i), p)) continue;
      // The first model of a name wins; FindModel stops there and could not reach a second.
      if (!names.insert(m.name).second) {
        p.Add(Index("models", i), "a second model named '" + m.name + "'");
        continue;
      }
      c.models.push_back(std::move(m));
    }
  }
  ParsePool(root, "trafficPrefabs", c, c.trafficPrefabs, p);
  ParsePool(root, "trafficPrefabsHighGfx", c, c.trafficPrefabsHighGfx, p);
  // Replaces a pool that ended up empty. The built-in entries name built-in models, so those the
  // file lacks are copied in as well, while a file model of the same name is used as it is. The
  // dereference holds as long as MakeBuiltIn's pool names only its own models.
  auto fallBackPool = [&](std::vector<TrafficPoolEntry>& pool, const std::vector<TrafficPoolEntry>& fallback,
                          const char* key) {
    if (!pool.empty()) return;
    p.Add(key, "no usable vehicle; using the built-in list");
    pool = fallback;
    for (const TrafficPoolEntry& e : pool) {
      if (!c.FindModel(e.model)) c.models.push_back(*builtIn.FindModel(e.model));
    }
  };
  fallBackPool(c.trafficPrefabs, builtIn.trafficPrefabs, "trafficPrefabs");
  fallBackPool(c.trafficPrefabsHighGfx, builtIn.trafficPrefabsHighGfx, "trafficPrefabsHighGfx");

  if (root.contains("segments") && root["segments"].is_array()) {
    const json& segs = root["segments"];
    for (size_t i = 0; i < segs.size(); ++i) {
      TrafficSegment s;
      if (ParseSegment(segs[i], s, Index("segments", i), p)) {
        // The first layout of a name wins. Names outside kSegmentNames are accepted too.
        if (c.FindSegment(s.segmentName)) {
          p.Add(Index("segments", i), "a second segment named '" + s.segmentName + "'");
        } else {
          c.trafficSegmentTypes.push_back(std::move(s));
        }
      }
    }
  } else {
    p.Add("segments", "must be a list");
  }
  // Covers an absent list, a rejected layout and a forgotten name alike.
  for (const char* name : kSegmentNames) {
    if (!c.FindSegment(name)) {
      p.Add("segments", std::string("no usable '") + name + "'; using the built-in layout");
      c.trafficSegmentTypes.push_back(*TrafficSegment::FindBuiltIn(name));
    }
  }
  p.LogAll();
  return c;
}

// An unreadable file gives a copy of the built-in catalogue. An empty file gets there too, since
// empty text is not valid JSON.
TrafficCatalog LoadTrafficCatalog(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    engine::Log::Warn("{}: cannot be read; using the built-in traffic", path);
    return BuiltInTrafficCatalog();
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return ParseTrafficCatalog(ss.str(), path);
}

std::string DefaultTrafficDataPath() {
#ifdef LANESPLIT_DATA_DIR
  return std::string(LANESPLIT_DATA_DIR) + "/world/traffic.json";
#else
  // Relative, so the file is found only when the working directory holds the data folder.
  return "data/world/traffic.json";
#endif
}
