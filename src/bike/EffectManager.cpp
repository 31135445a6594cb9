/*
 * Creates and drives the run's effects around the bike: rain with splashes and lens drops, or
 * snow, plus thunder, scrape sparks, speed streaks and a light patch. SetUp picks them from the
 * weather, time of day and quality and leaves the pointers of unused ones null, which is how later
 * code knows to skip them. FixedUpdate then calls Step to follow the bike and adjust emission to
 * speed, scraping and tunnels, while Update places the light patch each frame. Only one manager
 * per scene works; a duplicate never sets itself up.
 */
#include "bike/EffectManager.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <nlohmann/json.hpp>

#include "audio/AudioManager.h"
#include "bike/MotorMover.h"
#include "bike/RunLinks.h"
#include "core/GameStateManager.h"
#include "core/Globals.h"
#include "hud/InGameHUDManager.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Resources.h"
#include "platform/runtime/Time.h"
#include "world/WeatherManager.h"
#include "world/WeatherPrecipitation.h"

namespace {

using engine::GameObject;
using engine::ParticleSystem;
using glm::vec3;
using glm::vec4;

bool Running() { return GameStateManager::gameState == GameState::Running; }
bool Finished() { return GameStateManager::gameState == GameState::Finished; }
bool LowQuality() { return Globals::graphicsQuality == GraphicsQuality::Low; }

ParticleSystem* ParticlesOf(GameObject* o) { return o ? o->GetComponent<ParticleSystem>() : nullptr; }
// An object without children gives null here too, since ParticlesOf accepts a null object.
ParticleSystem* FirstChildParticles(GameObject* o) { return o ? ParticlesOf(o->FirstChild()) : nullptr; }

// Returns null when no template is registered, so a missing effect costs a log line and not the
// run; callers must check the result. The position is local, which equals world space as long as
// the object has no parent.
GameObject* Spawn(const std::string& prefab, const vec3& at) {
  GameObject* o = engine::Resources::Instantiate(prefab);
  if (!o) {
    engine::Log::Warn("no effect template at \"{}\"; the run goes without it", prefab);
    return nullptr;
  }
  o->transform.localPosition = at;
  return o;
}

// A soft glowing sprite that adds light (sparks, the light patch).
engine::MaterialPtr AdditiveSprite() {
  // Built once and shared by every caller. It is a clone, so the default particle material keeps
  // its own blending and fog for the rain and snow.
  static const engine::MaterialPtr m = [] {
    engine::MaterialPtr mat = engine::DefaultParticleMaterial()->Clone("SparkSprite");
    mat->blend = engine::BlendMode::Additive;
    // With additive blending, fog would add its own colour to the picture where the sprite ought
    // to fade out.
    mat->fog = false;
    return mat;
  }();
  return m;
}

// --- templates

GameObject* BuildRain(GameObject* parent) {
  GameObject* o = engine::CreateObject("Rain", parent);
  o->SetActive(false);  // configured before it wakes
  auto* ps = o->AddComponent<ParticleSystem>();
  ps->SetMaxParticles(5200);
  ps->emissionRate = EffectManager::kRainEmission;
  ps->shape = engine::EmitterShape::Box;
  ps->shapeSize = {18.f, 2.f, 60.f};
  ps->direction = {0.f, 0.f, 1.f};  // its speed is set backward from the bike's speed
  ps->startSpeed = 0.f;
  ps->speedRandom = 0.1f;
  ps->gravity = {0.f, -30.f, 0.f};
  ps->drag = 2.f;  // falls at about 15 m/s
  // Starting with no downward speed, a drop falls about 7 m in 0.9 s, enough to get from the
  // emitter past the splash plane 5.98 m below it.
  ps->startLifetime = 0.9f;
  ps->lifetimeRandom = 0.2f;
  ps->startSize = ps->endSize = 0.03f;
  ps->startColor = {0.75f, 0.8f, 0.88f, 0.55f};
  ps->endColor = {0.75f, 0.8f, 0.88f, 0.35f};
  ps->stretch = 0.035f;
  ps->SetSeed(11);
  GameObject* splash = engine::CreateObject("Splash", o);
  splash->transform.localPosition = {0.f, -5.98f, -28.f};  // on the road, from the bike to 12 m beyond
  auto* sp = splash->AddComponent<ParticleSystem>();
  // At the full 1500 per second and 0.3 s of life about 450 splashes exist at once, so the pool of
  // 700 does not limit them.
  sp->SetMaxParticles(700);
  sp->emissionRate = 1500.f;
  sp->shape = engine::EmitterShape::Box;
  sp->shapeSize = {10.f, 0.f, 24.f};
  sp->direction = {0.f, 1.f, 0.f};
  sp->spread = 35.f;
  sp->startSpeed = 1.2f;
  sp->gravity = {0.f, -9.8f, 0.f};
  sp->startLifetime = 0.3f;
  sp->startSize = 0.06f;
  sp->endSize = 0.02f;
  sp->startColor = {0.85f, 0.9f, 1.f, 0.6f};
  sp->endColor = {0.85f, 0.9f, 1.f, 0.f};
  sp->SetSeed(12);
  o->SetActive(true);
  return o;
}

GameObject* BuildLensRain(GameObject* parent) {
  GameObject* o = engine::CreateObject("CameraRainLens", parent);
  o->SetActive(false);
  // The drops sit on a child, not on the root: SetUp looks for the lens particles on the first
  // child, as it does for the rain's splashes.
  GameObject* drops = engine::CreateObject("Drops", o);
  auto* ps = drops->AddComponent<ParticleSystem>();
  ps->space = engine::ParticleSpace::Local;  // they stay on the glass as the camera moves
  ps->SetMaxParticles(40);
  ps->emissionRate = EffectManager::kLensRainEmission;
  ps->shape = engine::EmitterShape::Box;
  ps->shapeSize = {0.46f, 0.26f, 0.f};
  ps->direction = {0.f, -1.f, 0.f};
  ps->startSpeed = 0.01f;
  // Over its 1.6 s a drop covers 0.016 m from its start speed and 0.026 m from gravity, about 4 cm
  // in all.
  ps->gravity = {0.f, -0.02f, 0.f};  // a slow slide down the lens
  ps->startLifetime = 1.6f;
  ps->startSize = 0.008f;
  ps->endSize = 0.01f;
  ps->sizeRandom = 0.4f;
  ps->startColor = {0.78f, 0.84f, 0.92f, 0.4f};
  ps->endColor = {0.78f, 0.84f, 0.92f, 0.f};
  ps->SetSeed(13);
  o->SetActive(true);
  return o;
}

GameObject* BuildSnow(GameObject* parent) {
  GameObject* o = engine::CreateObject("Snow", parent);
  o->SetActive(false);
  auto* ps = o->AddComponent<ParticleSystem>();
  ps->SetMaxParticles(1400);
  ps->emissionRate = EffectManager::kSnowEmission;
  ps->shape = engine::EmitterShape::Box;
  ps->shapeSize = {24.f, 12.f, 60.f};
  ps->direction = {0.f, -1.f, 0.f};
  ps->spread = 20.f;
  ps->startSpeed = 2.5f;
  ps->speedRandom = 0.3f;
  // By the same rule as the rain, the fall settles at 0.6 / 0.3 = 2 m/s, so a flake sinks about 13
  // m in its 6 s, roughly the height of the box.
  ps->gravity = {0.f, -0.6f, 0.f};
  ps->drag = 0.3f;
  ps->startLifetime = 6.f;
  ps->startSize = ps->endSize = 0.09f;
  ps->sizeRandom = 0.3f;
  ps->startColor = {1.f, 1.f, 1.f, 0.9f};
  ps->endColor = {1.f, 1.f, 1.f, 0.6f};
  ps->SetSeed(14);
  o->SetActive(true);
  return o;
}

// The headlight's pool of light on the road: a warm oval, brightest near its back, lying flat once
// turned by (−90, steer, 0).
engine::MeshPtr LightPatchMesh() {
  engine::MeshBuilder b;
  const int sides = 20;
  const vec4 core{0.55f, 0.5f, 0.38f, 1.f}, edge{0.22f, 0.2f, 0.15f, 1.f};
  const vec3 centre{0.f, 1.f, 0.f};  // toward the back of the oval: local +y points back after the turn
  for (int i = 0; i < sides; ++i) {
    const float a0 = 6.2831853f * static_cast<float>(i) / sides, a1 = 6.2831853f * static_cast<float>(i + 1) / sides;
    const vec3 p0{3.f * std::cos(a0), 5.5f * std::sin(a0), 0.f}, p1{3.f * std::cos(a1), 5.5f * std::sin(a1), 0.f};
    // The inner ring lies 45% of the way from the off-centre core to the rim. For the first
    // corner, p0 = (3, 0, 0) gives m0 = (0, 1, 0) + 0.45 × (3, −1, 0) = (1.35, 0.55, 0).
    const vec3 m0 = centre + (p0 - centre) * 0.45f, m1 = centre + (p1 - centre) * 0.45f;
    b.SetColor(core);
    b.Triangle(centre, m0, m1);
    // The blend is additive, so the darker edge colour reads as fainter light rather than as a
    // dark border.
    b.SetColor(edge);
    b.Quad(m0, p0, p1, m1, {0, 0, 1});
  }
  return b.Build("LightPatch");
}

GameObject* BuildLightCast(GameObject* parent) {
  GameObject* o = engine::CreateObject("LightCast", parent);
  static const engine::MaterialPtr glow = [] {
    auto m = std::make_shared<engine::Material>("LightCast", engine::ShaderKind::Unlit, engine::BlendMode::Additive);
    m->fog = false;
    m->doubleSided = true;
    return m;
  }();
  o->AddComponent<engine::MeshRenderer>(LightPatchMesh(), glow);
  return o;
}

GameObject* BuildSparks(GameObject* parent) {
  GameObject* o = engine::CreateObject("ScrapeSparks", parent);
  o->SetActive(false);
  auto* ps = o->AddComponent<ParticleSystem>();
  // Without this the sparks would spray as soon as the object wakes; Step starts them when a
  // scrape begins.
  ps->playOnAwake = false;
  ps->SetMaxParticles(120);
  // 160 per second over 0.35 s keeps about 56 sparks alive, well under the 120 allowed.
  ps->emissionRate = 160.f;
  ps->direction = {0.f, 0.f, 1.f};  // along the anchor's forward, which the anchor turns backward
  ps->spread = 18.f;
  ps->startSpeed = 7.f;
  ps->speedRandom = 0.4f;
  ps->gravity = {0.f, -9.8f, 0.f};
  ps->startLifetime = 0.35f;
  ps->lifetimeRandom = 0.3f;
  ps->startSize = 0.025f;
  ps->endSize = 0.01f;
  ps->startColor = {1.f, 0.78f, 0.35f, 1.f};
  ps->endColor = {1.f, 0.3f, 0.05f, 0.f};
  ps->stretch = 0.02f;
  ps->material = AdditiveSprite();
  ps->SetSeed(15);
  o->SetActive(true);
  return o;
}

GameObject* BuildSpeedStreaks(GameObject* parent) {
  GameObject* o = engine::CreateObject("SpeedStreaks", parent);
  o->SetActive(false);
  auto* ps = o->AddComponent<ParticleSystem>();
  ps->SetMaxParticles(200);
  // Starts silent, as the rate depends on speed and is written by Step.
  ps->emissionRate = 0.f;
  ps->shape = engine::EmitterShape::Box;
  ps->shapeSize = {18.f, 6.f, 30.f};
  ps->direction = {0.f, 0.f, -1.f};
  ps->startSpeed = 35.f;
  ps->startLifetime = 1.4f;
  ps->startSize = ps->endSize = 0.03f;
  ps->startColor = {1.f, 1.f, 1.f, 0.35f};
  ps->endColor = {1.f, 1.f, 1.f, 0.f};
  ps->stretch = 0.05f;
  ps->SetSeed(16);
  o->SetActive(true);
  return o;
}

}  // namespace

