/*
 * Assembles the player's bike from a BikeModel and registers a builder for each catalogue entry,
 * plus one for a chase bike defined here in code. BuildPlayerBike creates the object tree, links
 * the mover, camera rig and rider's head to each other, and activates the root last. The
 * registered builders all end in that function, so catalogue and chase bikes share one structure
 * and differ only in their model.
 */
#include "bike/BikePrefab.h"

#include "bike/CameraMover.h"
#include "bike/EffectManager.h"
#include "bike/MotorManager.h"
#include "bike/MotorMover.h"
#include "bike/RagdollCharactorCtrl.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/TriggerVolume.h"
#include "platform/runtime/Resources.h"

namespace {
constexpr const char* kChasePrefab = "0_Player_Moto";
constexpr float kHeadMass = 60;  // kg: with the crash push this throws the head 10 … 25 m/s

engine::GameObject* BuildHead() {
  // Created without a parent, so the head is an object of its own and does not follow the bike's
  // transform.
  engine::GameObject* head = engine::CreateObject("RiderHead");
  head->tag = "Head";
  head->transform.localPosition = {0.f, 5.f, -1000.f};
  engine::GameObject* center = engine::CreateObject("Center", head);
  auto* body = center->AddComponent<engine::RigidBody>();
  body->mass = kHeadMass;
  body->radius = 0.14f;
  body->drag = 0.1f;
  body->bounce = 0.25f;
  // The art hangs on Center, the object that carries the rigid body, so it moves with the body and
  // not with the outer RiderHead object.
  BuildHeadArt(*center);
  auto* rag = head->AddComponent<RagdollCharactorCtrl>();
  rag->trsCenter = center;
  rag->rigCenter = body;
  return head;
}
}  // namespace

// Fields not set here keep the BikeModel defaults. The eight ratios give six driving gears,
// indices 2 to 7, since the first two entries are not driving gears. The reference stays valid for
// the rest of the program.
const BikeModel& ChaseBikeModel() {
  static const BikeModel model = [] {
    BikeModel m;
    m.prefabName = kChasePrefab;
    m.family = BikeFamily::Naked;
    m.maxEngineRPM = 11500;
    m.gearRatio = {0, 0, 9.2f, 7.4f, 6.0f, 4.9f, 4.0f, 3.3f};
    m.cluster.style = ClusterStyle::AnalogRpm;
    m.cluster.maxAnalogRpmIndicatorValue = 13000;
    m.paint = {0.12f, 0.14f, 0.18f};
    return m;
  }();
  return model;
}

engine::GameObject* BuildPlayerBike(const BikeModel& model, engine::GameObject* parent) {
  engine::GameObject* root = engine::CreateObject("PlayerMoto", parent);
  root->tag = "Motor";
  // Configured while inactive, so every component wakes with its values in place.
  root->SetActive(false);

  engine::GameObject* modelRoot = engine::CreateObject("Model", root);
  engine::GameObject* handlebar = engine::CreateObject("Handlebar", modelRoot);
  handlebar->transform.localPosition = {0.f, 0.98f, 0.42f};
  // The anchor hangs on the root, not on Model, so rotating Model alone does not move the camera
  // anchor, while the handlebar does go with it.
  engine::GameObject* anchor = engine::CreateObject("HeadAnchor", root);
  anchor->transform.localPosition = model.headAnchor;
  anchor->transform.SetLocalEulerAngles({model.headPitch, 0.f, 0.f});

  auto* mover = root->AddComponent<MotorMover>();
  mover->ApplyModel(model);
  mover->modelRoot = modelRoot;
  mover->handleWheelTrans = handlebar;

  auto* rig = root->AddComponent<CameraMover>();
  rig->parentTrans = anchor;
  rig->motorMover = mover;

  // The contact volume spans the bike from just behind the rider to its front.
  const float back = 0.8f;
  // With the default sizes the box is 0.9 wide, 1.3 high and 1.9 long. Its centre at z = 0.15
  // makes it run from -0.8 to 1.1, and the 0.65 height offset puts its underside at the root's own
  // level.
  root->AddComponent<engine::TriggerVolume>()->SetBox(
      {model.halfWidth * 2.f, 1.3f, model.frontLength + back}, {0.f, 0.65f, (model.frontLength - back) * 0.5f});

  // Where the sparks fly from when the bike scrapes an edge (the effects mirror it to the left).
  engine::GameObject* scrape = engine::CreateObject("ScrapePos", root);
  scrape->transform.localPosition = {model.halfWidth, 0.12f, 0.25f};
  root->AddComponent<EffectManager>();

  BuildBikeArt(model, *modelRoot, *handlebar);

  // The head must exist before the root is activated, because the camera rig needs both of its
  // references by the time it wakes.
  engine::GameObject* head = BuildHead();
  rig->headObj = head;
  rig->headRag = head->GetComponent<RagdollCharactorCtrl>();

  // Keep this after all the wiring above; anything assigned later would be missing when the
  // components wake.
  root->SetActive(true);
  return root;
}

void RegisterBikePrefabs() {
  RegisterGloveMaterials();
  EffectManager::RegisterEffectPrefabs();
  for (const MotorProperties& entry : MotorManager::Entries()) {
    const std::string name = entry.prefabName;
    // The name is captured by value because the builder outlives this loop pass. The model is
    // looked up when the builder runs, not at registration.
    engine::Resources::RegisterPrefab("_Bikes/Ingame/" + name, [name](engine::GameObject* parent) {
      return BuildPlayerBike(MotorManager::ModelFor(name), parent);
    });
  }
  // The chase bike gets its own builder because its model comes from ChaseBikeModel and not from a
  // MotorManager lookup.
  engine::Resources::RegisterPrefab(std::string("_Bikes/Ingame/") + kChasePrefab, [](engine::GameObject* parent) {
    return BuildPlayerBike(ChaseBikeModel(), parent);
  });
}
