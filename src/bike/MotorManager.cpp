/*
 * Holds the process-wide bike list and the models keyed by prefab name, and fills both together
 * from a JSON file or from a generated set. Lookups go through EnsureLoaded, which runs
 * LoadCatalogue the first time; that passes each list element to ReadEntry and ReadModel and
 * replaces the shared data once the whole file has proved usable. Saved player state is laid over
 * the entries afterwards by EnsurePlayerStateLoaded, and loading a catalogue marks that state as
 * due again. References handed out by the lookups point into the shared data, so they do not
 * survive another load.
 */
#include "bike/MotorManager.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "core/GameStateManager.h"
#include "platform/runtime/Log.h"

using nlohmann::json;

namespace {

// Filled as a pair: an entry's prefabName is the key of its model in the map below.
std::vector<MotorProperties> entries;
std::map<std::string, BikeModel, std::less<>> models;
BikeModel defaultModel;

// Reads optional fields, reporting a wrong type with the file and the path of the value; the target
// keeps its default then.
class FieldReader {
 public:
  // Keeps a reference to the object, not a copy, so the parsed document must outlive the reader.
  FieldReader(const json& obj, std::string context) : obj_(obj), context_(std::move(context)) {}

  bool Has(const char* key) const { return obj_.contains(key); }

  void Float(const char* key, float& out, float min, float max) const {
    // The presence test must come first: indexing a const json object with a missing key is
    // undefined behaviour. A missing field is not an error and logs nothing.
    if (!obj_.contains(key)) return;
    const json& v = obj_[key];
    if (!v.is_number() || !std::isfinite(v.get<double>())) return Bad(key, "a number");
    // Compared as float because the limits are floats. A file value of 0.05 is slightly below
    // 0.05f when compared as double and would fail a minimum of 0.05f; converted first, the two
    // are equal. Both limits are inclusive.
    const float f = v.get<float>();
    if (f < min || f > max) return Bad(key, engine::Format("a number in {} … {}", min, max));
    out = f;
  }
  void Int(const char* key, int& out, int min, int max) const {
    if (!obj_.contains(key)) return;
    const json& v = obj_[key];
    // A number written with a decimal point, such as 5.0, parses as floating point and is refused
    // here.
    if (!v.is_number_integer()) return Bad(key, "a whole number");
    // Read at 64 bits so that a value like 5000000000 fails the range test instead of wrapping
    // into it.
    const auto i = v.get<int64_t>();
    if (i < min || i > max) return Bad(key, engine::Format("a whole number in {} … {}", min, max));
    out = static_cast<int>(i);
  }
  void Bool(const char* key, bool& out) const {
    if (!obj_.contains(key)) return;
    if (!obj_[key].is_boolean()) return Bad(key, "true or false");
    out = obj_[key].get<bool>();
  }
  void String(const char* key, std::string& out) const {
    if (!obj_.contains(key)) return;
    if (!obj_[key].is_string() || obj_[key].get<std::string>().empty()) return Bad(key, "a non-empty text");
    out = obj_[key].get<std::string>();
  }
  void Vec3(const char* key, glm::vec3& out, float limit) const {
    if (!obj_.contains(key)) return;
    // Read into a temporary, so a bad third number does not leave the target half changed.
    glm::vec3 v{};
    if (!ReadFloats(obj_[key], &v.x, 3, limit)) return Bad(key, "three numbers");
    out = v;
  }
  void Vec4(const char* key, glm::vec4& out) const {
    if (!obj_.contains(key)) return;
    glm::vec4 v{};
    if (!ReadFloats(obj_[key], &v.x, 4, 1.f)) return Bad(key, "four numbers 0 … 1");
    // ReadFloats limits the magnitude only, so -0.5 gets past it and has to be refused here.
    if (v.x < 0 || v.y < 0 || v.z < 0 || v.w < 0) return Bad(key, "four numbers 0 … 1");
    out = v;
  }
  // Reports without stopping: the caller leaves its target as it was and reading goes on with the
  // next field.
  void Bad(const char* key, const std::string& expected) const {
    engine::Log::Error("{}.{}: expected {}; using the default", context_, key, expected);
  }
  const std::string& Context() const { return context_; }

