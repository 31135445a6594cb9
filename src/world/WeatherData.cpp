/*
 * Builds a WeatherCatalog by laying JSON data over compiled-in defaults. Loading copies the
 * built-in catalogue, applies common.json and then the four location files; that order matters
 * because a weather may only name a stock sky or one already parsed into the catalogue. The
 * single-value readers leave their output untouched when a value is bad, log through Problems and
 * return false, which lets the entry parsers reject a whole weather, light or sky while the rest
 * of the file still counts. The finished catalogue sits in one shared slot, filled on first use
 * and replaced on reload.
 */
#include "world/WeatherData.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/runtime/Log.h"
#include "platform/runtime/Resources.h"
#include "platform/ui/DataPath.h"

using nlohmann::json;

namespace {

// The position doubles as the index into byTime and light, so this order must stay in step with
// TimeOfDay.
constexpr const char* kTimeKeys[3] = {"noon", "evening", "night"};
// Indexed by the Location value; reordering either side would load one location's weathers into
// another.
constexpr const char* kLocationFiles[4] = {"highway.json", "desert.json", "city.json", "winter.json"};
// The engine's stock skies (engine::RegisterStockSkies); a weather may name these without
// defining them.
constexpr const char* kStockSkies[] = {"Noon", "NoonCloudy", "Overcast", "Evening", "Dusk", "Night", "NightClear"};
constexpr const char* kSkyPrefix = "_Skybox/SkyboxMat_";

// The size test comes first because this form of std::equal reads as many characters from b as a
// has. The casts are needed since std::tolower is undefined for negative char values.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Collects the problems of one file; each is logged at once with the file and the key.
struct Problems {
  std::string file;
  // Decides what the two public parsers return. Ignored keys count too, so a file can be fully
  // used and still report false.
  int count = 0;
  void Add(const std::string& key, const std::string& what) {
    engine::Log::Warn("weather data {}: {}: {}", file, key, what);
    ++count;
  }
};

// An empty `where` means the top level of the file, which avoids a leading dot. Together with
// Index this gives paths such as "noon[0].fogColor".
std::string Key(const std::string& where, const std::string& key) { return where.empty() ? key : where + "." + key; }
std::string Index(const std::string& where, size_t i) { return where + "[" + std::to_string(i) + "]"; }

// The range is tested on the double, before narrowing to float, and both ends are allowed. Numbers
// written as strings are refused.
bool ReadNumber(const json& v, float& out, float lo, float hi) {
  if (!v.is_number()) return false;
  const double d = v.get<double>();
  if (!std::isfinite(d) || d < lo || d > hi) return false;
  out = static_cast<float>(d);
  return true;
}

// Optional unless `required`: a missing key leaves `out` alone. False when present but bad.
bool ReadFloat(const json& obj, const char* key, float& out, float lo, float hi, const std::string& where, Problems& p,
               bool required = false) {
  // This test has to come before obj[key]: indexing a const json object with a missing key is
  // undefined behaviour.
  if (!obj.contains(key)) {
    if (required) p.Add(Key(where, key), "missing");
    return !required;
  }
  if (ReadNumber(obj[key], out, lo, hi)) return true;
  p.Add(Key(where, key), "must be a number from " + engine::Format("{}", lo) + " to " + engine::Format("{}", hi));
  return false;
}

bool ReadColor(const json& obj, const char* key, glm::vec4& out, const std::string& where, Problems& p,
               bool required = false) {
  if (!obj.contains(key)) {
    if (required) p.Add(Key(where, key), "missing");
    return !required;
  }
  const json& v = obj[key];
  // Alpha starts at 1, so a three-number colour is opaque: [1, 0.5, 0] becomes (1, 0.5, 0, 1).
  // Reading into a local keeps a half-read colour out of `out`.
  glm::vec4 c{1.f};
  bool ok = v.is_array() && (v.size() == 3 || v.size() == 4);
  // Stops at the first bad component, so a colour is reported once, not once per number.
  for (size_t i = 0; ok && i < v.size(); ++i) ok = ReadNumber(v[i], c[static_cast<int>(i)], 0.f, 1.f);
  if (!ok) {
    p.Add(Key(where, key), "must be a colour: 3 or 4 numbers from 0 to 1");
    return false;
  }
  out = c;
  return true;
}

// An absent key counts as success and keeps the caller's value; there is no required form as there
// is for colours and floats.
bool ReadVec3(const json& obj, const char* key, glm::vec3& out, const std::string& where, Problems& p) {
  if (!obj.contains(key)) return true;
  const json& v = obj[key];
  glm::vec3 r{0.f};
  bool ok = v.is_array() && v.size() == 3;
  for (size_t i = 0; ok && i < 3; ++i) ok = ReadNumber(v[i], r[static_cast<int>(i)], -1e5f, 1e5f);
  if (!ok) {
    p.Add(Key(where, key), "must be 3 numbers (metres)");
    return false;
  }
  out = r;
  return true;
}

bool ReadBool(const json& obj, const char* key, bool& out, const std::string& where, Problems& p) {
  if (!obj.contains(key)) return true;
  if (obj[key].is_boolean()) {
    out = obj[key].get<bool>();
    return true;
  }
  p.Add(Key(where, key), "must be true or false");
  return false;
}

// Unlike the single-value readers, this one stores its result even when it returns false: ["A", 5,
// "B"] yields A and B plus one logged problem. An empty list is valid and clears the names that
// were there. Only a value that is not a list leaves `out` alone.
bool ReadNames(const json& obj, const char* key, std::vector<std::string>& out, const std::string& where,
               Problems& p) {
  if (!obj.contains(key)) return true;
  const json& v = obj[key];
  if (!v.is_array()) {
    p.Add(Key(where, key), "must be a list of material names");
    return false;
  }
  std::vector<std::string> names;
  bool ok = true;
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i].is_string() && !v[i].get<std::string>().empty()) {
      names.push_back(v[i].get<std::string>());
    } else {
      p.Add(Index(Key(where, key), i), "must be a material name");
      ok = false;
    }
  }
  out = std::move(names);
  return ok;
}

