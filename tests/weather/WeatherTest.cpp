// The weather of a run: the shipped weathers cover every scene and time and keep to each place's
// climate, broken files fall back to the built-in weathers, and a drawn weather reaches the sky,
// fog, sun, materials and lens flare and decides rain or snow.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "core/GameStateManager.h"
#include "core/Globals.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/runtime/AllocStats.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Resources.h"
#include "support/Support.h"
#include "world/WeatherManager.h"
#include "world/WeatherPrecipitation.h"
#include "world/WorldLinks.h"

namespace {

// The coverage tests loop over these two lists, so a new place or time goes unchecked until it is
// added here.
constexpr Location kLocations[] = {Location::Highway, Location::Desert, Location::City, Location::Winter};
constexpr TimeOfDay kTimes[] = {TimeOfDay::Noon, TimeOfDay::Evening, TimeOfDay::Night};

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before a test loads it.
void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// Gives an empty string when the file cannot be opened.
std::string ReadShipped(const std::string& file) {
  std::ifstream in(DefaultWeatherDataFolder() + "/" + file);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Game state, globals, render settings, the mixer, the random generator, the world hooks and the
// log are shared by the whole process. SetUp brings them to a known start, so a test does not
// depend on which one ran before it.
class WeatherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameStateManager::RestoreInitialValues();
    Globals::RestoreInitialValues();
    Globals::showWeatherEffects = true;
    engine::RenderSettings::Reset();
    engine::audio::Mixer::Get().Init(true);
    // A fixed seed makes the random draws repeatable, which the tests that count rainy runs rely
    // on.
    engine::Random::Global().Seed(99);
    WorldHooks::sunOnRight = false;
    // Tests search the recent log for messages, so those of an earlier test must be gone.
    engine::Log::ClearRecent();
  }
  void TearDown() override {
    GameStateManager::RestoreInitialValues();
    Globals::RestoreInitialValues();
    engine::RenderSettings::Reset();
  }

  // CreateForRun takes no arguments: place and time reach it through the static game state, which
  // therefore has to be set first. A test that makes several managers destroys the old one's game
  // object before calling this again.
  WeatherManager& Make(Location location, TimeOfDay timeOfDay) {
    GameStateManager::location = location;
    GameStateManager::timeOfDay = timeOfDay;
    return *WeatherManager::CreateForRun();
  }

  // Overwrites both flags in the lists of all three times, so whichever weather is drawn, the
  // outcome depends on the place and the settings and not on the authored flags.
  static void GiveEveryWeather(WeatherManager& w, bool effects, bool flare) {
    for (auto* list : {&w.weatherList, &w.eveningWeatherList, &w.nightWeatherList}) {
      for (Weather& weather : *list) {
        weather.hasWeatherEffects = effects;
        weather.hasLensFlare = flare;
      }
    }
  }

  // As a member it exists before SetUp runs and is destroyed after TearDown, and each test gets a
  // new one.
  engine::Runtime rt;
};

// ---------------------------------------------------------------- the shipped weathers

TEST_F(WeatherTest, TheShippedWeathersLoadCleanlyAndCoverEverySceneAndTime) {
  const WeatherCatalog catalog = LoadWeatherCatalog(DefaultWeatherDataFolder());
  // Looks just for messages that start with this folder's path; other log lines do not fail the
  // test.
  EXPECT_EQ(engine::Log::Recent().find("weather data " + DefaultWeatherDataFolder() + "/"), std::string::npos)
      << engine::Log::Recent();
  // The material lookups below find a sky by its resource name, so the catalogue's skies have to
  // be registered first.
  catalog.RegisterSkies();
  for (Location l : kLocations) {
    for (TimeOfDay t : kTimes) {
      SCOPED_TRACE(std::string(ToString(l)) + " " + ToString(t));
      const auto& list = catalog.For(l, t);
      ASSERT_FALSE(list.empty());
      EXPECT_GT(list.size(), BuiltInWeatherCatalog().For(l, t).size());  // authored, not the fallback
      for (const Weather& w : list) {
        EXPECT_NE(engine::Resources::Load<engine::Material>("_Skybox/SkyboxMat_" + w.weatherName), nullptr)
            << w.weatherName;
      }
    }
  }
}