void EffectManager::RegisterEffectPrefabs() {
  auto add = [](const char* path, GameObject* (*build)(GameObject*)) {
    // A path that is already registered keeps its template, so repeated calls change nothing and a
    // template registered earlier wins.
    if (!engine::Resources::HasPrefab(path)) engine::Resources::RegisterPrefab(path, build);
  };
  add("_Effects/Rain", &BuildRain);
  add("_Effects/CameraRainLens", &BuildLensRain);
  add("_Effects/Snow", &BuildSnow);
  add("_Effects/LightCast", &BuildLightCast);
  add("_Effects/ScrapeSparks", &BuildSparks);
  add("_Effects/SpeedStreaks", &BuildSpeedStreaks);
}

// Falls in a straight line with speed: 1500 per second at rest, 500 at 100 km/h, none from 150 on.
float EffectManager::SplashEmission(float kmh) { return std::clamp(1500.f - 10.f * kmh, 0.f, 1500.f); }
// Stays at 0.3 s up to 20 km/h, is 0.2 s at 30 and bottoms out at 0.1 s from 40 on.
float EffectManager::SplashLifetime(float kmh) { return std::clamp(0.5f - 0.01f * kmh, 0.1f, 0.3f); }

void EffectManager::Awake() {
  // A scene has one: a second one (a bike built twice) stays idle.
  EffectManager* first = Instance();
  // A destroyed first instance does not count, so a newly built bike can take over from one that
  // is going away.
  duplicate_ = first && first != this && !first->Object().IsDestroyed();
  // The rain and snow are made here, around the bike: the weather leaves them to us.
  if (!duplicate_) {
    // Done already in Awake, so that a weather manager that spawns later finds the flag off; SetUp
    // deals with one that was quicker.
    if (WeatherManager* weather = WeatherManager::Instance()) weather->spawnPrecipitation = false;
  }
}

