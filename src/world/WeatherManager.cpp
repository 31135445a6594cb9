/*
 * Chooses one weather for a run and applies it to the render settings, the sun, shared materials,
 * the lens flare and the rain or snow. Awake copies the location's data from the shared catalogue,
 * Start draws a weather unless one was applied already, and the next LateUpdate applies the scene,
 * sun and materials once more. Later frames only move the flare. Results also go out through the
 * GameStateManager flags and WorldHooks, and OnDestroy puts the changed material colours back.
 */
#include "world/WeatherManager.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "core/GameStateManager.h"
#include "core/Globals.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Resources.h"
#include "world/WeatherPrecipitation.h"
#include "world/WorldLinks.h"

namespace {
// Must equal the prefix used by WeatherCatalog::RegisterSkies, or ApplyScene finds no sky.
constexpr const char* kSkyPrefix = "_Skybox/SkyboxMat_";
constexpr float kEyeHeight = 1.3f;  // m: where the flare is measured from when there is no camera
}  // namespace

WeatherManager* WeatherManager::CreateForRun(engine::GameObject* parent) {
  return engine::CreateObject("WeatherManager", parent)->AddComponent<WeatherManager>();
}

float WeatherManager::CarGreyFor(TimeOfDay timeOfDay) {
  switch (timeOfDay) {
    case TimeOfDay::Noon: return kCarGreyNoon;
    case TimeOfDay::Evening: return kCarGreyEvening;
    case TimeOfDay::Night: return kCarGreyNight;
  }
  // Reached only by a value outside the enum, which is treated as noon, as in ListFor and
  // LightFor.
  return kCarGreyNoon;
}

const std::vector<Weather>& WeatherManager::ListFor(TimeOfDay timeOfDay) const {
  switch (timeOfDay) {
    case TimeOfDay::Evening: return eveningWeatherList;
    case TimeOfDay::Night: return nightWeatherList;
    case TimeOfDay::Noon: break;
  }
  return weatherList;
}

const WeatherLight& WeatherManager::LightFor(TimeOfDay timeOfDay) const {
  switch (timeOfDay) {
    case TimeOfDay::Evening: return eveningLight;
    case TimeOfDay::Night: return nightLight;
    case TimeOfDay::Noon: break;
  }
  return noonLight;
}

// Returns the list itself, not a copy: ResolveMaterialNames fills it and ApplyMaterials reads it,
// so both must see the same location.
std::vector<engine::MaterialPtr>& WeatherManager::LocationMaterials() {
  switch (location) {
    case Location::Desert: return affectedMaterialsForDesert;
    case Location::City: return affectedMaterialsForCity;
    case Location::Winter: return affectedMaterialsForWinter;
    case Location::Highway: break;
  }
  return affectedMaterialsForHighway;
}

// ---------------------------------------------------------------- lifecycle

void WeatherManager::Awake() {
  // The location is fixed here for this object's life, so it must be set beforehand. The time of
  // day, by contrast, is read from GameStateManager at each use.
  location = GameStateManager::location;
  const WeatherCatalog& catalog = WeatherCatalog::Shared();
  // Needed before any weather is applied, since ApplyScene looks the sky material up by name.
  catalog.RegisterSkies();
  // These are copies, so a later ReloadShared, which destroys the old catalogue, does not affect a
  // running scene.
  weatherList = catalog.For(location, TimeOfDay::Noon);
  eveningWeatherList = catalog.For(location, TimeOfDay::Evening);
  nightWeatherList = catalog.For(location, TimeOfDay::Night);
  noonLight = catalog.light[0];
  eveningLight = catalog.light[1];
  nightLight = catalog.light[2];
  tintMaterialNames = catalog.tintMaterials;
  carMaterialNames = catalog.carMaterials;
  commonMaterialNames = catalog.commonMaterials;
  locationMaterialNames = catalog.locations[static_cast<size_t>(std::clamp(static_cast<int>(location), 0, 3))].materials;
}