// Takes a name in any letter case or an integer from 0 to 2. The names stand in enum order, so
// "right" matches at i = 2 and becomes SunOrientation::Right. A fractional number such as 1.0 is
// refused because it is not stored as an integer.
bool ReadOrientation(const json& obj, SunOrientation& out, const std::string& where, Problems& p) {
  if (!obj.contains("sunOrientation")) return true;
  const json& v = obj["sunOrientation"];
  constexpr const char* names[3] = {"Left", "Middle", "Right"};
  if (v.is_string()) {
    for (int i = 0; i < 3; ++i) {
      if (SameName(v.get<std::string>(), names[i])) {
        out = static_cast<SunOrientation>(i);
        return true;
      }
    }
  } else if (v.is_number_integer() && v.get<int>() >= 0 && v.get<int>() <= 2) {
    out = static_cast<SunOrientation>(v.get<int>());
    return true;
  }
  p.Add(Key(where, "sunOrientation"), "must be Left, Middle or Right");
  return false;
}

// Catches misspelt keys. It returns nothing on purpose of the callers: an unknown key adds to the
// problem count but does not drop the entry it stands in.
void ReportUnknownKeys(const json& obj, std::initializer_list<const char*> known, const std::string& where,
                       Problems& p) {
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    const bool isKnown = std::any_of(known.begin(), known.end(), [&](const char* k) { return it.key() == k; });
    if (!isKnown) p.Add(Key(where, it.key()), "is not a weather setting (ignored)");
  }
}

// The comparison is exact, including letter case, because the name later becomes part of the
// material name that is looked up.
bool KnownSky(const std::string& name, const WeatherCatalog& catalog) {
  for (const char* stock : kStockSkies) {
    if (name == stock) return true;
  }
  return std::any_of(catalog.skies.begin(), catalog.skies.end(), [&](const auto& s) { return s.first == name; });
}

