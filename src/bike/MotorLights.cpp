// The lighting that travels with the player's bike: the headlight's beams, the sun's colour for the
// time of day, the night and tunnel materials of the bike, the darkening in a tunnel's shade
// (ambient, sun, view distance, mirror, cockpit display) and the sun's lens flare far ahead.
#include <algorithm>
#include <cmath>

#include "bike/MotorMover.h"
#include "core/GameStateManager.h"
#include "core/Globals.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Time.h"
#include "world/TerrainManager.h"

namespace {

// Evening and Night both count as not noon, so dusk gets the same beam states and swapped
// materials as night.
bool IsNoon() { return GameStateManager::timeOfDay == TimeOfDay::Noon; }
float Clamp01(float v) { return std::clamp(v, 0.f, 1.f); }

// Sun grey level and intensity by time of day.
struct SunLook {
  float grey, intensity;
};
// A value outside the three cases falls through to the noon look.
SunLook SunFor(TimeOfDay t) {
  switch (t) {
    case TimeOfDay::Noon: return {1.f, 1.5f};
    case TimeOfDay::Evening: return {0.6f, 2.f};
    case TimeOfDay::Night: return {0.26f, 1.f};
  }
  return {1.f, 1.5f};
}

// The sun named by the render settings wins; otherwise the first directional light found is taken.
// The result can be null, so users of directionalLight test it.
engine::Light* FindSun() {
  if (engine::Light* sun = engine::RenderSettings::sun.Get()) return sun;
  for (engine::Light* l : engine::Light::All()) {
    if (l->type == engine::LightType::Directional) return l;
  }
  return nullptr;
}

engine::LensFlare* FindLensFlare() {
  const auto& flares = engine::LensFlare::All();
  return flares.empty() ? nullptr : flares.front();
}

// Swaps, on one part, every material whose name contains `match` for `replacement`, in place: a
// tunnel entry must not allocate a copy of the array mid-ride.
void Swap(engine::GameObject* part, const engine::MaterialPtr& match, const engine::MaterialPtr& replacement) {
  // An entry lacking its part or either material is skipped, so a partly filled list does no harm.
  if (!part || !match || !replacement) return;
  auto* renderer = part->GetComponent<engine::MeshRenderer>();
  if (!renderer) return;
  for (engine::MaterialPtr& m : renderer->materials) {
    if (m && m->NameContains(match->name)) m = replacement;
  }
}

}  // namespace

// ---------------------------------------------------------------- set-up

void MotorMover::SetUpLights() {
  lightsReady_ = true;
  // The flare belongs to open country: the city's towers always hide the sun.
  if (GameStateManager::location == Location::City) {
    if (engine::LensFlare* flare = FindLensFlare()) flare->Object().SetActive(false);
    lensFlareTrans = nullptr;
  } else if (GameStateManager::isLensFlareActive && !lensFlareTrans.Get()) {
    lensFlareTrans = FindLensFlare();
  }

  // These are only starting values with the light off; ApplySpotLightState overwrites angle, range
  // and intensity before it enables the light.
  if (hasSpotlight && spotLightScript) {
    spotLightScript->type = engine::LightType::Spot;
    spotLightScript->intensity = shortSpotLightIntensityInDark;
    spotLightScript->spotAngle = 65;
    spotLightScript->range = 60;
    spotLightScript->SetEnabled(false);
  }
  spotLightState = oldSpotLightState = SpotLightState::Closed;

  // Away from noon both lists go on here for the whole ride, which is why LightsStep swaps
  // materials at tunnel mouths only at noon.
  if (!IsNoon()) {
    ApplyMaterialChanges(materialsToBeChanged);
    ApplyMaterialChanges(materialsToBeChangedOnlyAtNight);
  }
  digitalIndicatorColor = IsNoon() ? cluster.digitalIndicatorColorDay : cluster.digitalIndicatorColorNight;

  if (!directionalLight.Get()) directionalLight = FindSun();
  const SunLook sun = SunFor(GameStateManager::timeOfDay);
  orjDirectionalColor = {sun.grey, sun.grey, sun.grey, 1.f};
  if (engine::Light* light = directionalLight.Get()) {
    light->color = orjDirectionalColor;
    light->intensity = sun.intensity;
  }
  // The unshaded ambient that the fades scale from. StartShadeFade samples it again on entry.
  orjAmbientColor = engine::RenderSettings::ambientLight;

  // The mirror shows the sky's haze: the weather's fog colour.
  hasMirror = false;
  mirrorMat = nullptr;
  // This search must follow the swaps above: it reads what the renderers hold now, so after a
  // night swap it finds the replacement and not the material that was taken off.
  for (const MaterialChange& change : materialsToBeChangedOnlyAtNight) {
    auto* renderer = change.objToBeChanged ? change.objToBeChanged->GetComponent<engine::MeshRenderer>() : nullptr;
    if (!renderer) continue;
    for (const engine::MaterialPtr& m : renderer->materials) {
      if (m && m->NameContains("_Mirror")) {
        mirrorMat = m;
        break;
      }
    }
    if (mirrorMat) break;
  }
  if (mirrorMat) {
    hasMirror = true;
    mirrorMat->SetColor("_Color", engine::RenderSettings::fogColor);
    // The mirror's values outside a tunnel, kept as the bright end of the shade fade.
    orjMirrorFresnelPower = mirrorMat->GetFloat("_FresnelPower");
    orjMirrorEmissionFactor = mirrorMat->GetFloat("_EmissionFactor");
  }

  if (!camera_.Get()) camera_ = engine::Camera::Main();
  if (!road_.Get()) road_ = TerrainManager::Instance();
  oldIsInTunnel = oldIsInTunnelShadow = false;
}