TEST_F(WeatherTest, TheShippedWeathersKeepToEachPlacesClimate) {
  const WeatherCatalog catalog = LoadWeatherCatalog(DefaultWeatherDataFolder());
  // The flags speak of a place over its three times together: true means at least one weather has
  // the feature, false means none does.
  const struct {
    Location location;
    bool precipitates;  // some weather may rain (snow in winter)
    bool flare;         // some weather shows the sun's flare
  } cases[] = {{Location::Highway, true, true},
               {Location::Desert, false, true},
               {Location::City, true, false},
               {Location::Winter, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(ToString(c.location));
    bool anyEffects = false, anyFlare = false;
    int noonWeathers = 0, noonOvercast = 0;
    for (TimeOfDay t : kTimes) {
      for (const Weather& w : catalog.For(c.location, t)) {
        anyEffects |= w.hasWeatherEffects;
        anyFlare |= w.hasLensFlare;
        if (t == TimeOfDay::Noon) {
          ++noonWeathers;
          // A sunScale under 0.6 counts as overcast; the comparison adds 0 or 1.
          noonOvercast += w.sunScale < 0.6f;
        }
      }
      // Holds for places with a flare too, so theirs must come from noon or evening.
      for (const Weather& w : catalog.For(c.location, TimeOfDay::Night)) EXPECT_FALSE(w.hasLensFlare);
    }
    EXPECT_EQ(anyEffects, c.precipitates);
    EXPECT_EQ(anyFlare, c.flare);
    if (c.location == Location::Desert) {
      // At most a quarter may be overcast: of 8 noon weathers 2 pass and 3 fail, since 3 * 4 is
      // more than 8. Multiplying avoids the rounding of an integer division.
      EXPECT_LE(noonOvercast * 4, noonWeathers);  // rarely overcast
    }
  }
}

// ---------------------------------------------------------------- broken files

TEST_F(WeatherTest, ABrokenLocationFileFallsBackToTheBuiltInWeathers) {
  // A weather with just these four fields is accepted, so the other fields are optional. The last
  // case puts it beside a bad one to show that it is kept.
  const std::string good =
      R"({"weatherName": "Noon", "fogColor": [0.5, 0.6, 0.7], "ambientColor": [0.5, 0.5, 0.5],
          "diffuseColor": [1, 1, 1]})";
  const struct {
    const char* name;
    std::string text;
    size_t noonCount;  // weathers kept at noon; 0: the built-in list
    const char* logged;
  } cases[] = {
      {"not JSON", "{ this is not json", 0, "not a JSON object"},
      {"a list instead of an object", "[1, 2]", 0, "not a JSON object"},
      {"noon is not a list", R"({"noon": "sunny"})", 0, "noon: must be a list of weathers"},
      {"no colours", R"({"noon": [{"weatherName": "Noon"}]})", 0, "noon[0].fogColor: missing"},
      {"a colour out of range", R"({"noon": [{"weatherName": "Noon", "fogColor": [2, 0, 0],
         "ambientColor": [0.5, 0.5, 0.5], "diffuseColor": [1, 1, 1]}]})", 0, "noon[0].fogColor: must be a colour"},
      {"an unknown sky", R"({"noon": [{"weatherName": "Aurora", "fogColor": [0.5, 0.5, 0.5],
         "ambientColor": [0.5, 0.5, 0.5], "diffuseColor": [1, 1, 1]}]})", 0, "no sky \"Aurora\""},
      {"fog that ends before it starts", R"({"noon": [{"weatherName": "Noon", "fogColor": [0.5, 0.5, 0.5],
         "ambientColor": [0.5, 0.5, 0.5], "diffuseColor": [1, 1, 1], "fogStart": 300, "fogEnd": 100}]})", 0,
       "fogEnd: must be beyond fogStart"},
      {"a bad orientation beside a good weather",
       R"({"noon": [)" + good + R"(, {"weatherName": "Noon", "fogColor": [0.5, 0.5, 0.5],
         "ambientColor": [0.5, 0.5, 0.5], "diffuseColor": [1, 1, 1], "sunOrientation": "Up"}]})",
       1, "noon[1].sunOrientation: must be Left, Middle or Right"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Log::ClearRecent();
    // Parsing changes the catalogue in place, so each case starts from a new built-in one; what
    // the parser refuses to replace is then the fallback.
    WeatherCatalog catalog = BuiltInWeatherCatalog();
    // The result is false even when part of the file was used: in the last case one good weather
    // is kept and one is refused.
    EXPECT_FALSE(ParseLocationWeathers(c.text, "desert.json", Location::Desert, catalog));
    EXPECT_NE(engine::Log::Recent().find(c.logged), std::string::npos) << engine::Log::Recent();
    EXPECT_NE(engine::Log::Recent().find("desert.json"), std::string::npos);
    const auto& noon = catalog.For(Location::Desert, TimeOfDay::Noon);
    if (c.noonCount == 0) {
      ASSERT_EQ(noon.size(), BuiltInWeatherCatalog().For(Location::Desert, TimeOfDay::Noon).size());
      // Size alone could match by chance, so the first fog colour is compared as well.
      EXPECT_EQ(noon[0].fogColor, BuiltInWeatherCatalog().For(Location::Desert, TimeOfDay::Noon)[0].fogColor);
    } else {
      ASSERT_EQ(noon.size(), c.noonCount);
      // The file gives three components; alpha is filled in as 1.
      EXPECT_EQ(noon[0].fogColor, glm::vec4(0.5f, 0.6f, 0.7f, 1.f));
    }
    // None of the texts has an evening or night list, and those times must still keep their
    // weathers.
    for (TimeOfDay t : kTimes) EXPECT_FALSE(catalog.For(Location::Desert, t).empty());
  }
}