 private:
  // Needs exactly n numbers, each within ±limit. It may have written some of out before it fails,
  // so callers pass a temporary.
  static bool ReadFloats(const json& v, float* out, size_t n, float limit) {
    if (!v.is_array() || v.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
      if (!v[i].is_number()) return false;
      const double d = v[i].get<double>();
      if (!std::isfinite(d) || std::fabs(d) > limit) return false;
      out[i] = static_cast<float>(d);
    }
    return true;
  }
  const json& obj_;
  std::string context_;
};

// Looks a name up in a table of (name, value) pairs.
template <typename T, size_t N>
bool ParseName(const std::string& s, const std::pair<const char*, T> (&names)[N], T& out) {
  for (const auto& [name, value] : names) {
    if (s == name) {
      out = value;
      return true;
    }
  }
  return false;
}

bool ParseFamily(const std::string& s, BikeFamily& out) {
  static const std::pair<const char*, BikeFamily> kNames[] = {
      {"Scooter", BikeFamily::Scooter}, {"Classic", BikeFamily::Classic},     {"Naked", BikeFamily::Naked},
      {"Sport", BikeFamily::Sport},     {"Superbike", BikeFamily::Superbike}, {"Cruiser", BikeFamily::Cruiser},
      {"Adventure", BikeFamily::Adventure}};
  return ParseName(s, kNames, out);
}

bool ParseCluster(const std::string& s, ClusterStyle& out) {
  static const std::pair<const char*, ClusterStyle> kNames[] = {{"AnalogBoth", ClusterStyle::AnalogBoth},
                                                                {"AnalogRpm", ClusterStyle::AnalogRpm},
                                                                {"Digital", ClusterStyle::Digital},
                                                                {"AnalogSpeed", ClusterStyle::AnalogSpeed}};
  return ParseName(s, kNames, out);
}

// Does not fail: whatever is wrong or missing keeps the default of BikeModel, and the prefab name
// is set even when the object is unusable.
BikeModel ReadModel(const json& obj, const std::string& context, const std::string& prefabName) {
  BikeModel m;
  m.prefabName = prefabName;
  if (!obj.is_object()) {
    engine::Log::Error("{}: expected an object; using the default model", context);
    return m;
  }
  FieldReader r(obj, context);
  if (obj.contains("family")) {
    if (!obj["family"].is_string() || !ParseFamily(obj["family"].get<std::string>(), m.family)) {
      r.Bad("family", "Scooter, Classic, Naked, Sport, Superbike, Cruiser or Adventure");
    }
  }
  if (obj.contains("drivingGearRatios")) {
    const json& g = obj["drivingGearRatios"];
    bool ok = g.is_array() && !g.empty() && g.size() <= 10;
    // Two zero slots come before the driving gears, so the first gear in the file lands at index
    // 2: [2.5, 1.8] becomes {0, 0, 2.5, 1.8}. RatiosFor builds the same layout.
    std::vector<float> ratios{0, 0};
    // Starting at infinity lets the first gear take any positive ratio; after that each must be
    // strictly below the one before, so equal neighbours fail.
    float previous = INFINITY;
    for (size_t i = 0; ok && i < g.size(); ++i) {
      ok = g[i].is_number() && std::isfinite(g[i].get<double>());
      const float v = ok ? g[i].get<float>() : 0.f;
      ok = ok && v > 0 && v < previous;
      previous = v;
      ratios.push_back(v);
    }
    // One bad ratio rejects the whole list, since a partly read gearbox would have the wrong
    // number of gears.
    if (ok) m.gearRatio = std::move(ratios);
    else r.Bad("drivingGearRatios", "1 … 10 positive, falling ratios");
  }
  r.Float("finalGearRatio", m.finalGearRatio, 0.5f, 20);
  r.Float("gearRpmRatio", m.gearRpmRatio, 0.05f, 5);
  r.Float("maxEngineRPM", m.maxEngineRPM, 3000, 25000);
  r.Float("minEngineRPM", m.minEngineRPM, 300, 3000);
  r.Float("minSoundRPM", m.minSoundRPM, 300, 3000);
  r.Float("maxEngineTorque", m.maxEngineTorque, 1, 1000);
  r.Bool("hasRevLimiter", m.hasRevLimiter);
  r.Float("revLimiterVolumeCoeff", m.revLimiterVolumeCoeff, 0, 1);
  r.Float("revLimiterPitchCoeff", m.revLimiterPitchCoeff, 0.5f, 1.5f);
  r.Float("maxEngineVolume", m.maxEngineVolume, 0, 1);
  r.Float("engineSoundPitch", m.engineSoundPitch, 0.25f, 4);
  r.Float("halfWidth", m.halfWidth, 0.1f, 3);
  r.Float("frontLength", m.frontLength, 0.2f, 20);
  r.Vec3("headAnchor", m.headAnchor, 5);
  r.Float("headPitch", m.headPitch, -45, 45);
  r.Vec3("wheeliePivot", m.wheeliePivot, 5);
  r.Float("wheelieCamHeightCoeff", m.wheelieCamHeightCoeff, 0, 0.1f);
  r.Bool("rotateHandleAroundZ", m.rotateHandleAroundZ);
  if (obj.contains("paint")) {
    // Starts from the default, so a failed read changes nothing. Vec3 allows -1 to 1, and a colour
    // with a negative part is dropped here.
    glm::vec3 p = m.paint;
    r.Vec3("paint", p, 1);
    if (p.x >= 0 && p.y >= 0 && p.z >= 0) m.paint = p;
  }
  // Each value can be in range while the pair is not: an idle of 2800 with a red line of 3000
  // passes above but leaves too little room. Such a bike gets an idle of 1000 and a red line of at
  // least 6000.
  if (m.minEngineRPM >= m.maxEngineRPM - 500) {
    r.Bad("minEngineRPM", "an idle well below maxEngineRPM");
    m.minEngineRPM = 1000;
    m.maxEngineRPM = std::max(m.maxEngineRPM, 6000.f);
  }
  if (obj.contains("cluster")) {
    const json& c = obj["cluster"];
    if (!c.is_object()) {
      r.Bad("cluster", "an object");
    } else {
      // A second reader, so that messages give the full path down to the cluster field.
      FieldReader cr(c, context + ".cluster");
      if (c.contains("style")) {
        if (!c["style"].is_string() || !ParseCluster(c["style"].get<std::string>(), m.cluster.style)) {
          cr.Bad("style", "AnalogBoth, AnalogRpm, Digital or AnalogSpeed");
        }
      }
      cr.Float("maxSpeed", m.cluster.maxAnalogSpeedIndicatorValue, 20, 1000);
      cr.Float("speedAngleAtZero", m.cluster.analogSpeedIndicatorAngleAtZero, -360, 360);
      cr.Float("speedAngleAtMax", m.cluster.analogSpeedIndicatorAngleAtMax, -360, 360);
      cr.Bool("mph", m.cluster.isAnalogSpeedIndicatorMph);
      cr.Float("maxRpm", m.cluster.maxAnalogRpmIndicatorValue, 1000, 30000);
      cr.Float("rpmAngleAtZero", m.cluster.analogRpmIndicatorAngleAtZero, -360, 360);
      cr.Float("rpmAngleAtMax", m.cluster.analogRpmIndicatorAngleAtMax, -360, 360);
      cr.Vec4("colorDay", m.cluster.digitalIndicatorColorDay);
      cr.Vec4("colorNight", m.cluster.digitalIndicatorColorNight);
    }
  }
  return m;
}

// Reads one entry; false when it cannot be used at all.
bool ReadEntry(const json& obj, const std::string& context, MotorProperties& p, BikeModel& model) {
  if (!obj.is_object()) {
    engine::Log::Error("{}: expected an object; bike skipped", context);
    return false;
  }
  FieldReader r(obj, context);
  // Zero marks "not read": Int leaves its target alone when the field is missing, mistyped or out
  // of range, so the test below catches all three.
  p.uniqueId = 0;
  r.Int("uniqueId", p.uniqueId, 1, 1000000);
  if (p.uniqueId <= 0) {
    engine::Log::Error("{}: needs a uniqueId ≥ 1; bike skipped", context);
    return false;
  }
  r.String("prefabName", p.prefabName);
  if (p.prefabName.empty()) {
    engine::Log::Error("{}: needs a prefabName; bike skipped", context);
    return false;
  }
  // Each fallback is set before its optional read, so a missing or empty text leaves a usable
  // name.
  p.nickName = p.prefabName;
  r.String("nickName", p.nickName);
  p.soundEventName = "Twin";
  r.String("soundEventName", p.soundEventName);
  p.thumbnailName = p.prefabName;
  r.String("thumbnailName", p.thumbnailName);
  r.Int("requiredLevel", p.requiredLevel, 0, 1000);
  r.Bool("isGold", p.isGold);
  r.Int("price", p.price, 0, 100000000);
  r.Bool("isOwned", p.isOwned);
  r.Int("lifeCount", p.lifeCount, 0, 10);
  r.Int("baseUpgradePrice", p.baseUpgradePrice, 0, 10000000);
  r.Float("powerBase", p.powerBase, 1, 1000);
  r.Int("powerUpgradeMax", p.powerUpgradeMax, 0, 20);
  r.Float("handlingBase", p.handlingBase, 1, 1000);
  r.Int("handlingUpgradeMax", p.handlingUpgradeMax, 0, 20);
  r.Float("brakingBase", p.brakingBase, 1, 1000);
  r.Int("brakingUpgradeMax", p.brakingUpgradeMax, 0, 20);
  r.Int("paintPrice", p.paintPrice, 0, 10000000);
  r.Int("decalPrice", p.decalPrice, 0, 10000000);
  // The current levels must be read after their maxima, which serve as upper limits. A level above
  // the maximum is refused, not clamped, so the default stays.
  r.Int("powerUpgradeCur", p.powerUpgradeCur, 0, p.powerUpgradeMax);
  r.Int("handlingUpgradeCur", p.handlingUpgradeCur, 0, p.handlingUpgradeMax);
  r.Int("brakingUpgradeCur", p.brakingUpgradeCur, 0, p.brakingUpgradeMax);
  // A missing model is read as an empty object, which gives the defaults and the prefab name
  // without an error in the log.
  model = obj.contains("model") ? ReadModel(obj["model"], context + ".model", p.prefabName)
                                : ReadModel(json::object(), context + ".model", p.prefabName);
  return true;
}

// Gear ratios that let a bike reach its fully upgraded top speed just under the red line.
std::vector<float> RatiosFor(float topSpeedKmh, float maxRpm, int gears) {
  const float top = (maxRpm - 400) / (16.5f * topSpeedKmh);
  const float first = (maxRpm - 300) / (16.5f * topSpeedKmh * 0.4f);
  std::vector<float> r{0, 0};
  for (int i = 0; i < gears; ++i) {
    r.push_back(first * std::pow(top / first, static_cast<float>(i) / static_cast<float>(gears - 1)));
  }
  return r;
}

}  // namespace