void EffectManager::Start() {
  if (!duplicate_) SetUp();
}

void EffectManager::SetUp() {
  // FixedUpdate does nothing until this is set, which keeps a duplicate from ever stepping.
  ready_ = true;
  RegisterEffectPrefabs();
  motor = engine::FindWithTag("Motor");
  // With no bike or no MotorMover this stays null, and both Step and Update return at once.
  motorMover = motor ? motor->GetComponent<MotorMover>() : nullptr;
  if (!motor) engine::Log::Warn("effects: no bike tagged \"Motor\" in the scene");

  // 1. Sparks under the bike's scrape point, turned to spray backward, waiting.
  if (!scrapeEffect) scrapeEffect = Spawn("_Effects/ScrapeSparks", vec3(0.f));
  scrapeParticles = ParticlesOf(scrapeEffect);
  scrapeAnchor_ = motor ? motor->FindDescendant("ScrapePos") : nullptr;
  if (scrapeEffect && scrapeAnchor_) {
    // Hung under the scrape point, the sparks travel and lean with the bike; Step only has to
    // mirror the anchor to change sides.
    scrapeEffect->SetParent(scrapeAnchor_, false);
    scrapeEffect->transform.localPosition = vec3(0.f);
    scrapeEffect->transform.SetLocalEulerAngles({0.f, 160.f, 180.f});
    scrapeEffect->transform.localScale = vec3(1.f);
  }
  if (scrapeParticles) scrapeParticles->Stop();

  // 2. Streaks only with quality to spare and a clear sky.
  const bool streaks = !LowQuality() && !GameStateManager::isRaining;
  if (streaks && !speedEffect) speedEffect = Spawn("_Effects/SpeedStreaks", vec3(0.f));
  if (speedEffect && !streaks) speedEffect->SetActive(false);
  // Left null when streaks are off, even if an effect object was supplied, so Step does not touch
  // it.
  speedParticles = streaks ? ParticlesOf(speedEffect) : nullptr;

  // 3. Night on the lowest quality: the light patch stands in for the headlight.
  isNight = GameStateManager::timeOfDay != TimeOfDay::Noon;
  if (isNight && LowQuality()) lightCast = Spawn(lightCastPrefab, vec3(0.f));

  // 4. Rain with its splashes and lens drops, or snow (in place of any the weather made already).
  if (WeatherManager* weather = WeatherManager::Instance()) {
    weather->spawnPrecipitation = false;
    // Precipitation that the weather already made is hidden; otherwise two sets would fall at
    // once.
    if (weather->precipitation) weather->precipitation->Object().SetActive(false);
  }
  const vec3 at = motor ? motor->transform.Position() : vec3(0.f);
  // Rain is tested first, so with both flags set there is no snow.
  if (GameStateManager::isRaining) {
    rain = Spawn(rainPrefab, at + rainShiftVec);
    rainParticles = ParticlesOf(rain);
    splashParticles = FirstChildParticles(rain);
    GameObject* camera = engine::FindWithTag("MainCamera");
    lensRain = Spawn(cameraRainLensPrefab, vec3(0.f));
    if (lensRain && camera) {
      // Parented to the camera, the drops stay at a fixed offset in front of the lens. Without a
      // camera they remain at the origin.
      lensRain->SetParent(camera, false);
      lensRain->transform.localPosition = lensRainOffset;
    }
    lensRainParticles = FirstChildParticles(lensRain);
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayRain();
  } else if (GameStateManager::isSnowing) {
    snow = Spawn(snowPrefab, at + snowShiftVec);
    snowParticles = ParticlesOf(snow);
  }

  // 5. The first thunder comes sooner than the rest (drawn only where it can thunder, so a dry run
  // leaves the shared random sequence as it was).
  if (rain) thunderInterval = static_cast<float>(engine::Random::Global().Range(4, 20));
  isMotorInTunnel = motorMover && motorMover->isInTunnel;
}