void WeatherManager::Start() {
  // Keeps a weather that was set through ApplyWeather before Start ran.
  if (!hasActiveWeather) SetRandomWeather();
}

void WeatherManager::LateUpdate() {
  if (reapplyPending_) {
    // Everything has started now: tint what was made after the draw (the traffic pool) and win
    // over any scene set-up that wrote the lighting after us.
    reapplyPending_ = false;
    // The flare and precipitation are not repeated here; ApplyWeather has dealt with them.
    ApplyScene(activeWeather);
    ApplySun(activeWeather);
    ResolveMaterialNames();
    ApplyMaterials(activeWeather);
  }
  // The flare sits at an offset from the camera, so it has to be moved every frame.
  if (GameStateManager::isLensFlareActive) PlaceLensFlare();
}

// SetColorKept records each material and property once, before its first change, so this brings
// back the values from before any weather. Render settings are not restored.
void WeatherManager::OnDestroy() {
  // Shared materials outlive the scene: give them their own values back for the next one.
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) it->material->SetColor(it->property, it->value);
  saved_.clear();
}

// ---------------------------------------------------------------- drawing

void WeatherManager::SetRandomWeather() {
  const TimeOfDay timeOfDay = GameStateManager::timeOfDay;
  const std::vector<Weather>* list = &ListFor(timeOfDay);
  if (list->empty()) {
    engine::Log::Warn("weather: {} has no {} weather; using the built-in one", ToString(location), ToString(timeOfDay));
    // The built-in lists each hold one weather, so the draw below always has something to pick.
    list = &BuiltInWeatherCatalog().For(location, timeOfDay);
  }
  engine::Random& random = engine::Random::Global();
  // Relies on Range leaving out its upper bound: with 3 weathers, index 3 would be past the end.
  const Weather weather = (*list)[static_cast<size_t>(random.Range(0, static_cast<int>(list->size())))];
  bool raining = false, snowing = false;
  // With the upper bound left out, the draw gives 0 to 3 and only 0 brings rain or snow. The
  // number is drawn only if both earlier conditions hold, so they also affect the sequence of
  // later random values.
  if (Globals::showWeatherEffects && weather.hasWeatherEffects && random.Range(0, 4) == 0) {
    (location == Location::Winter ? snowing : raining) = true;
  }
  ApplyWeather(weather, raining, snowing);
}

// The order matters: activeWeather is set first because PlaceLensFlare reads it, the sun comes
// before the flare that may be placed towards it, and names are resolved before the material lists
// are used.
void WeatherManager::ApplyWeather(const Weather& weather, bool raining, bool snowing) {
  activeWeather = weather;
  hasActiveWeather = true;
  ApplyScene(weather);
  ApplySun(weather);
  ResolveMaterialNames();
  ApplyMaterials(weather);
  ApplyLensFlare(weather);
  // Rain wins if both are asked for, so the two flags are never set together.
  ApplyPrecipitation(raining, snowing && !raining);
  reapplyPending_ = true;
}

// ---------------------------------------------------------------- applying

void WeatherManager::ApplyScene(const Weather& weather) {
  using engine::RenderSettings;
  RenderSettings::skybox = engine::Resources::Load<engine::Material>(kSkyPrefix + weather.weatherName);
  if (!RenderSettings::skybox) {
    engine::Log::Warn("weather: no sky material \"{}{}\"; the camera shows its background colour", kSkyPrefix,
                      weather.weatherName);
  }
  // Without a main camera the background colour is skipped; the repeat in LateUpdate gives it a
  // second chance.
  if (engine::Camera* cam = engine::Camera::Main()) cam->backgroundColor = weather.bottomColor;
  RenderSettings::fog = true;
  RenderSettings::fogMode = engine::FogMode::Linear;
  RenderSettings::fogColor = weather.fogColor;
  RenderSettings::fogStartDistance = weather.fogStart;
  RenderSettings::fogEndDistance = weather.fogEnd;
  RenderSettings::ambientLight = weather.ambientColor;
}