TEST_F(WeatherTest, AFolderWithBrokenOrMissingFilesStillGivesEveryRunAWeather) {
  testing_support::TempDir dir;
  // Cut off in the middle, so it does not parse, whereas the "null" written for the city is valid
  // JSON but not an object. Both end in the same message.
  Write(dir.File("common.json"), "{ \"light\": ");
  Write(dir.File("highway.json"), ReadShipped("highway.json"));
  Write(dir.File("city.json"), "null");
  // desert.json and winter.json are missing
  const WeatherCatalog catalog = LoadWeatherCatalog(dir.Path().string());
  const std::string log = engine::Log::Recent();
  EXPECT_NE(log.find("common.json: not a JSON object"), std::string::npos) << log;
  EXPECT_NE(log.find("desert.json: cannot be read"), std::string::npos) << log;
  EXPECT_NE(log.find("city.json: not a JSON object"), std::string::npos) << log;
  // Light and tint materials belong to the common file; with that one broken they must equal the
  // built-in values.
  EXPECT_EQ(catalog.light[1].sunPitch, BuiltInWeatherCatalog().light[1].sunPitch);
  EXPECT_EQ(catalog.tintMaterials, BuiltInWeatherCatalog().tintMaterials);
  // The highway's weathers name skies of the (broken) common file: they are refused, not kept.
  for (Location l : kLocations) {
    for (TimeOfDay t : kTimes) EXPECT_FALSE(catalog.For(l, t).empty()) << ToString(l) << " " << ToString(t);
  }
  // The city file gave nothing usable, so this is the built-in night list, which holds a single
  // weather.
  EXPECT_EQ(catalog.For(Location::City, TimeOfDay::Night).size(), 1u);
}

TEST_F(WeatherTest, AManagerWithoutWeathersUsesTheBuiltInOne) {
  WeatherManager& w = Make(Location::City, TimeOfDay::Night);
  // The run is at night, so emptying this one list is enough to leave the draw without a choice.
  w.nightWeatherList.clear();
  w.SetRandomWeather();
  ASSERT_TRUE(w.hasActiveWeather);
  EXPECT_EQ(w.activeWeather.weatherName, BuiltInWeatherCatalog().For(Location::City, TimeOfDay::Night)[0].weatherName);
  EXPECT_NE(engine::Log::Recent().find("City has no Night weather"), std::string::npos) << engine::Log::Recent();
}

// ---------------------------------------------------------------- drawing

