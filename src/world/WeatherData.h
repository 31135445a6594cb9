// The authored weathers of the run scenes: for each location and time of day a list of weathers
// (sky, fog, ambient and scenery tint, the sun's side, lens flare, whether it may rain or snow), the
// sun's light for each time of day, the extra sky materials, and the names of the shared materials
// a weather tints. Read from data/weather/ (common.json and one file per location), validated as it
// is read: every problem is logged with its file and key, and whatever is missing or broken is
// replaced by the built-in value, so a run always has a weather.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "core/Enums.h"
#include "platform/render/Sky.h"

enum class SunOrientation : int32_t { Left = 0, Middle = 1, Right = 2 };

struct Weather {
  std::string weatherName;                                // sky material "_Skybox/SkyboxMat_" + this
  glm::vec4 fogColor{1.f, 1.f, 1.f, 1.f};                 // also tints the bike's mirror
  glm::vec4 ambientColor{1.f, 235.f / 255.f, 4.f / 255.f, 1.f};
  glm::vec4 diffuseColor{0.5f, 0.5f, 0.5f, 1.f};          // tint of the shared scenery materials
  glm::vec4 bottomColor{0.f, 0.f, 0.f, 1.f};              // camera background where no sky draws
  bool hasLensFlare = true;                               // never shown in the city
  glm::vec3 lensFlarePosition{0.f};                       // m from the rider's eye; zero: towards the sun
  SunOrientation sunOrientation = SunOrientation::Middle; // turns the sun ±10° about Y
  bool hasWeatherEffects = false;                         // may bring rain (snow in winter)
  float fogStart = 60.f;                                  // m, linear fog
  float fogEnd = 380.f;                                   // m
  float sunScale = 1.f;                                   // × the time of day's sun intensity
};

// The sun (or the moon) for one time of day, before a weather turns or dims it.
struct WeatherLight {
  glm::vec4 sunColor{1.f};
  float sunIntensity = 1.f;
  float sunPitch = 30.f;  // degrees above the horizon
  float sunYaw = 180.f;   // degrees about Y of the light's travel: 180 puts the sun straight ahead
};

struct LocationWeathers {
  std::array<std::vector<Weather>, 3> byTime;  // indexed by TimeOfDay
  std::vector<std::string> materials;          // this location's own tinted materials, by name
};

struct WeatherCatalog {
  std::array<LocationWeathers, 4> locations;  // indexed by Location
  std::array<WeatherLight, 3> light;          // indexed by TimeOfDay
  // Materials by name: tinted through the vector "_echoRGBA"; the traffic's grey by time of day;
  // given the diffuse colour as "_Color" in every location.
  std::vector<std::string> tintMaterials, carMaterials, commonMaterials;
  // Sky materials the weathers use beyond the engine's stock ones.
  std::vector<std::pair<std::string, engine::SkyLook>> skies;

  const std::vector<Weather>& For(Location location, TimeOfDay timeOfDay) const;
  // Registers the catalogue's skies and the stock ones as "_Skybox/SkyboxMat_<name>" when missing.
  void RegisterSkies() const;

  // The catalogue of the shipped data, read and validated on first use.
  static const WeatherCatalog& Shared();
  // Reads the catalogue again from a folder (tools and tests); returns the new shared catalogue.
  static const WeatherCatalog& ReloadShared(const std::string& folder);
};

// What the game falls back to: one clear weather per location and time, stock skies only.
const WeatherCatalog& BuiltInWeatherCatalog();

// The shipped folder (data/weather).
std::string DefaultWeatherDataFolder();

// Reads common.json and highway/desert/city/winter.json from a folder over the built-in catalogue.
WeatherCatalog LoadWeatherCatalog(const std::string& folder);

// The parsers behind LoadWeatherCatalog. `fileLabel` names the file in log lines. A file that is
// not a JSON object changes nothing and returns false; otherwise each valid part replaces its
// built-in counterpart, and false means at least one problem was logged.
bool ParseWeatherCommon(const std::string& text, const std::string& fileLabel, WeatherCatalog& into);
bool ParseLocationWeathers(const std::string& text, const std::string& fileLabel, Location location,
                           WeatherCatalog& into);

// "Highway" → "highway.json", and so on.
std::string WeatherFileName(Location location);