const char* ToString(BikeFamily family) {
  switch (family) {
    case BikeFamily::Scooter: return "Scooter";
    case BikeFamily::Classic: return "Classic";
    case BikeFamily::Naked: return "Naked";
    case BikeFamily::Sport: return "Sport";
    case BikeFamily::Superbike: return "Superbike";
    case BikeFamily::Cruiser: return "Cruiser";
    case BikeFamily::Adventure: return "Adventure";
  }
  return "Naked";
}

// Callers get the live list and can change it, which is how purchases or upgrades written to an
// entry are seen by everyone else.
std::vector<MotorProperties>& MotorManager::Entries() {
  EnsureLoaded();
  return entries;
}

int MotorManager::GetMotorCount() { return static_cast<int>(Entries().size()); }

int MotorManager::GetSelectionIndexByMotorId(int motorId) {
  const auto& list = Entries();
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].uniqueId == motorId) return static_cast<int>(i);
  }
  // The same answer as for the first bike, so a caller that must know whether the id exists has to
  // compare the entry's uniqueId.
  return 0;
}

int MotorManager::GetMotorIdBySelectionIndex(int index) { return GetEntry(index).uniqueId; }

MotorProperties& MotorManager::GetEntry(int index) {
  auto& list = Entries();
  // With 25 bikes, -3 gives the first and 99 the last. The clamp needs a non-empty list, which
  // both ways of loading provide.
  index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
  return list[static_cast<size_t>(index)];
}

