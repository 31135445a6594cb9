// Pictures of every authored weather on its road, for a person to look at:
//   test_weather --gtest_also_run_disabled_tests --gtest_filter='*Screenshots*'
// Pictures go to LANESPLIT_SHOTS, or the system's temporary folder, as weather_<place>_<time>_<n>.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "audio/AudioManager.h"
#include "core/GameStateManager.h"
#include "core/Globals.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/runtime/Random.h"
#include "world/RunWorld.h"
#include "world/WeatherManager.h"

namespace {

// Walks the catalogue itself instead of drawing weathers at random, so each authored entry gets
// its own picture.
TEST(WeatherScreenshotTest, DISABLED_Screenshots) {
  const char* env = std::getenv("LANESPLIT_SHOTS");
  // An environment variable that is set but empty counts as not set.
  const std::filesystem::path dir = env && *env ? std::filesystem::path(env) : std::filesystem::temp_directory_path();
  const Location locations[] = {Location::Highway, Location::Desert, Location::City, Location::Winter};
  const TimeOfDay times[] = {TimeOfDay::Noon, TimeOfDay::Evening, TimeOfDay::Night};
  Globals::graphicsQuality = GraphicsQuality::High;
  Globals::showWeatherEffects = true;
  for (Location location : locations) {
    for (TimeOfDay time : times) {
      const auto& list = WeatherCatalog::Shared().For(location, time);
      for (size_t i = 0; i < list.size(); ++i) {
        // A fresh runtime per picture keeps objects of the previous scene out of this one.
        // RenderSettings is static and outlives the runtime, so it is reset separately.
        engine::Runtime rt;
        engine::RenderSettings::Reset();
        GameStateManager::location = location;
        GameStateManager::timeOfDay = time;
        const Weather weather = list[i];
        // The builder captures copies, so it does not depend on the loop variables or on the
        // catalogue's list when the scene gets built.
        rt.RegisterScene("weatherShot", [location, time, weather] {
          AudioManager::GetOrCreate();
          BuildRunWorld(nullptr, location, time, true);
          engine::GameObject* camera = engine::CreateObject("Main Camera");
          camera->tag = "MainCamera";
          camera->transform.localPosition = {1.6f, 1.3f, 5.f};
          camera->transform.SetEulerAngles({4.f, 0.f, 0.f});
          auto* cam = camera->AddComponent<engine::Camera>();
          cam->fieldOfView = 65.f;
          cam->farClip = 500.f;
          WeatherManager* w = WeatherManager::CreateForRun();
          // Precipitation is forced wherever the weather allows it, not left to chance. A Winter
          // weather with effects passes (false, true) and snows, a Highway one passes (true,
          // false) and rains.
          const bool precipitates = weather.hasWeatherEffects;
          w->ApplyWeather(weather, precipitates && location != Location::Winter,
                          precipitates && location == Location::Winter);
        });
        // The index keeps file names apart when two weathers of the same place and time share a
        // weatherName.
        const std::string name = std::string("weather_") + ToString(location) + "_" + ToString(time) + "_" +
                                 std::to_string(i) + "_" + weather.weatherName + ".png";
        const std::string path = (dir / name).string();
        // EXPECT rather than ASSERT: one picture that fails does not stop the rest.
        EXPECT_TRUE(engine::RenderSceneToPng(rt, "weatherShot", 70, 960, 540, path)) << path;
      }
    }
  }
}

}  // namespace