void EffectManager::FixedUpdate() {
  if (ready_) Step(engine::Time::DeltaTime());
}

void EffectManager::Step(float dt) {
  if (!motorMover) return;
  const MotorMover& bike = *motorMover;
  const vec3 pos = bike.GetPosition();
  const float kmh = bike.GetSpeedKmh();

  // 1. Streaks ahead of the bike, denser with speed.
  if (speedParticles) {
    speedEffect->transform.localPosition = pos + forwardVec * 50.f + upVec * 2.f;
    // The rate is cut to a whole number: 150 km/h gives 30 per second, and below 5 km/h there are
    // none. Outside a running game it is zero.
    speedParticles->emissionRate = Running() ? static_cast<float>(static_cast<int>(kmh * 0.2f)) : 0.f;
  }

  // 2. Sparks on whichever side scrapes.
  if (scrapeParticles) {
    const bool scraping = bike.isScrapingLeft || bike.isScrapingRight;
    if (scraping && scrapeAnchor_) {
      // Taking the absolute value first makes the mirroring repeatable: an anchor at x = −0.3 goes
      // to 0.3 for the right and back to −0.3 for the left. If both sides scrape, left wins.
      const float x = std::fabs(scrapeAnchor_->transform.localPosition.x);
      isParentOnRight = !bike.isScrapingLeft;
      scrapeAnchor_->transform.localPosition.x = isParentOnRight ? x : -x;
      scrapeEffect->transform.SetLocalEulerAngles({0.f, isParentOnRight ? 160.f : -160.f, 180.f});
    }
    // Play and Stop are called only when the state changes, so a long scrape is not restarted on
    // every step.
    if (scraping && !scraping_) scrapeParticles->Play();
    if (!scraping && scraping_) scrapeParticles->Stop();
    scraping_ = scraping;
  }

  // 3. Tunnels shelter the bike from the weather.
  if (bike.isInTunnel != isMotorInTunnel) TunnelChanged(bike.isInTunnel);

  // 4. Rain: it follows the bike, rushes at it faster with speed, and splashes less.
  if (rain) {
    rain->transform.localPosition = pos + rainShiftVec;
    // The emitter points forward, so a negative speed sends the drops back at the rider: −6.6 m/s
    // at 100 km/h.
    if (rainParticles) rainParticles->startSpeed = -0.066f * kmh;
    if (isMotorInTunnel) {
      if (splashParticles) {
        // Written on each step, because TunnelChanged leaves the splashes alone; after the tunnel
        // the speed formulas take over again by themselves.
        splashParticles->emissionRate = 0.f;
        splashParticles->startLifetime = 0.1f;
      }
    } else {
      if (splashParticles) {
        splashParticles->emissionRate = SplashEmission(kmh);
        splashParticles->startLifetime = SplashLifetime(kmh);
      }
      // The timer stands still inside a tunnel and goes on from the same value outside.
      thunderTimer += dt;
      if (thunderTimer > thunderInterval) {
        // The flash is shown in this same step, while the sequence waits and plays the clap later
        // on its own.
        StartSequence(Thunder());
        thunderTimer = 0;
        thunderInterval = static_cast<float>(engine::Random::Global().Range(10, 30));
        ++thunderFlashes;
        runlinks::AnimateThunder(InGameHUDManager::Instance());
      }
    }
  }

  // 5. Snow follows the bike.
  if (snow) snow->transform.localPosition = pos + snowShiftVec;
}