MotorProperties& MotorManager::SelectedEntry() { return GetEntry(GameStateManager::selectedMotorIndex); }

// The reference points into the map, or at the shared default, so copy the model if it must
// outlast another load.
const BikeModel& MotorManager::ModelFor(const std::string& prefabName) {
  EnsureLoaded();
  auto it = models.find(prefabName);
  if (it != models.end()) return it->second;
  engine::Log::Warn("no bike model named \"{}\"; using the default model", prefabName);
  return defaultModel;
}

std::string MotorManager::DefaultCatalogueFile() {
#ifdef LANESPLIT_DATA_DIR
  return std::string(LANESPLIT_DATA_DIR) + "/bikes/catalogue.json";
#else
  return "data/bikes/catalogue.json";
#endif
}

void MotorManager::EnsureLoaded() {
  if (loaded_) return;
  LoadCatalogue(DefaultCatalogueFile());
}

bool MotorManager::LoadCatalogue(const std::string& file) {
  // Set before the file is opened, so a failed load is not tried again at each lookup.
  loaded_ = true;
  // New entries carry only catalogue values; the saved state has to be laid over them again.
  playerStateLoaded_ = false;
  std::ifstream in(file);
  if (!in) {
    engine::Log::Error("bike catalogue {}: cannot be read; using the built-in catalogue", file);
    UseBuiltInCatalogue();
    return false;
  }
  // With exceptions off, a syntax error comes back as a discarded value, which the next test
  // catches.
  json doc = json::parse(in, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("bikes") || !doc["bikes"].is_array()) {
    engine::Log::Error("bike catalogue {}: not a JSON object with a \"bikes\" list; using the built-in catalogue",
                       file);
    UseBuiltInCatalogue();
    return false;
  }
  // Collected in locals first, so the shared list never holds part of a file that is then
  // rejected.
  std::vector<MotorProperties> read;
  std::map<std::string, BikeModel, std::less<>> readModels;
  std::set<int> ids;
  const json& bikes = doc["bikes"];
  for (size_t i = 0; i < bikes.size(); ++i) {
    const std::string context = engine::Format("{}: bikes[{}]", file, i);
    MotorProperties p;
    BikeModel m;
    if (!ReadEntry(bikes[i], context, p, m)) continue;
    // The first bike with an id keeps it; insert reports false for a later one.
    if (!ids.insert(p.uniqueId).second) {
      engine::Log::Error("{}: uniqueId {} is used twice; bike skipped", context, p.uniqueId);
      continue;
    }
    if (readModels.count(p.prefabName)) {
      engine::Log::Error("{}: prefabName \"{}\" is used twice; bike skipped", context, p.prefabName);
      // Gives the id back, because this bike is not kept. Otherwise a later bike could not use it,
      // and a skipped bike with id 1 would satisfy the check for id 1 below.
      ids.erase(p.uniqueId);
      continue;
    }
    // The name is used as the key before the entry is moved away on the next line.
    readModels[p.prefabName] = std::move(m);
    read.push_back(std::move(p));
  }
  // Bikes skipped above do not count: a file listing 24 bikes with two unusable ones has 22 left
  // and is rejected as a whole.
  if (static_cast<int>(read.size()) < kMinimumBikeCount || !ids.count(1)) {
    engine::Log::Error("bike catalogue {}: needs at least {} usable bikes including uniqueId 1 (found {}); using "
                       "the built-in catalogue",
                       file, kMinimumBikeCount, read.size());
    UseBuiltInCatalogue();
    return false;
  }
  for (auto& p : read) {
    if (p.uniqueId == 1 && !p.isOwned) {
      engine::Log::Warn("bike catalogue {}: the first bike (uniqueId 1) must be owned from the start", file);
      p.isOwned = true;
    }
  }
  entries = std::move(read);
  models = std::move(readModels);
  return true;
}