// One weather entry; false (with the problems logged) drops it.
bool ParseWeather(const json& w, Weather& out, const std::string& where, const WeatherCatalog& catalog, Problems& p) {
  if (!w.is_object()) {
    p.Add(where, "must be an object");
    return false;
  }
  ReportUnknownKeys(w,
                    {"weatherName", "fogColor", "ambientColor", "diffuseColor", "bottomColor", "hasLensFlare",
                     "lensFlarePosition", "sunOrientation", "hasWeatherEffects", "fogStart", "fogEnd", "sunScale"},
                    where, p);
  // The checks are joined with &=, which does not short-circuit, so one pass logs every faulty
  // setting of the entry and not just the first.
  bool ok = true;
  if (!w.contains("weatherName") || !w["weatherName"].is_string() || w["weatherName"].get<std::string>().empty()) {
    p.Add(Key(where, "weatherName"), "must name a sky");
    ok = false;
  } else {
    out.weatherName = w["weatherName"].get<std::string>();
    // `catalog` is the one being filled, so skies from common.json are found here only if that
    // file was parsed earlier.
    if (!KnownSky(out.weatherName, catalog)) {
      p.Add(Key(where, "weatherName"), "no sky \"" + out.weatherName + "\" is defined");
      ok = false;
    }
  }
  ok &= ReadColor(w, "fogColor", out.fogColor, where, p, true);
  ok &= ReadColor(w, "ambientColor", out.ambientColor, where, p, true);
  ok &= ReadColor(w, "diffuseColor", out.diffuseColor, where, p, true);
  // Must stay between the two reads: after fogColor so the file's value is copied, before
  // bottomColor so an explicit value can still replace it.
  out.bottomColor = out.fogColor;  // the background then melts into the fog like the sky does
  ok &= ReadColor(w, "bottomColor", out.bottomColor, where, p);
  ok &= ReadBool(w, "hasLensFlare", out.hasLensFlare, where, p);
  ok &= ReadVec3(w, "lensFlarePosition", out.lensFlarePosition, where, p);
  ok &= ReadOrientation(w, out.sunOrientation, where, p);
  ok &= ReadBool(w, "hasWeatherEffects", out.hasWeatherEffects, where, p);
  ok &= ReadFloat(w, "fogStart", out.fogStart, 0.f, 5000.f, where, p);
  ok &= ReadFloat(w, "fogEnd", out.fogEnd, 1.f, 10000.f, where, p);
  ok &= ReadFloat(w, "sunScale", out.sunScale, 0.f, 4.f, where, p);
  // Compared only when all else is valid, since a rejected fogStart or fogEnd would leave a
  // default here and cause a misleading second message. Defaults do take part: fogStart 400
  // without a fogEnd is compared with 380 and refused.
  if (ok && out.fogEnd <= out.fogStart) {
    p.Add(Key(where, "fogEnd"), "must be beyond fogStart");
    ok = false;
  }
  return ok;
}

bool ParseLight(const json& l, WeatherLight& out, const std::string& where, Problems& p) {
  if (!l.is_object()) {
    p.Add(where, "must be an object");
    return false;
  }
  // Works on a copy of the current light, so an omitted sunPitch or sunYaw keeps the built-in
  // angle (32 degrees pitch at noon), and one bad value discards the whole change instead of
  // mixing two lights.
  WeatherLight r = out;
  bool ok = ReadColor(l, "sunColor", r.sunColor, where, p, true);
  ok &= ReadFloat(l, "sunIntensity", r.sunIntensity, 0.f, 8.f, where, p, true);
  ok &= ReadFloat(l, "sunPitch", r.sunPitch, -90.f, 90.f, where, p);
  ok &= ReadFloat(l, "sunYaw", r.sunYaw, -360.f, 360.f, where, p);
  if (ok) out = r;
  return ok;
}