TEST_F(WeatherTest, TheCityNeverShowsTheLensFlare) {
  // The first row is the special one: the weather asks for a flare and the city still hides it.
  // The other rows show the weather's own flag deciding.
  const struct {
    Location location;
    bool weatherHasFlare;
    bool shown;
  } cases[] = {{Location::City, true, false},
               {Location::City, false, false},
               {Location::Highway, true, true},
               {Location::Highway, false, false},
               {Location::Desert, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(ToString(c.location)) + (c.weatherHasFlare ? " with" : " without") + " a flare");
    WeatherManager& w = Make(c.location, TimeOfDay::Noon);
    GiveEveryWeather(w, false, c.weatherHasFlare);
    // Repeated draws can land on different weathers and also check that a flare already created
    // keeps the right state.
    for (int draw = 0; draw < 10; ++draw) {
      w.SetRandomWeather();
      EXPECT_EQ(GameStateManager::isLensFlareActive, c.shown);
      engine::LensFlare* flare = rt.FindObjectOfType<engine::LensFlare>(true);
      if (c.shown) {
        ASSERT_NE(flare, nullptr);
        EXPECT_TRUE(flare->Object().ActiveInHierarchy());
      } else if (flare) {
        // Not shown can mean that no flare object exists or that one exists but is inactive; both
        // are accepted.
        EXPECT_FALSE(flare->IsActiveAndEnabled());
      }
    }
    engine::Destroy(w.gameObject());
    // Runs a frame after Destroy so that the old manager is gone before the next case makes its
    // own.
    testing_support::Step(rt, 1);
  }
}

TEST_F(WeatherTest, RainAndSnowFallOnlyWhereAndWhenTheyMay) {
  // Every weather may bring precipitation; a quarter of the runs get it.
  const struct {
    Location location;
    bool effectsSetting;
    bool rains, snows;
  } cases[] = {{Location::Winter, true, false, true},  {Location::Highway, true, true, false},
               {Location::City, true, true, false},    {Location::Desert, true, true, false},
               {Location::Winter, false, false, false}, {Location::City, false, false, false}};
  // The desert is expected to rain here because the flags were forced. What keeps a real desert
  // dry is its shipped weather data, not the draw.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(ToString(c.location)) + (c.effectsSetting ? ", effects on" : ", effects off"));
    Globals::showWeatherEffects = c.effectsSetting;
    WeatherManager& w = Make(c.location, TimeOfDay::Noon);
    GiveEveryWeather(w, true, false);
    w.spawnPrecipitation = false;  // the particles have their own test
    int rainy = 0, snowy = 0;
    // At one chance in four, 400 draws have a standard deviation of sqrt(400 * 0.25 * 0.75), about
    // 8.7, so the tolerance of 30 is about 3.5 of them. Changing the number of runs means working
    // out the tolerance again.
    constexpr int kRuns = 400;
    for (int run = 0; run < kRuns; ++run) {
      w.SetRandomWeather();
      // Rain and snow exclude each other in a single draw, which the totals below could not show.
      EXPECT_FALSE(GameStateManager::isRaining && GameStateManager::isSnowing);
      rainy += GameStateManager::isRaining;
      snowy += GameStateManager::isSnowing;
    }
    // 100 expected; ±30 is more than three standard deviations.
    EXPECT_NEAR(rainy, c.rains ? kRuns / 4 : 0, c.rains ? 30 : 0);
    // Where no snow may fall the tolerance is zero, so a single snowy run fails.
    EXPECT_NEAR(snowy, c.snows ? kRuns / 4 : 0, c.snows ? 30 : 0);
    engine::Destroy(w.gameObject());
    testing_support::Step(rt, 1);
  }
}

TEST_F(WeatherTest, WeatherEffectsOffMeansNoRainOrSnowParticles) {
  // Created before the managers so that its rain source can be checked after each draw.
  AudioManager& audio = AudioManager::GetOrCreate();
  for (Location location : kLocations) {
    SCOPED_TRACE(ToString(location));
    Globals::showWeatherEffects = false;
    WeatherManager& w = Make(location, TimeOfDay::Evening);
    GiveEveryWeather(w, true, false);
    // With a chance of one in four, 40 draws without precipitation happen about once in 100,000
    // times, so a setting that is ignored would show.
    for (int run = 0; run < 40; ++run) {
      w.SetRandomWeather();
      testing_support::Step(rt, 1);
      // Searches the whole runtime, so particles left behind by an earlier draw are caught as
      // well.
      EXPECT_EQ(rt.FindObjectOfType<engine::ParticleSystem>(), nullptr);
      EXPECT_EQ(w.precipitation, nullptr);
      EXPECT_FALSE(audio.rainSource.IsPlaying());
    }
    engine::Destroy(w.gameObject());
    testing_support::Step(rt, 1);
  }
}