// Depends on no file, so it can stand in after any load failure. Its count must stay at or above
// kMinimumBikeCount.
void MotorManager::UseBuiltInCatalogue() {
  loaded_ = true;
  playerStateLoaded_ = false;
  entries.clear();
  models.clear();
  constexpr int kCount = 25;
  for (int i = 0; i < kCount; ++i) {
    MotorProperties p;
    p.uniqueId = i + 1;
    p.nickName = engine::Format("Standard {}", i + 1);
    p.prefabName = engine::Format("Standard{}", i + 1);
    p.thumbnailName = p.prefabName;
    // Runs from 0 for the first bike to 1 for the last and drives both the stats and the class.
    // The limits put bikes 1 to 6 in the first class, 7 to 12 in the second, 13 to 20 in the third
    // and 21 to 25 in the last.
    const float t = static_cast<float>(i) / (kCount - 1);
    p.soundEventName = t < 0.25f ? "Single" : t < 0.5f ? "Twin" : t < 0.8f ? "Four" : "V4";
    p.requiredLevel = 1 + i * 2;
    p.price = i * 6000;
    p.isOwned = i == 0;
    p.powerBase = 20 + t * 285;
    p.handlingBase = 30 + t * 220;
    p.brakingBase = 30 + t * 220;
    p.baseUpgradePrice = 500 + i * 250;
    BikeModel m;
    m.prefabName = p.prefabName;
    m.family = t < 0.25f ? BikeFamily::Classic : t < 0.5f ? BikeFamily::Naked : t < 0.8f ? BikeFamily::Sport
                                                                                            : BikeFamily::Superbike;
    // Top speed with all power upgrades bought: a full power of 200 gives 200 × 0.9 + 84 = 264
    // km/h. The gears are sized for this figure, so an upgraded bike does not run out of revs
    // early.
    const float topSpeed = (p.powerBase + static_cast<float>(p.powerUpgradeMax * MotorProperties::perUpgradeIncrement)) *
                               0.9f + 84.f;
    m.maxEngineRPM = t < 0.25f ? 10000.f : t < 0.5f ? 11000.f : 13000.f;
    m.gearRatio = RatiosFor(topSpeed, m.maxEngineRPM, t < 0.25f ? 5 : 6);
    // Rounds up to the next 20 and adds 20 more, so the needle has room beyond top speed: 264
    // gives 300, and an exact 260 gives 280.
    m.cluster.maxAnalogSpeedIndicatorValue = std::ceil(topSpeed / 20.f) * 20.f + 20.f;
    m.cluster.maxAnalogRpmIndicatorValue = m.maxEngineRPM + 2000;
    // Stored before the entry is moved into the list, since the key comes from it.
    models[p.prefabName] = m;
    entries.push_back(std::move(p));
  }
}

void MotorManager::EnsurePlayerStateLoaded() {
  // Must come before the flag test, because a first load clears that flag.
  EnsureLoaded();
  if (playerStateLoaded_) return;
  // Set before the loader runs, so a loader that calls back into this method returns at once
  // instead of recursing.
  playerStateLoaded_ = true;
  // Calling an empty std::function throws, hence the test. With no loader installed the state
  // still counts as loaded until it is marked stale.
  if (playerStateLoader) playerStateLoader();
  // Saved data from another catalogue version may exceed this one's limits.
  for (auto& p : entries) {
    p.powerUpgradeCur = std::clamp(p.powerUpgradeCur, 0, p.powerUpgradeMax);
    p.handlingUpgradeCur = std::clamp(p.handlingUpgradeCur, 0, p.handlingUpgradeMax);
    p.brakingUpgradeCur = std::clamp(p.brakingUpgradeCur, 0, p.brakingUpgradeMax);
    // Repeats the ownership rule of LoadCatalogue, since saved state may have overwritten it.
    if (p.uniqueId == 1) p.isOwned = true;
  }
}