void MotorMover::ApplyMaterialChanges(const std::vector<MaterialChange>& changes) {
  for (const MaterialChange& c : changes) Swap(c.objToBeChanged, c.oldMaterial, c.newMaterial);
}

// Undoes the first list only, by searching for the new material's name and putting the old one
// back. The night-only list has no way back because noon never applies it.
void MotorMover::ChangeMaterialsToOriginal() {
  for (const MaterialChange& c : materialsToBeChanged) Swap(c.objToBeChanged, c.newMaterial, c.oldMaterial);
}

// ---------------------------------------------------------------- per physics step

SpotLightState MotorMover::ChooseSpotLightState() const {
  const bool noon = IsNoon();
  if (isHorning) {
    if (noon && isInTunnel) return SpotLightState::LongInTunnel;
    if (!noon || isInTunnel) return SpotLightState::LongInDark;
    return SpotLightState::LongInLight;
  }
  if (!noon) return SpotLightState::ShortInDark;
  if (isInTunnel) return SpotLightState::ShortInTunnel;
  return SpotLightState::Closed;
}

void MotorMover::ApplySpotLightState(SpotLightState state) {
  struct Beam {
    float angle, range, intensity;
  };
  Beam beam{0, 0, 0};
  switch (state) {
    case SpotLightState::Closed: break;
    case SpotLightState::LongInLight: beam = {80, 68, longSpotLightIntensityInLight}; break;
    case SpotLightState::ShortInDark: beam = {75, 60, shortSpotLightIntensityInDark}; break;
    case SpotLightState::LongInDark: beam = {80, 85, longSpotLightIntensityInDark}; break;
    case SpotLightState::ShortInTunnel: beam = {75, 60, shortSpotLightIntensityInTunnel}; break;
    case SpotLightState::LongInTunnel: beam = {80, 75, longSpotLightIntensityInTunnel}; break;
  }
  // Recorded before the null test, so a bike without a light does not come back here on each step
  // for the same state.
  spotLightState = oldSpotLightState = state;
  if (!spotLightScript) return;
  if (state == SpotLightState::Closed) {
    spotLightScript->SetEnabled(false);
    return;
  }
  spotLightScript->spotAngle = beam.angle;
  spotLightScript->range = beam.range;
  spotLightScript->intensity = beam.intensity;
  spotLightScript->SetEnabled(true);
}

void MotorMover::LightsStep() {
  if (!lightsReady_) SetUpLights();
  // The flags are refreshed before anything below compares them. Without a road they keep their
  // last values.
  if (const TerrainManager* road = road_.Get()) {
    isInTunnel = road->isMotorInTunnel;
    isInTunnelShadow = road->isMotorInTunnelShadow;
  }

  if (engine::LensFlare* flare = lensFlareTrans.Get()) {
    engine::Transform& f = flare->transform();
    // Only z follows the bike; the flare keeps its own sideways position and height.
    f.localPosition.z = transform().localPosition.z + kLensFlareLead;
  }

  if (isInTunnel != oldIsInTunnel) {
    oldIsInTunnel = isInTunnel;
    if (IsNoon()) {
      if (isInTunnel) {
        ApplyMaterialChanges(materialsToBeChanged);
      } else {
        ChangeMaterialsToOriginal();
      }
    }
  }

  // On Low quality the beam is left in whatever state was last applied, which after set-up is off.
  if (hasSpotlight && Globals::graphicsQuality != GraphicsQuality::Low) {
    const SpotLightState state = ChooseSpotLightState();
    if (state != oldSpotLightState) ApplySpotLightState(state);
  }

  if (isInTunnelShadow != oldIsInTunnelShadow) {
    oldIsInTunnelShadow = isInTunnelShadow;
    StartShadeFade(isInTunnelShadow);
  }
}