TEST_F(WeatherTest, RainFallsAroundTheRiderWithItsSoundAndGoesWithTheWeather) {
  AudioManager& audio = AudioManager::GetOrCreate();
  engine::GameObject* camera = engine::CreateObject("Main Camera");
  // The precipitation follows this camera, as the position check below shows; without it there
  // would be no rider for the rain to stay with.
  camera->tag = "MainCamera";
  camera->AddComponent<engine::Camera>();
  WeatherManager& w = Make(Location::Highway, TimeOfDay::Noon);
  const Weather weather = w.weatherList.front();
  // Rain is passed in directly, which leaves out the random draw and its one in four chance.
  w.ApplyWeather(weather, true, false);
  ASSERT_NE(w.precipitation, nullptr);
  EXPECT_EQ(w.precipitation->kind, PrecipitationKind::Rain);
  // 30 frames at the default step are half a second, in which the camera covers 30 units.
  for (int frame = 0; frame < 30; ++frame) {
    camera->transform.localPosition.z += 1.f;  // riding at 60 m/s
    testing_support::Step(rt, 1);
  }
  EXPECT_GT(w.precipitation->particles->AliveCount(), 100);
  // The emitter must keep its offset from the camera's present position; one that stayed where it
  // was created would be about 30 units behind.
  EXPECT_NEAR(w.precipitation->transform().Position().z, camera->transform.Position().z + w.precipitation->offset.z,
              1e-3f);
  EXPECT_LT(w.precipitation->particles->direction.z, 0.f);  // the drops stream towards the rider
  EXPECT_TRUE(audio.rainSource.IsPlaying());

  // Applying again without clearing first must replace the rain, not add snow beside it.
  w.ApplyWeather(weather, false, true);  // the same weather, snowing
  ASSERT_NE(w.precipitation, nullptr);
  EXPECT_EQ(w.precipitation->kind, PrecipitationKind::Snow);
  testing_support::Step(rt, 1);
  // A default handle means the source holds no voice at all, which is stricter than not playing.
  EXPECT_EQ(audio.rainSource.Voice(), engine::audio::VoiceHandle{});  // the rain's sound went with it

  w.ApplyWeather(weather, false, false);
  testing_support::Step(rt, 1);
  // Neither the rain's nor the snow's particles may remain once a weather without precipitation is
  // applied.
  EXPECT_EQ(rt.FindObjectOfType<engine::ParticleSystem>(), nullptr);
}

TEST_F(WeatherTest, ARainyRideAllocatesNothingFromFrameToFrame) {
  // Without the allocation hooks the count would stay zero and the test would pass without
  // measuring.
  ASSERT_TRUE(engine::AllocStats::Hooked());
  AudioManager& audio = AudioManager::GetOrCreate();
  engine::GameObject* camera = engine::CreateObject("Main Camera");
  camera->tag = "MainCamera";
  camera->AddComponent<engine::Camera>();
  WeatherManager& w = Make(Location::Highway, TimeOfDay::Evening);
  Weather weather = w.eveningWeatherList.front();
  // Forced on so that the flare's work per frame is part of what is measured; the last check
  // confirms it was active.
  weather.hasLensFlare = true;
  w.ApplyWeather(weather, true, false);
  testing_support::Step(rt, 10);  // starts, and the first frame's second look at the materials
  audio.FadeOut();                // a pause: every source follows the fade each frame
  // Counting starts after the warm-up, so memory taken once at the start is not held against the
  // ride.
  engine::AllocStats::Scope scope;
  for (int frame = 0; frame < 60; ++frame) {
    camera->transform.localPosition.z += 1.f;
    // Requested again each frame, so asking for a loop that is already running must not allocate
    // either.
    audio.PlayMetalScrapeLoop();
    testing_support::Step(rt, 1);
  }
  EXPECT_EQ(scope.Taken(), 0u);
  EXPECT_TRUE(GameStateManager::isLensFlareActive);
}

// ---------------------------------------------------------------- applying

