/*
 * Connects the road and traffic code to the bike, run driver, HUD and audio through calls that
 * tolerate an absent manager: a sound or score is dropped, and a query answers false or null.
 * Managers are looked up anew on each call, so nothing here outlives a scene. The installed hooks
 * pointer and the sun side are the shared state, and both persist until something sets them again.
 */
#include "world/WorldLinks.h"

#include "audio/AudioManager.h"
#include "bike/MotorMover.h"
#include "core/GameManager.h"
#include "hud/InGameHUDManager.h"
#include "platform/audio/Audio.h"
#include "platform/runtime/Runtime.h"
#include "world/MainTrafficManager.h"

namespace {

// The player's bike controller seen through WorldBike; lives on the bike's object.
class MotorMoverLink : public engine::Component, public WorldBike {
 public:
  explicit MotorMoverLink(MotorMover* mover) : mover_(mover) {}
  float GetPosX() const override { return mover_->GetPosX(); }
  float GetPosZ() const override { return mover_->GetPosZ(); }
  float GetSpeedKmh() const override { return mover_->GetSpeedKmh(); }
  float MaxSpeed() const override { return mover_->maxSpeed; }
  float HalfWidth() const override { return mover_->halfWidth; }
  bool IsHorning() const override { return mover_->isHorning; }
  bool IsCrashed() const override { return mover_->isCrashed; }
  bool IsOnOppositeLane() const override { return mover_->isOnOppositeLane; }
  int LaneId() const override { return mover_->laneId; }
  void SetInTunnel(bool inside) override { mover_->isInTunnel = inside; }

 private:
  MotorMover* mover_;  // on the same object, so it lives exactly as long as this link
};

constexpr float kTunnelReverbWet = 0.35f;

WorldHooks& DefaultHooks() {
  static WorldHooks hooks;
  return hooks;
}
WorldHooks* installed = nullptr;

}  // namespace

// The adapter is itself a WorldBike, so once one has been added, later calls find it in the first
// lookup and no second link is attached.
WorldBike* FindWorldBike() {
  engine::GameObject* bike = engine::FindWithTag("Motor");
  if (!bike) return nullptr;
  if (auto* view = bike->GetComponent<WorldBike>()) return view;
  if (auto* mover = bike->GetComponent<MotorMover>()) return bike->AddComponent<MotorMoverLink>(mover);
  return nullptr;
}

namespace {
// The result points into the catalogue's own container and is good only while that stays
// unchanged. With duplicate names the first entry wins.
const TrafficSegment* FindCatalogueSegment(const std::string& name) {
  const MainTrafficManager* catalogue = MainTrafficManager::Instance();
  if (!catalogue) return nullptr;
  for (const TrafficSegment& s : catalogue->trafficSegmentTypes) {
    if (s.segmentName == name) return &s;
  }
  return nullptr;
}
}  // namespace

void ShareTrafficSegmentsWithRunDriver() { GameManager::findTrafficSegment = &FindCatalogueSegment; }

// Points at the run driver's live field, so a later choice of layout shows through it; it must not
// be kept beyond the run driver's life.
const TrafficSegment* RunDriverTrafficSegment() {
  const GameManager* gm = GameManager::Instance();
  return gm ? &gm->activeTrafficSegment : nullptr;
}

void WorldHooks::CloseCall(bool isLeft) {
  if (GameManager* gm = GameManager::Instance()) gm->CloseCall(isLeft);
}

void WorldHooks::PlayTrafficPass() {
  if (AudioManager* audio = AudioManager::Instance()) audio->PlayTrafficPass();
}

bool WorldHooks::IsPanelGameOverActive() const {
  const InGameHUDManager* hud = InGameHUDManager::Instance();
  return hud && hud->isPanelGameOverActive;
}

bool WorldHooks::IsSunOnRight() const {
  return sunOnRight;
}

void WorldHooks::SetReverbZoneActive(bool active) {
  engine::audio::Mixer::Get().SetReverb(active ? kTunnelReverbWet : 0.f);
}

// The installed pointer is not owned: whoever installs hooks must keep them alive until
// Install(nullptr) or another set replaces them.
WorldHooks& WorldHooks::Current() { return installed ? *installed : DefaultHooks(); }
void WorldHooks::Install(WorldHooks* hooks) { installed = hooks; }