// Looks in order at the remembered light, the render settings' sun, and the first directional
// light in the scene, and creates one only if all fail. Reusing an existing light avoids a second
// sun.
engine::Light* WeatherManager::FindOrMakeSun() {
  if (engine::Light* known = sun.Get()) return known;
  engine::Light* found = engine::RenderSettings::sun.Get();
  if (found && found->type != engine::LightType::Directional) found = nullptr;
  if (!found) {
    std::vector<engine::Light*> lights;
    if (engine::Runtime* rt = engine::Runtime::Current()) rt->FindObjectsOfType(lights, true);
    for (engine::Light* l : lights) {
      if (l->type == engine::LightType::Directional) {
        found = l;
        break;
      }
    }
  }
  if (!found) {
    // Made under this object.
    found = engine::CreateObject("Sun", gameObject())->AddComponent<engine::Light>();
    found->type = engine::LightType::Directional;
  }
  sun = found;
  return found;
}

void WeatherManager::ApplySun(const Weather& weather) {
  engine::Light* light = FindOrMakeSun();
  const WeatherLight& tod = LightFor(GameStateManager::timeOfDay);
  // Right adds to the yaw and Left subtracts: with noon's built-in 180 and a 10 degree turn, Right
  // gives 190 and Left 170. Middle leaves it alone.
  float yaw = tod.sunYaw;
  if (weather.sunOrientation == SunOrientation::Right) yaw += kSunTurnDegrees;
  if (weather.sunOrientation == SunOrientation::Left) yaw -= kSunTurnDegrees;
  light->transform().SetEulerAngles({tod.sunPitch, yaw, 0.f});
  light->color = tod.sunColor;
  // The weather scales the time of day's light: built-in noon 1.05 with a sunScale of 0.5 gives
  // 0.525.
  light->intensity = tod.sunIntensity * weather.sunScale;
  // A light found in the scene may be switched off at its object or at the component, so both are
  // turned on.
  light->Object().SetActive(true);
  light->SetEnabled(true);
  engine::RenderSettings::sun = light;
  WorldHooks::sunOnRight = weather.sunOrientation == SunOrientation::Right;
}

// Finds materials by the names on live renderers, so one that no renderer uses yet is missed. That
// is why it runs again in LateUpdate; the lists only grow and duplicates are skipped.
void WeatherManager::ResolveMaterialNames() {
  engine::Runtime* rt = engine::Runtime::Current();
  if (!rt) return;
  std::vector<engine::MeshRenderer*> renderers;
  rt->FindObjectsOfType(renderers, true);
  struct Binding {
    const std::vector<std::string>* names;
    std::vector<engine::MaterialPtr>* into;
  };
  const Binding bindings[] = {{&tintMaterialNames, &affectedMaterialsTint},
                              {&carMaterialNames, &affectedMaterialsCars},
                              {&commonMaterialNames, &affectedMaterialsCommon},
                              {&locationMaterialNames, &LocationMaterials()}};
  for (const engine::MeshRenderer* r : renderers) {
    for (const engine::MaterialPtr& m : r->materials) {
      if (!m) continue;
      for (const Binding& b : bindings) {
        if (std::find(b.names->begin(), b.names->end(), m->name) == b.names->end()) continue;
        // Compares the material itself, not its name, so different materials sharing a name are
        // all tinted.
        if (std::find(b.into->begin(), b.into->end(), m) == b.into->end()) b.into->push_back(m);
      }
    }
  }
}

void WeatherManager::SetColorKept(const engine::MaterialPtr& material, const char* property, const glm::vec4& value) {
  if (!material) return;
  const bool known = std::any_of(saved_.begin(), saved_.end(), [&](const SavedProperty& s) {
    return s.material == material && s.property == property;
  });
  // Saved before the write and only once. If a material starts at 0.5 and two weathers set 0.9 and
  // then 0.8, the saved value remains 0.5; saving again would record 0.9.
  if (!known) saved_.push_back({material, property, material->GetColor(property)});
  material->SetColor(property, value);
}