bool ParseSky(const json& s, engine::SkyLook& out, const std::string& where, Problems& p) {
  if (!s.is_object()) {
    p.Add(where, "must be an object");
    return false;
  }
  engine::SkyLook look;
  bool ok = true;
  if (s.contains("base")) {
    const json& base = s["base"];
    // is_string is tested first because get<std::string>() throws on any other JSON type.
    const bool stock = base.is_string() && std::any_of(std::begin(kStockSkies), std::end(kStockSkies),
                                                       [&](const char* n) { return base.get<std::string>() == n; });
    if (stock) {
      // Replaces the whole look, so it has to run before the single settings below, which then
      // override parts of the stock sky. Without a base they override the SkyLook defaults.
      look = engine::StockSky(base.get<std::string>());
    } else {
      p.Add(Key(where, "base"), "must name a stock sky (Noon, NoonCloudy, Overcast, Evening, Dusk, Night, NightClear)");
      ok = false;
    }
  }
  ok &= ReadColor(s, "top", look.top, where, p);
  ok &= ReadColor(s, "horizon", look.horizon, where, p);
  ok &= ReadColor(s, "bottom", look.bottom, where, p);
  ok &= ReadColor(s, "sunColor", look.sunColor, where, p);
  ok &= ReadFloat(s, "sunSize", look.sunSize, 0.f, 0.5f, where, p);
  ok &= ReadFloat(s, "clouds", look.clouds, 0.f, 1.f, where, p);
  ok &= ReadColor(s, "cloudColor", look.cloudColor, where, p);
  ok &= ReadFloat(s, "stars", look.stars, 0.f, 1.f, where, p);
  ok &= ReadFloat(s, "horizonFog", look.horizonFog, 0.f, 1.f, where, p);
  // All or nothing: with any bad setting the caller's look stays as it was and the sky is not
  // added.
  if (ok) out = look;
  return ok;
}

json ParseObject(const std::string& text, const std::string& fileLabel) {
  // The arguments mean no callback, no exceptions and comments allowed. A syntax error therefore
  // shows up as a discarded value, not as a throw.
  json doc = json::parse(text, nullptr, false, true);
  if (doc.is_discarded() || !doc.is_object()) {
    engine::Log::Error("weather data {}: not a JSON object; its built-in values stay", fileLabel);
    // A null value is the failure signal; callers test is_object() before they touch the
    // catalogue.
    return json();
  }
  return doc;
}

// Whatever is not set here keeps the Weather defaults: fog from 60 to 380 m, the sun in the middle
// and no rain or snow.
Weather Clear(const char* sky, glm::vec4 fog, glm::vec4 ambient, glm::vec4 diffuse, bool flare) {
  Weather w;
  w.weatherName = sky;
  w.fogColor = w.bottomColor = fog;
  w.ambientColor = ambient;
  w.diffuseColor = diffuse;
  w.hasLensFlare = flare;
  return w;
}

// Gives every location and time exactly one weather. No list may be left empty, because the loader
// and WeatherManager::SetRandomWeather fall back on these.
WeatherCatalog MakeBuiltIn() {
  WeatherCatalog c;
  // The values are colour, intensity, pitch and yaw, in the field order of WeatherLight.
  c.light[0] = {{1.f, 0.96f, 0.88f, 1.f}, 1.05f, 32.f, 180.f};
  c.light[1] = {{1.f, 0.64f, 0.38f, 1.f}, 1.1f, 8.f, 180.f};
  c.light[2] = {{0.55f, 0.65f, 0.95f, 1.f}, 0.4f, 35.f, 180.f};
  c.tintMaterials = {"World_Lit", "World_Road", "StandInRoad"};
  const glm::vec4 white{1.f};
  for (int l = 0; l < 4; ++l) {
    const auto location = static_cast<Location>(l);
    const bool city = location == Location::City;
    const glm::vec4 noonFog = location == Location::Desert   ? glm::vec4(0.86f, 0.80f, 0.70f, 1.f)
                              : location == Location::Winter ? glm::vec4(0.85f, 0.88f, 0.92f, 1.f)
                                                             : glm::vec4(0.72f, 0.80f, 0.88f, 1.f);
    auto& byTime = c.locations[static_cast<size_t>(l)].byTime;
    byTime[0] = {Clear("Noon", noonFog, {0.52f, 0.54f, 0.60f, 1.f}, white, !city)};
    byTime[1] = {Clear("Evening", {0.85f, 0.62f, 0.50f, 1.f}, {0.46f, 0.38f, 0.40f, 1.f}, {1.f, 0.93f, 0.86f, 1.f},
                       !city)};
    Weather night = Clear("NightClear", {0.06f, 0.08f, 0.16f, 1.f}, {0.20f, 0.24f, 0.36f, 1.f}, white, false);
    // Night fog starts and ends nearer than the default 60 and 380 m.
    night.fogStart = 40.f;
    night.fogEnd = 320.f;
    byTime[2] = {night};
  }
  return c;
}

