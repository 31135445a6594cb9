// The weather of a run: draws one of the scene's authored weathers for the run's time of day and
// applies it to the sky, fog, ambient light, the sun, the shared scenery and traffic materials and
// the lens flare; decides rain or snow; and publishes it as activeWeather and the run flags
// GameStateManager::isRaining, isSnowing and isLensFlareActive.
//
// In a run scene: WeatherManager::CreateForRun() while building the scene. The manager draws in its
// own Start, which runs before the run driver's, the bike's and the traffic's (they read the
// flags); SetRandomWeather draws again. Materials made after the draw (the traffic pool, built in
// the spawner's Start) are tinted at the end of the first frame, and every material the weather
// tinted gets its own values back when the manager goes with its scene.
#pragma once

#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "core/Enums.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/runtime/Runtime.h"
#include "world/WeatherData.h"

class WeatherPrecipitation;

class WeatherManager : public engine::SceneSingleton<WeatherManager> {
 public:
  // Adds the manager, on its own object "WeatherManager" under `parent` (null: the scene root).
  static WeatherManager* CreateForRun(engine::GameObject* parent = nullptr);

  // Traffic grey ("_Color" = (g, g, g, 1)) by time of day.
  static constexpr float kCarGreyNoon = 0.85f;
  static constexpr float kCarGreyEvening = 0.55f;
  static constexpr float kCarGreyNight = 0.35f;
  static constexpr float kSunTurnDegrees = 10.f;  // a Left or Right sun, about Y
  static constexpr float kLensFlareDistance = 3000.f;  // m from the eye, towards the sun

  // --- authored: filled from the weather catalogue for `location` in Awake; a builder or a test
  // may replace them before the draw.
  Location location = Location::Highway;  // GameStateManager::location when created
  std::vector<Weather> weatherList;         // noon
  std::vector<Weather> eveningWeatherList;
  std::vector<Weather> nightWeatherList;
  WeatherLight noonLight, eveningLight, nightLight;
  // Materials by list; names from the catalogue are looked up among the scene's renderers at each
  // application and added here.
  std::vector<engine::MaterialPtr> affectedMaterialsTint;  // vector "_echoRGBA" = diffuse
  std::vector<engine::MaterialPtr> affectedMaterialsCars;  // "_Color" = the time of day's grey
  std::vector<engine::MaterialPtr> affectedMaterialsCommon;
  std::vector<engine::MaterialPtr> affectedMaterialsForHighway;
  std::vector<engine::MaterialPtr> affectedMaterialsForDesert;
  std::vector<engine::MaterialPtr> affectedMaterialsForCity;
  std::vector<engine::MaterialPtr> affectedMaterialsForWinter;
  std::vector<std::string> tintMaterialNames, carMaterialNames, commonMaterialNames, locationMaterialNames;
  engine::Ref<engine::LensFlare> lensFlare;  // the scene's flare, found or made when first needed
  engine::Ref<engine::Light> sun;            // the scene's sun, found or made when first needed
  // The manager makes the rain or snow around the rider itself (and the rain's sound); switch this
  // off when the run's effects do it.
  bool spawnPrecipitation = true;

  // --- state
  Weather activeWeather;
  bool hasActiveWeather = false;
  WeatherPrecipitation* precipitation = nullptr;  // the rain or snow of this run, if any

  WeatherManager() { executionOrder = -60; }  // before the run driver (-50) and the bike

  // Draws a weather for GameStateManager::timeOfDay and applies it. An empty list (no authored
  // weather at all) takes the built-in weather of the location and time.
  void SetRandomWeather();
  const Weather& GetActiveWeather() const { return activeWeather; }
  // Applies a given weather with given precipitation (tools and tests; SetRandomWeather decides it).
  void ApplyWeather(const Weather& weather, bool raining, bool snowing);

  const std::vector<Weather>& ListFor(TimeOfDay timeOfDay) const;
  const WeatherLight& LightFor(TimeOfDay timeOfDay) const;
  static float CarGreyFor(TimeOfDay timeOfDay);

  void Awake() override;
  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  struct SavedProperty {
    engine::MaterialPtr material;
    std::string property;
    glm::vec4 value{1.f};
  };

  void ApplyScene(const Weather& weather);
  void ApplySun(const Weather& weather);
  void ApplyMaterials(const Weather& weather);
  void ApplyLensFlare(const Weather& weather);
  void ApplyPrecipitation(bool raining, bool snowing);
  void ResolveMaterialNames();
  void SetColorKept(const engine::MaterialPtr& material, const char* property, const glm::vec4& value);
  engine::Light* FindOrMakeSun();
  engine::LensFlare* FindLensFlare(bool makeIfMissing);
  void PlaceLensFlare();
  std::vector<engine::MaterialPtr>& LocationMaterials();

  std::vector<SavedProperty> saved_;
  bool reapplyPending_ = false;
};