// ---------------------------------------------------------------- tunnel shade

float MotorMover::ShadeFadeStep(float v, float target, float speed, float dt) {
  // Moves v a share of the remaining way, and the share grows with speed, so a faster bike darkens
  // sooner and a standing one holds its shade. At speed 100 and dt 0.02 the share is 0.12, taking
  // v from 1 to 0.88 on the way to 0. The clamp keeps a long frame from overshooting the target.
  return v + (target - v) * Clamp01(speed * 0.06f * dt);
}

void MotorMover::StartShadeFade(bool entering) {
  // The lighting as it stands outside, for the fades to return to: the weather may have set the
  // scene again since the bike's first frame.
  if (entering && runningShadeFades == 0) {
    orjAmbientColor = engine::RenderSettings::ambientLight;
    if (const engine::Light* sun = directionalLight.Get()) orjDirectionalColor = sun->color;
  }
  StartSequence(ShadeFade(entering ? 0.f : 1.f));
}

// v runs from 1 outside to 0 in full shade. Ambient and sun stop at a fifth of their brightness
// while the other values go all the way: at v = 0.1 the light is scaled by 0.2, but the view
// distance sits a tenth of the way from its night to its day value. Alpha is left undimmed.
void MotorMover::ApplyShade(float v) {
  const float dim = std::max(v, 0.2f);
  const float k = Clamp01(v);
  const glm::vec4 ambient = orjAmbientColor * dim;
  engine::RenderSettings::ambientLight = {ambient.r, ambient.g, ambient.b, orjAmbientColor.a};
  if (engine::Light* sun = directionalLight.Get()) {
    const glm::vec4 c = orjDirectionalColor * dim;
    sun->color = {c.r, c.g, c.b, orjDirectionalColor.a};
  }
  if (engine::Camera* cam = camera_.Get()) {
    cam->farClip = nightCameraFarDistance + k * (orjCameraFarDistance - nightCameraFarDistance);
  }
  if (hasMirror && mirrorMat) {
    mirrorMat->SetFloat("_FresnelPower", nightMirrorFresnelPower + k * (orjMirrorFresnelPower - nightMirrorFresnelPower));
    mirrorMat->SetFloat("_EmissionFactor",
                        nightMirrorEmissionFactor + k * (orjMirrorEmissionFactor - nightMirrorEmissionFactor));
  }
  // Away from noon the display already has its night colour, so it has nothing to fade.
  if (IsNoon()) {
    digitalIndicatorColor = cluster.digitalIndicatorColorNight +
                            k * (cluster.digitalIndicatorColorDay - cluster.digitalIndicatorColorNight);
  }
}

engine::Sequence MotorMover::ShadeFade(float target) {
  ++runningShadeFades;
  // Starts from the opposite end: 1 when fading to dark, 0 when fading back to light.
  float v = 1.f - target;
  for (;;) {
    co_await engine::NextFrame();
    v = ShadeFadeStep(v, target, curSpeed, engine::Time::DeltaTime());
    // Each step covers a share of what remains, so v closes in without landing on the target;
    // within 0.01 counts as arrived. With a share of 0.1 per frame that takes 44 frames.
    if (std::fabs(target - v) <= 0.01f) break;
    ApplyShade(v);
  }
  // The end values exactly, whatever the last step left.
  const bool dark = target <= 0.f;
  engine::RenderSettings::ambientLight =
      dark ? glm::vec4(glm::vec3(orjAmbientColor) * 0.2f, orjAmbientColor.a) : orjAmbientColor;
  if (engine::Light* sun = directionalLight.Get()) {
    sun->color = dark ? glm::vec4(glm::vec3(orjDirectionalColor) * 0.2f, orjDirectionalColor.a) : orjDirectionalColor;
  }
  if (engine::Camera* cam = camera_.Get()) cam->farClip = dark ? nightCameraFarDistance : orjCameraFarDistance;
  if (hasMirror && mirrorMat) {
    mirrorMat->SetFloat("_FresnelPower", dark ? nightMirrorFresnelPower : orjMirrorFresnelPower);
    mirrorMat->SetFloat("_EmissionFactor", dark ? nightMirrorEmissionFactor : orjMirrorEmissionFactor);
  }
  if (IsNoon()) digitalIndicatorColor = dark ? cluster.digitalIndicatorColorNight : cluster.digitalIndicatorColorDay;
  // Lowered only after the end values are written, so the next entry samples the finished outside
  // light.
  --runningShadeFades;
}