// A function-local static is constructed at the first call, so the slot is usable whatever the
// order in which other statics are initialised.
std::unique_ptr<WeatherCatalog>& SharedSlot() {
  static std::unique_ptr<WeatherCatalog> shared;
  return shared;
}

// Returns false only when the file cannot be opened, and then leaves `text` alone. An empty file
// gives empty text, which ParseObject goes on to report.
bool ReadFile(const std::string& path, std::string& text) {
  std::ifstream in(path);
  if (!in) return false;
  std::stringstream ss;
  ss << in.rdbuf();
  text = ss.str();
  return true;
}

}  // namespace

// Out-of-range enum values are clamped to the nearest valid index. The reference points into this
// catalogue and ends with it.
const std::vector<Weather>& WeatherCatalog::For(Location location, TimeOfDay timeOfDay) const {
  const auto l = std::clamp(static_cast<int>(location), 0, 3);
  const auto t = std::clamp(static_cast<int>(timeOfDay), 0, 2);
  return locations[static_cast<size_t>(l)].byTime[static_cast<size_t>(t)];
}

void WeatherCatalog::RegisterSkies() const {
  // One stock sky stands for the whole set: if NightClear can be loaded, the stock skies are taken
  // as registered.
  if (!engine::Resources::Load<engine::Material>(std::string(kSkyPrefix) + "NightClear")) engine::RegisterStockSkies();
  for (const auto& [name, look] : skies) {
    // Only missing names are registered, so this can run at the start of each run. A name that
    // already has a material keeps it, whatever look the catalogue holds.
    if (!engine::Resources::Load<engine::Material>(kSkyPrefix + name)) engine::RegisterSkyMaterial(name, look);
  }
}

const WeatherCatalog& BuiltInWeatherCatalog() {
  static const WeatherCatalog builtIn = MakeBuiltIn();
  return builtIn;
}

std::string DefaultWeatherDataFolder() { return engine::DataPath("weather"); }

std::string WeatherFileName(Location location) {
  return kLocationFiles[std::clamp(static_cast<int>(location), 0, 3)];
}

bool ParseWeatherCommon(const std::string& text, const std::string& fileLabel, WeatherCatalog& into) {
  const json doc = ParseObject(text, fileLabel);
  if (!doc.is_object()) return false;
  Problems p{fileLabel};
  if (doc.contains("skies")) {
    const json& skies = doc["skies"];
    if (!skies.is_object()) {
      p.Add("skies", "must map sky names to their looks");
    } else {
      for (auto it = skies.begin(); it != skies.end(); ++it) {
        engine::SkyLook look;
        // A rejected sky is left out altogether, so a weather naming it is dropped later by
        // ParseWeather.
        if (ParseSky(it.value(), look, Key("skies", it.key()), p)) into.skies.emplace_back(it.key(), look);
      }
    }
  }
  if (doc.contains("light")) {
    const json& light = doc["light"];
    if (!light.is_object()) {
      p.Add("light", "must hold noon, evening and night");
    } else {
      // Each time of day stands alone: a missing or broken evening light does not affect noon or
      // night.
      for (int t = 0; t < 3; ++t) {
        if (!light.contains(kTimeKeys[t])) {
          p.Add(Key("light", kTimeKeys[t]), "missing; using the built-in light");
          continue;
        }
        if (!ParseLight(light[kTimeKeys[t]], into.light[static_cast<size_t>(t)], Key("light", kTimeKeys[t]), p)) {
          engine::Log::Warn("weather data {}: light.{}: using the built-in light", fileLabel, kTimeKeys[t]);
        }
      }
    }
  }
  if (doc.contains("materials")) {
    const json& m = doc["materials"];
    if (!m.is_object()) {
      p.Add("materials", "must hold the lists tint, cars and common");
    } else {
      // The return values can be ignored because each failure has already raised p.count, which
      // sets the final result.
      ReadNames(m, "tint", into.tintMaterials, "materials", p);
      ReadNames(m, "cars", into.carMaterials, "materials", p);
      ReadNames(m, "common", into.commonMaterials, "materials", p);
    }
  }
  ReportUnknownKeys(doc, {"skies", "light", "materials"}, "", p);
  return p.count == 0;
}