TEST_F(WeatherTest, TheDrawnWeatherReachesSkyFogSunAndMaterialsAndLeavesWithTheScene) {
  // Two materials for two rules: the scenery takes the weather's diffuse colour as a tint, while
  // the car paint is replaced by a grey chosen by the time of day.
  auto scenery = std::make_shared<engine::Material>("World_Lit");
  auto car = std::make_shared<engine::Material>("TestCarPaint");
  car->SetColor({0.9f, 0.2f, 0.2f, 1.f});
  engine::GameObject* props = engine::CreateObject("Props");
  // No mesh is needed: the manager has to find the materials through the renderer, which therefore
  // exists before the weather is applied.
  props->AddComponent<engine::MeshRenderer>(nullptr, std::vector<engine::MaterialPtr>{scenery, car});

  // Each row pairs a time with a different sun side, so three cases cover the three greys and the
  // three yaw offsets.
  const struct {
    TimeOfDay time;
    SunOrientation side;
    float yawOffset;
    float grey;
  } cases[] = {{TimeOfDay::Noon, SunOrientation::Middle, 0.f, 0.85f},
               {TimeOfDay::Evening, SunOrientation::Right, 10.f, 0.55f},
               {TimeOfDay::Night, SunOrientation::Left, -10.f, 0.35f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(ToString(c.time));
    WeatherManager& w = Make(Location::Highway, c.time);
    // Has to be set before ApplyWeather, which decides by these names which materials get the
    // grey.
    w.carMaterialNames = {"TestCarPaint"};
    // A copy, so the edits below do not change the manager's list.
    Weather weather = w.ListFor(c.time).front();
    weather.sunOrientation = c.side;
    weather.sunScale = 0.5f;
    weather.diffuseColor = {0.9f, 0.8f, 0.7f, 1.f};
    w.ApplyWeather(weather, false, false);

    EXPECT_EQ(engine::RenderSettings::skybox,
              engine::Resources::Load<engine::Material>("_Skybox/SkyboxMat_" + weather.weatherName));
    EXPECT_EQ(engine::RenderSettings::fogColor, weather.fogColor);
    EXPECT_EQ(engine::RenderSettings::ambientLight, weather.ambientColor);
    const engine::Light* sun = engine::RenderSettings::sun.Get();
    ASSERT_NE(sun, nullptr);
    const WeatherLight& light = w.LightFor(c.time);
    // sunScale multiplies the intensity set for the time: at 0.5 the sun has half of it.
    EXPECT_FLOAT_EQ(sun->intensity, light.sunIntensity * 0.5f);
    const glm::vec3 euler = sun->transform().EulerAngles();
    // The side turns the sun around the vertical axis, by 10 degrees for Right and -10 for Left,
    // and leaves the pitch alone.
    EXPECT_NEAR(euler.y, light.sunYaw + c.yawOffset, 1e-3f);
    EXPECT_NEAR(euler.x, light.sunPitch, 1e-3f);
    // Middle counts as not on the right, the same as Left.
    EXPECT_EQ(WorldHooks::sunOnRight, c.side == SunOrientation::Right);
    EXPECT_EQ(scenery->GetVector("_echoRGBA"), glm::vec4(0.9f, 0.8f, 0.7f, 1.f));
    // The car's own red is dropped rather than mixed in: in the evening (0.9, 0.2, 0.2) becomes
    // 0.55 in all three channels.
    EXPECT_EQ(car->Color(), glm::vec4(c.grey, c.grey, c.grey, 1.f));

    engine::Destroy(w.gameObject());
    testing_support::Step(rt, 1);
    EXPECT_EQ(scenery->GetVector("_echoRGBA"), glm::vec4(1.f));  // the next scene gets them untinted
    // The paint must get its own colour back, not white, so the manager has to remember what it
    // replaced.
    EXPECT_EQ(car->Color(), glm::vec4(0.9f, 0.2f, 0.2f, 1.f));
  }
}

TEST_F(WeatherTest, MaterialsMadeAfterTheDrawAreTintedAtTheEndOfTheFirstFrame) {
  WeatherManager& w = Make(Location::Desert, TimeOfDay::Evening);
  w.SetRandomWeather();  // before the traffic spawner builds its pool
  auto late = std::make_shared<engine::Material>("World_Lit");
  engine::CreateObject("Traffic")->AddComponent<engine::MeshRenderer>(nullptr, late);
  // Still white at this point: a new material is not tinted when its renderer is added, but when
  // the frame below runs.
  EXPECT_EQ(late->GetVector("_echoRGBA"), glm::vec4(1.f));
  testing_support::Step(rt, 1);
  const glm::vec4 d = w.activeWeather.diffuseColor;
  // The tint takes the colour channels alone; alpha stays 1 whatever the weather's own alpha is.
  EXPECT_EQ(late->GetVector("_echoRGBA"), glm::vec4(d.r, d.g, d.b, 1.f));
  EXPECT_NE(d, glm::vec4(1.f));  // an evening tint, so the check means something
}

}  // namespace