void WeatherManager::ApplyMaterials(const Weather& weather) {
  const glm::vec4 diffuse = weather.diffuseColor;
  // Alpha is forced to 1 for this tint, while the "_Color" writes below pass the weather's own
  // alpha.
  const glm::vec4 tint(diffuse.r, diffuse.g, diffuse.b, 1.f);
  for (const auto& m : affectedMaterialsTint) SetColorKept(m, "_echoRGBA", tint);
  const float g = CarGreyFor(GameStateManager::timeOfDay);
  for (const auto& m : affectedMaterialsCars) SetColorKept(m, "_Color", {g, g, g, 1.f});
  for (const auto& m : affectedMaterialsCommon) SetColorKept(m, "_Color", diffuse);
  // Runs last, so for a material listed in several groups this "_Color" value is the one that
  // stays.
  for (const auto& m : LocationMaterials()) SetColorKept(m, "_Color", diffuse);
}

// With makeIfMissing false nothing is created, so a weather without a flare does not make one just
// to hide it. A null result is not final: the next call searches again.
engine::LensFlare* WeatherManager::FindLensFlare(bool makeIfMissing) {
  if (engine::LensFlare* known = lensFlare.Get()) return known;
  engine::LensFlare* found = nullptr;
  if (engine::Runtime* rt = engine::Runtime::Current()) found = rt->FindObjectOfType<engine::LensFlare>(true);
  if (!found && makeIfMissing) found = engine::CreateObject("LensFlare", gameObject())->AddComponent<engine::LensFlare>();
  lensFlare = found;
  return found;
}

void WeatherManager::ApplyLensFlare(const Weather& weather) {
  const bool show = location != Location::City && weather.hasLensFlare;
  // Set before any early return, because LateUpdate uses this flag to decide whether to move the
  // flare.
  GameStateManager::isLensFlareActive = show;
  engine::LensFlare* flare = FindLensFlare(show);
  if (!flare) return;
  flare->Object().SetActive(show);
  if (!show) return;
  flare->color = LightFor(GameStateManager::timeOfDay).sunColor;
  PlaceLensFlare();
}

void WeatherManager::PlaceLensFlare() {
  engine::LensFlare* flare = lensFlare.Get();
  if (!flare) return;
  const engine::Camera* cam = engine::Camera::Main();
  const glm::vec3 eye = cam ? cam->transform().Position() : glm::vec3(0.f, kEyeHeight, 0.f);
  glm::vec3 offset = activeWeather.lensFlarePosition;
  // Compares the squared length, so an offset shorter than 0.001 m counts as zero and means
  // towards the sun.
  if (glm::dot(offset, offset) < 1e-6f) {
    const engine::Light* light = sun.Get();
    // Direction is the way the light travels, so it is negated to point back at the sun. Without a
    // light the flare goes along +Z.
    offset = light ? -light->Direction() * kLensFlareDistance : glm::vec3(0.f, 0.f, kLensFlareDistance);
  }
  flare->transform().SetPosition(eye + offset);
}

void WeatherManager::ApplyPrecipitation(bool raining, bool snowing) {
  // The flags are set even when spawnPrecipitation is off, so other code can see rain that has no
  // object here.
  GameStateManager::isRaining = raining;
  GameStateManager::isSnowing = snowing;
  const bool falls = spawnPrecipitation && (raining || snowing);
  const PrecipitationKind kind = raining ? PrecipitationKind::Rain : PrecipitationKind::Snow;
  // An effect of the right kind is kept running. Going from rain to snow removes the old one and
  // clears the pointer, which lets the last line create the new one; going from rain to dry only
  // removes it.
  if (precipitation && (!falls || precipitation->kind != kind)) {
    precipitation->Object().SetActive(false);  // gone at once, not only at the end of the frame
    engine::Destroy(precipitation->gameObject());
    precipitation = nullptr;
  }
  if (falls && !precipitation) precipitation = WeatherPrecipitation::Create(gameObject(), kind);
}