bool ParseLocationWeathers(const std::string& text, const std::string& fileLabel, Location location,
                           WeatherCatalog& into) {
  const json doc = ParseObject(text, fileLabel);
  if (!doc.is_object()) return false;
  Problems p{fileLabel};
  // The index is clamped as in For, so an odd Location value cannot reach past the array.
  LocationWeathers& target = into.locations[static_cast<size_t>(std::clamp(static_cast<int>(location), 0, 3))];
  ReadNames(doc, "materials", target.materials, "", p);
  for (int t = 0; t < 3; ++t) {
    const char* key = kTimeKeys[t];
    std::vector<Weather> list;
    if (!doc.contains(key) || !doc[key].is_array()) {
      p.Add(key, "must be a list of weathers");
    } else {
      const json& entries = doc[key];
      for (size_t i = 0; i < entries.size(); ++i) {
        Weather w;
        if (ParseWeather(entries[i], w, Index(key, i), into, p)) {
          list.push_back(std::move(w));
        } else {
          engine::Log::Warn("weather data {}: {}: this weather is left out", fileLabel, Index(key, i));
        }
      }
    }
    // The file's list replaces the built-in one as a whole and is never merged with it. Of three
    // entries with one broken, two remain; with all three broken, the list already in the
    // catalogue stays, so it never becomes empty.
    if (list.empty()) {
      engine::Log::Warn("weather data {}: {}: no usable weather; using the built-in one", fileLabel, key);
    } else {
      target.byTime[static_cast<size_t>(t)] = std::move(list);
    }
  }
  ReportUnknownKeys(doc, {"materials", "noon", "evening", "night"}, "", p);
  return p.count == 0;
}

WeatherCatalog LoadWeatherCatalog(const std::string& folder) {
  // A copy, since the built-in catalogue is shared and must keep its values as the fallback.
  WeatherCatalog catalog = BuiltInWeatherCatalog();
  std::string text;
  const std::string common = folder + "/common.json";
  if (ReadFile(common, text)) {
    // The result is not needed: problems are already logged and the catalogue stays usable either
    // way.
    ParseWeatherCommon(text, common, catalog);
  } else {
    engine::Log::Error("weather data {}: cannot be read; using the built-in light, skies and material lists", common);
  }
  // Files are independent, so one that cannot be read leaves only its own location on built-in
  // weathers.
  for (int l = 0; l < 4; ++l) {
    const auto location = static_cast<Location>(l);
    const std::string path = folder + "/" + WeatherFileName(location);
    if (ReadFile(path, text)) {
      ParseLocationWeathers(text, path, location, catalog);
    } else {
      engine::Log::Error("weather data {}: cannot be read; using the built-in {} weathers", path, ToString(location));
    }
  }
  size_t count = 0;
  for (const LocationWeathers& lw : catalog.locations) {
    for (const auto& list : lw.byTime) count += list.size();
  }
  engine::Log::Info("weather data {}: {} weathers, {} skies", folder, count, catalog.skies.size());
  return catalog;
}

const WeatherCatalog& WeatherCatalog::Shared() {
  auto& slot = SharedSlot();
  if (!slot) slot = std::make_unique<WeatherCatalog>(LoadWeatherCatalog(DefaultWeatherDataFolder()));
  return *slot;
}

// The new catalogue is fully loaded before the old one is destroyed. References obtained earlier
// from Shared or For end here, so holders must fetch them again or keep copies.
const WeatherCatalog& WeatherCatalog::ReloadShared(const std::string& folder) {
  SharedSlot() = std::make_unique<WeatherCatalog>(LoadWeatherCatalog(folder));
  return *SharedSlot();
}