// Called by Step only when the bike crosses a tunnel mouth. It changes emission rates and the rain
// sound but leaves the effect objects active, so they keep following the bike and need no new
// setup on the way out.
void EffectManager::TunnelChanged(bool inTunnel) {
  isMotorInTunnel = inTunnel;
  AudioManager* audio = AudioManager::Instance();
  if (rain) {
    if (audio) inTunnel ? audio->StopRain() : audio->PlayRain();
    if (lensRainParticles) lensRainParticles->emissionRate = inTunnel ? 0.f : kLensRainEmission;
    if (rainParticles) rainParticles->emissionRate = inTunnel ? 0.f : kRainEmission;
  }
  if (snowParticles) snowParticles->emissionRate = inTunnel ? 0.f : kSnowEmission;
}

engine::Sequence EffectManager::Thunder() {
  // The clap follows the flash by the time the sound takes to arrive.
  co_await engine::WaitSeconds(engine::Random::Global().Range(0.8f, 2.2f));
  // Checked after the wait, not before: a bike that has entered a tunnel meanwhile, or a run that
  // has ended, hears no clap. The clap count can therefore stay below the flash count.
  if (isMotorInTunnel || Finished()) co_return;
  ++thunderClaps;
  runlinks::PlayThunder(AudioManager::Instance());
}

void EffectManager::Update() {
  if (!lightCast || !motorMover) return;
  const vec3 pos = motorMover->GetPosition();
  const float steer = motorMover->handleRotateAmount;
  // The oval is 5.5 m long to each side of its origin, so with straight bars it covers the road
  // from 0.5 to 11.5 m ahead. Ten degrees of steer move it 1 m sideways and turn it by the same
  // ten degrees.
  lightCast->transform.localPosition = {pos.x + steer * 0.1f, 0.3f, pos.z + 6.f};
  lightCast->transform.SetLocalEulerAngles({-90.f, steer, 0.f});
}

void EffectManager::WriteReport(nlohmann::json& report) const {
  // A duplicate would otherwise overwrite the working manager's entry with empty values.
  if (duplicate_) return;
  // Creates the entry if it is absent. The report must be a JSON object or null, as a string key
  // throws on other kinds.
  nlohmann::json& e = report["effects"];
  e["rain"] = rain != nullptr;
  e["snow"] = snow != nullptr;
  e["lightPatch"] = lightCast != nullptr;
  e["speedStreaks"] = speedParticles != nullptr;
  e["thunderFlashes"] = thunderFlashes;
  e["thunderClaps"] = thunderClaps;
}
