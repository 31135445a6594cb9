/*
 * Plays a two-shot cut-scene as nested coroutines, then a talk driven by button presses, and
 * builds from code the whole scene they act on. BuildIntroScene creates the manager and fills its
 * pointers and path points. Start launches PlayCutScene, which awaits Ride, Walk and FadeMask in
 * turn and makes the first OnNextClicked call itself. From there the button, or the timer in
 * Update, advances index until CloseAndLeave loads the next scene. Actor, camera and mask pointers
 * are tested before use, so a missing one drops out of the picture while the timing stays the
 * same.
 */
#include "core/IntroManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "core/FlowScenes.h"
#include "platform/app/App.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/runtime/Animator.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Theme.h"
#include "platform/ui/UiTween.h"

namespace ui = engine::ui;
using ui::theme::Rgb;

void IntroManager::Start() { StartSequence(PlayCutScene()); }

void IntroManager::OnDestroy() {
  // The intro's evening light and fog are its own; the next scene starts from the defaults.
  engine::RenderSettings::Reset();
}

void IntroManager::Update() {
  // The button is inactive during the cut-scene, so that time is not counted towards the automatic
  // press.
  if (autoNextSeconds <= 0 || isFinishing || !btnNext || !btnNext->Object().ActiveSelf()) return;
  sinceLastCaption_ += engine::Time::UnscaledDeltaTime();
  if (sinceLastCaption_ >= autoNextSeconds) OnNextClicked();
}

// The camera object has no parent, so its local position is also its world position. Pitch comes
// from cameraPitch on each call and roll stays 0.
void IntroManager::PlaceCamera(const glm::vec3& position, float yawDegrees) {
  if (!introCamera) return;
  introCamera->transform.localPosition = position;
  introCamera->transform.SetLocalEulerAngles({cameraPitch, yawDegrees, 0});
}

// The tween runs by itself while this sequence waits for the same length of time. The last
// assignment then sets the exact value, so a caller that awaits this can rely on the mask being
// fully dark or fully open.
engine::Sequence IntroManager::FadeMask(float to, float seconds) {
  if (imgMask) ui::tween::Alpha(imgMask, to, seconds, ui::ease::kLinear);
  co_await engine::WaitSeconds(seconds);
  if (imgMask) imgMask->alpha = to;
}

// Moves bike and camera by one shared fraction f. At t = 1.5, f is 0.5: the bike is at z = -2 +
// 18.8 * 0.5 = 7.4 and the camera has gone 2 of its 4 units.
engine::Sequence IntroManager::Ride() {
  for (float t = 0;;) {
    const float f = std::min(t / kRideTime, 1.f);
    if (bike) bike->transform.localPosition = bikeStart + (bikeEnd - bikeStart) * f;
    PlaceCamera(cameraPoint + glm::vec3(0, 0, kCameraTravel * f), kFirstShotYaw);
    // The end test comes after the placing, and f is capped at 1, so the last step lands exactly
    // on the end points even when a long frame overshoots kRideTime.
    if (f >= 1.f) break;
    co_await engine::NextFrame();
    t += engine::Time::DeltaTime();
  }
}

// Same loop as Ride, but the camera stays in one spot and only turns: halfway through, its yaw is
// -120 + 50 * 0.5 = -95 degrees.
engine::Sequence IntroManager::Walk() {
  for (float t = 0;;) {
    const float f = std::min(t / kWalkTime, 1.f);
    if (girl) {
      // A small bob of the steps; she stands still at the end.
      const float bob = f < 1.f ? 0.04f * std::fabs(std::sin(t * 7.f)) : 0.f;
      girl->transform.localPosition = girlStart + (girlEnd - girlStart) * f + glm::vec3(0, bob, 0);
    }
    PlaceCamera(cameraPoint2, kSecondShotYawFrom + (kSecondShotYawTo - kSecondShotYawFrom) * f);
    if (f >= 1.f) break;
    co_await engine::NextFrame();
    t += engine::Time::DeltaTime();
  }
}

// Each co_await runs one stage to its end before the next begins. Changes of cast and camera are
// made while the mask is dark, so the jumps between shots are not seen.
engine::Sequence IntroManager::PlayCutScene() {
  // First shot: the rider arrives.
  if (btnNext) btnNext->Object().SetActive(false);
  for (ui::Widget* caption : txtMove) {
    if (caption) caption->Object().SetActive(false);
  }
  if (imgMask) imgMask->alpha = 1;
  if (girl) girl->SetActive(false);
  if (boy && bike) {
    // As a child of the bike he is carried along by Ride, which moves only the bike. The position
    // and rotation below are therefore relative to the bike.
    boy->SetParent(bike, false);
    boy->transform.localPosition = {0, 0.1f, -0.22f};  // astride the seat
    boy->transform.localRotation = glm::quat(1, 0, 0, 0);
  }
  if (boyAnimator) boyAnimator->Play("Idle");
  if (bike) bike->transform.localPosition = bikeStart;
  PlaceCamera(cameraPoint, kFirstShotYaw);
  // Not awaited, unlike FadeMask: the picture opens while the bike is already moving.
  if (imgMask) ui::tween::Alpha(imgMask, 0.f, kMaskOpenTime, ui::ease::kLinear);
  co_await Ride();

  // Second shot: he is off the bike, she walks over from the café.
  co_await FadeMask(1.f, kMaskCutTime);
  if (boy) {
    // He must leave the bike before boyStandPoint is written, because that is a scene position and
    // would otherwise be taken as an offset from the bike.
    boy->SetParent(nullptr, false);
    boy->transform.localPosition = boyStandPoint;
    const glm::vec3 toGirl = girlEnd - boyStandPoint;
    // atan2(x, z) gives the yaw of a figure that faces +Z at 0. Here toGirl is (1.15, 0.12, 1.5),
    // so he turns about 37 degrees towards +X; the height difference is ignored.
    boy->transform.SetLocalEulerAngles({0, glm::degrees(std::atan2(toGirl.x, toGirl.z)), 0});
  }
  if (girl) {
    girl->SetActive(true);
    girl->transform.localPosition = girlStart;
    // She faces along her path while walking: (-0.35, 0, 3.9) gives a yaw of about -5 degrees.
    const glm::vec3 way = girlEnd - girlStart;
    girl->transform.SetLocalEulerAngles({0, glm::degrees(std::atan2(way.x, way.z)), 0});
  }
  if (girlAnimator) girlAnimator->Play("Idle");
  PlaceCamera(cameraPoint2, kSecondShotYawFrom);
  if (imgMask) ui::tween::Alpha(imgMask, 0.f, kMaskCutTime, ui::ease::kLinear);
  co_await Walk();
  if (girl) {
    // Having arrived, she turns from her walking direction to face him, at about -142 degrees.
    const glm::vec3 toBoy = boyStandPoint - girlEnd;
    girl->transform.SetLocalEulerAngles({0, glm::degrees(std::atan2(toBoy.x, toBoy.z)), 0});
  }

  // The talk.
  co_await FadeMask(1.f, kMaskCutTime);
  // Nothing is moved between the two fades, so the talk is seen from the view in which Walk ended.
  co_await FadeMask(0.f, kMaskCutTime);
  if (btnNext) btnNext->Object().SetActive(true);
  // With index still 0 this shows the first caption, and it zeroes the timer for the automatic
  // press.
  OnNextClicked();
}

// Leaves just the caption numbered `which` active; the loop switches the others off.
void IntroManager::ShowCaption(int which) {
  for (int i = 0; i < kCaptionCount; ++i) {
    ui::Widget* caption = txtMove[static_cast<size_t>(i)];
    if (!caption) continue;
    caption->Object().SetActive(i == which);
    if (i == which) {
      // Slides up into place from a little below.
      const float y = caption->Position().y;
      caption->SetPosition({caption->Position().x, y - 40.f});
      caption->alpha = 0;
      ui::tween::MoveY(caption, y, 0.3f, ui::ease::kOut);
      ui::tween::Alpha(caption, 1.f, 0.3f, ui::ease::kOut);
    }
  }
}

// Shared by the button, the timer in Update and the end of the cut-scene. Calls with index 0 to 3
// show a caption; the next one, with index 4, closes the intro.
void IntroManager::OnNextClicked() {
  // Further presses during the closing fade must not start a second CloseAndLeave.
  if (isFinishing) return;
  sinceLastCaption_ = 0;
  if (index < kCaptionCount) {
    ShowCaption(index);
    // Even captions are his and odd ones hers, so a change in the order of kCaptions has to keep
    // this alternation.
    const bool boyTalks = index % 2 == 0;
    if (boyAnimator) boyAnimator->Play(boyTalks ? "Talk" : "Idle");
    if (girlAnimator) girlAnimator->Play(boyTalks ? "Idle" : "Talk");
    ++index;
    return;
  }
  isFinishing = true;
  for (ui::Widget* caption : txtMove) {
    if (caption) caption->Object().SetActive(false);
  }
  if (btnNext) btnNext->Object().SetActive(false);
  StartSequence(CloseAndLeave());
}

// The load waits until the mask is fully dark, so the change of scene is not seen.
engine::Sequence IntroManager::CloseAndLeave() {
  co_await FadeMask(1.f, kMaskOpenTime);
  if (engine::Runtime* rt = engine::Runtime::Current()) rt->LoadScene("mainScene");
}

// ---------------------------------------------------------------- scene

namespace {

struct Speech {
  const char* speaker;
  const char* text;
};

// Boy, girl, boy, girl: the order the talking animations follow.
constexpr Speech kCaptions[IntroManager::kCaptionCount] = {
    {"JONAS", "Sorry I'm late. The traffic out of town was solid, all four lanes of it."},
    {"MIRA", "Solid? You ride a motorbike. You went straight through the middle, didn't you."},
    {"JONAS", "That's the plan from now on: the highway, the desert, the city, and the pass in winter."},
    {"MIRA", "Then go and ride them all. Just keep one eye on the mirrors, and come back in one piece."},
};

// A function-local static: made on the first call and then shared by every object that uses it, so
// changing it changes them all. It is white, so the differences in colour between parts come from
// MeshBuilder::SetColor.
engine::MaterialPtr PropsMaterial() {
  static engine::MaterialPtr material = [] {
    auto m = std::make_shared<engine::Material>("IntroProps", engine::ShaderKind::Lit);
    m->SetColor(glm::vec4(1));
    return m;
  }();
  return material;
}

// Unlit, so lamps, windows and the bulb keep their full colour whatever the sun and the ambient
// light are.
engine::MaterialPtr GlowMaterial() {
  static engine::MaterialPtr material = [] {
    auto m = std::make_shared<engine::Material>("IntroGlow", engine::ShaderKind::Unlit);
    m->SetColor(glm::vec4(1));
    return m;
  }();
  return material;
}

// One object carries one mesh with one material, which is why glowing parts are built as objects
// of their own. Just the bike and the figures' bodies ask for a blob shadow.
engine::GameObject* MeshObject(const char* name, engine::GameObject* parent, const engine::MeshBuilder& b,
                               const engine::MaterialPtr& material, bool shadow = false) {
  engine::GameObject* obj = engine::CreateObject(name, parent);
  auto* r = obj->AddComponent<engine::MeshRenderer>(b.Build(name), material);
  r->castsBlobShadow = shadow;
  return obj;
}

// The rotation applies first and lays the cylinder's Y axis across the bike. The hub height of
// 0.33 equals the tyre radius, so the wheel touches the ground at y = 0.
glm::mat4 WheelAt(float z) {
  glm::mat4 m = glm::translate(glm::mat4(1), {-0.07f, 0.33f, z});
  return glm::rotate(m, glm::radians(90.f), glm::vec3(0, 0, 1));
}

// Front is +Z. Colour and transform stay set in the builder from one shape to the next, so the
// transform is reset before the upright boxes.
engine::GameObject* BuildBike() {
  engine::MeshBuilder b;
  b.SetColor(Rgb(0x1D1F24));
  for (float z : {-0.72f, 0.72f}) {
    b.SetTransform(WheelAt(z));
    b.Cylinder({0, 0, 0}, 0.33f, 0.14f, 14);
  }
  b.ResetTransform();
  b.SetColor(Rgb(0xC7CCD4));  // rims
  for (float z : {-0.72f, 0.72f}) {
    // The extra shift is made in the wheel's own turned axes, so it goes sideways. The rim is 0.16
    // wide against the tyre's 0.14, which keeps it from being buried inside.
    b.SetTransform(glm::translate(WheelAt(z), {0, -0.01f, 0}));
    b.Cylinder({0, 0, 0}, 0.2f, 0.16f, 10);
  }
  b.ResetTransform();
  b.SetColor(Rgb(0xE5484D));  // tank, tail and fairing
  b.Box({0, 0.78f, 0.2f}, {0.34f, 0.26f, 0.6f});
  b.Box({0, 0.8f, -0.55f}, {0.24f, 0.14f, 0.5f});
  b.Box({0, 0.82f, 0.6f}, {0.36f, 0.34f, 0.22f});
  b.SetColor(Rgb(0x2B2E35));  // engine block, seat and forks
  b.Box({0, 0.5f, 0.0f}, {0.3f, 0.32f, 0.55f});
  b.Box({0, 0.93f, -0.22f}, {0.3f, 0.07f, 0.5f});
  b.Box({0, 0.62f, 0.68f}, {0.08f, 0.6f, 0.08f});
  b.SetColor(Rgb(0x9AA3AF));  // handlebar and exhaust
  b.Box({0, 1.02f, 0.56f}, {0.66f, 0.04f, 0.04f});
  // 80 degrees about X tips the upright cylinder forward until it is 10 degrees short of level.
  b.SetTransform(
      glm::rotate(glm::translate(glm::mat4(1), {0.2f, 0.36f, -0.35f}), glm::radians(80.f), glm::vec3(1, 0, 0)));
  b.Cylinder({0, 0, 0}, 0.06f, 0.6f, 8);
  b.ResetTransform();
  engine::GameObject* bike = MeshObject("IntroBike", nullptr, b, PropsMaterial(), true);

  engine::MeshBuilder lamp;
  lamp.SetColor(Rgb(0xFFF4D6));
  lamp.Box({0, 0.86f, 0.72f}, {0.16f, 0.1f, 0.03f});
  lamp.SetColor(Rgb(0xFF3B30));
  lamp.Box({0, 0.84f, -0.81f}, {0.12f, 0.05f, 0.03f});
  // A child of the bike, so the lamps travel with it.
  MeshObject("Lamps", bike, lamp, GlowMaterial());
  return bike;
}

// A standing figure, 1.75 m, facing +Z, with a head and a right arm that the animator moves.
engine::GameObject* BuildFigure(const char* name, const glm::vec4& top, const glm::vec4& legs, const glm::vec4& hair,
                                bool longHair, engine::Animator*& animatorOut) {
  const glm::vec4 skin = Rgb(0xE0B08A);
  engine::MeshBuilder b;
  b.SetColor(legs);
  b.Box({-0.1f, 0.42f, 0}, {0.14f, 0.84f, 0.16f});
  b.Box({0.1f, 0.42f, 0}, {0.14f, 0.84f, 0.16f});
  b.SetColor(top);
  b.Box({0, 1.12f, 0}, {0.42f, 0.58f, 0.24f});
  b.Box({-0.27f, 1.1f, 0}, {0.11f, 0.56f, 0.12f});  // left arm, hanging
  engine::GameObject* figure = MeshObject(name, nullptr, b, PropsMaterial(), true);

  engine::MeshBuilder head;
  head.SetColor(skin);
  head.Sphere({0, 0.13f, 0}, 0.13f, 10, 8);
  head.SetColor(hair);
  // Slightly larger than the skull, and set higher and further back, so it covers the crown and
  // leaves the face free. Its top is at 1.43 + 0.18 + 0.135, about 1.75.
  head.Sphere({0, 0.18f, -0.02f}, 0.135f, 10, 6);
  if (longHair) head.Box({0, 0.02f, -0.09f}, {0.26f, 0.3f, 0.06f});
  engine::GameObject* headObj = MeshObject("Head", figure, head, PropsMaterial());
  // The head mesh is built upward from its own origin, which sits at the neck, so the clips'
  // rotations nod it there.
  headObj->transform.localPosition = {0, 1.43f, 0};

  engine::MeshBuilder arm;
  arm.SetColor(top);
  arm.Box({0, -0.2f, 0}, {0.11f, 0.42f, 0.12f});
  arm.SetColor(skin);
  arm.Box({0, -0.47f, 0}, {0.09f, 0.12f, 0.1f});
  engine::GameObject* armObj = MeshObject("ArmR", figure, arm, PropsMaterial());
  // The arm hangs below its origin, so turning this object swings it from the shoulder.
  armObj->transform.localPosition = {0.27f, 1.36f, 0};

  auto* animator = figure->AddComponent<engine::Animator>();
  engine::Animator::State idle;
  idle.length = 3.f;
  idle.loop = true;
  idle.clip = [headObj, armObj](float t) {
    // One unit of t is a full sine cycle, so the poses at t = 0 and t = 1 match.
    const float s = std::sin(t * 6.2831853f);
    headObj->transform.SetLocalEulerAngles({2.f * s, 4.f * s, 0});
    // Constant, yet written each time: Talk raises this same arm, and it would stay raised after a
    // switch to Idle.
    armObj->transform.SetLocalEulerAngles({0, 0, 4.f});
  };
  animator->AddState("Idle", std::move(idle));
  engine::Animator::State talk;
  talk.length = 1.2f;
  talk.loop = true;
  talk.clip = [headObj, armObj](float t) {
    const float s = std::sin(t * 6.2831853f);
    // The pitch runs from -2 to 4 degrees and peaks twice per cycle, while the head turns 8
    // degrees to each side once.
    headObj->transform.SetLocalEulerAngles({6.f * std::fabs(s) - 2.f, 8.f * s, 0});
    armObj->transform.SetLocalEulerAngles({-50.f - 15.f * s, 0, 10.f});
  };
  animator->AddState("Talk", std::move(talk));
  animator->Play("Idle");
  // Written through a reference, which lets BuildCast fill the manager's animator field in the
  // same call.
  animatorOut = animator;
  return figure;
}

// The flat layers are stacked by small steps so that they do not share a surface: field top at
// -0.01, road at 0.005, paint at 0.015, pavement at 0.12.
void BuildSet() {
  engine::MeshBuilder b;
  b.SetColor(Rgb(0x5E7A3C));  // fields
  b.Box({0, -0.06f, 30}, {260, 0.1f, 260});
  b.SetColor(Rgb(0x3B3E44));  // road, x −7 … 0
  b.Box({-3.5f, -0.005f, 30}, {7, 0.02f, 260});
  b.SetColor(Rgb(0xEDEDE6));  // lane dashes and the edge line
  for (float z = -60; z < 160; z += 6) b.Box({-3.5f, 0.01f, z}, {0.14f, 0.01f, 2.5f});
  b.Box({-0.25f, 0.01f, 30}, {0.12f, 0.01f, 260});
  b.SetColor(Rgb(0xB9B4AA));  // pavement in front of the café
  b.Box({1.6f, 0.06f, 30}, {3.2f, 0.12f, 260});

  // The café: walls, roof, a door and warm windows.
  b.SetColor(Rgb(0xD9C7A7));
  b.Box({6.5f, 2.f, 10}, {6.2f, 4.f, 12});
  b.SetColor(Rgb(0x7A3B2E));
  b.Box({6.5f, 4.15f, 10}, {6.8f, 0.3f, 12.6f});
  b.SetColor(Rgb(0x5A3A22));
  // The café's front wall is at x = 3.4. Door and windows begin at 3.35, so they stand out from
  // it.
  b.Box({3.38f, 1.1f, 13.f}, {0.06f, 2.1f, 1.1f});
  b.SetColor(Rgb(0x2E7D6B));  // awning
  b.Box({2.9f, 2.6f, 8.5f}, {1.2f, 0.08f, 5.f});
  MeshObject("Set", nullptr, b, PropsMaterial());

  engine::MeshBuilder windows;
  windows.SetColor(Rgb(0xFFD27A));
  for (float z : {7.f, 10.2f}) windows.Box({3.37f, 1.5f, z}, {0.04f, 1.2f, 1.8f});
  windows.Box({3.37f, 3.1f, 9.f}, {0.04f, 0.7f, 1.4f});
  MeshObject("Windows", nullptr, windows, GlowMaterial());

  // Trees along the far side and a few far hills.
  engine::MeshBuilder trees;
  for (int i = 0; i < 18; ++i) {
    const float z = -30.f + static_cast<float>(i) * 9.f;
    // Scatter by arithmetic, the same on each run: x goes -10, -13, -12, -11 and repeats.
    const float x = -10.f - static_cast<float>((i * 7) % 4);
    trees.SetColor(Rgb(0x5B4330));
    trees.Cylinder({x, 0, z}, 0.18f, 1.4f, 6);
    trees.SetColor(i % 3 == 0 ? Rgb(0x3F6B2F) : Rgb(0x4E7E36));
    // The crown starts at 1.1, below the trunk's top at 1.4, so no gap shows.
    trees.Cone({x, 1.1f, z}, 1.3f, 3.4f + static_cast<float>(i % 3) * 0.6f, 7);
  }
  trees.SetColor(Rgb(0x6E7F5A));
  for (int i = 0; i < 6; ++i) {
    // Spheres sunk 8 below the ground, of which just the caps show: radii 22, 28 and 34 give hills
    // 14, 20 and 26 high.
    trees.Sphere({-60.f + static_cast<float>(i) * 9.f, -8.f, 120.f + static_cast<float>(i % 2) * 20.f},
                 22.f + static_cast<float>(i % 3) * 6.f, 10, 6);
  }
  MeshObject("Trees", nullptr, trees, PropsMaterial());

  // A street lamp by the café.
  engine::MeshBuilder lamp;
  lamp.SetColor(Rgb(0x4A4F57));
  lamp.Cylinder({0.4f, 0, 21.f}, 0.06f, 4.2f, 6);
  lamp.Box({0.05f, 4.2f, 21.f}, {0.8f, 0.08f, 0.12f});
  MeshObject("LampPost", nullptr, lamp, PropsMaterial());
  engine::MeshBuilder bulb;
  bulb.SetColor(Rgb(0xFFE7A8));
  bulb.Box({-0.3f, 4.12f, 21.f}, {0.3f, 0.06f, 0.16f});
  // Only a glowing shape; no Light is attached, so it does not brighten its surroundings.
  MeshObject("LampBulb", nullptr, bulb, GlowMaterial());
}

void BuildCast(IntroManager& m) {
  m.bike = BuildBike();
  m.boy = BuildFigure("Boy", Rgb(0x2F5D9E), Rgb(0x2A2C33), Rgb(0x3A2618), false, m.boyAnimator);
  m.girl = BuildFigure("Girl", Rgb(0xC8553D), Rgb(0x3C4A66), Rgb(0x6B3E1F), true, m.girlAnimator);
  // The road runs along +Z; he rides in the right-hand lane and stops at the kerb by the café.
  m.bikeStart = {-1.6f, 0, -2.f};
  m.bikeEnd = {-1.9f, 0, 16.8f};
  m.boyStandPoint = {-1.0f, 0, 16.4f};
  // The height of 0.12 is the top of the pavement; at 0 her feet would sink into it.
  m.girlStart = {0.5f, 0.12f, 14.f};  // on the pavement, out of the café's door
  m.girlEnd = {0.15f, 0.12f, 17.9f};  // beside him as the camera sees them, not in front
  m.cameraPoint = {2.5f, 1.4f, -6.f};
  m.cameraPoint2 = {3.f, 1.6f, 15.5f};  // on the pavement by the café's wall
}

void BuildScreen(IntroManager& m) {
  ui::Canvas* canvas = flowui::MakeCanvas("IntroCanvas", glm::vec4(0));
  engine::GameObject* root = &canvas->Object();
  for (int i = 0; i < IntroManager::kCaptionCount; ++i) {
    const Speech& s = kCaptions[i];
    auto* card =
        engine::CreateObject("TxtMove" + std::to_string(i), root)->AddComponent<ui::Sprite>("panel", ui::theme::kPanel);
    card->SetAnchor(ui::Anchor::Bottom);
    card->size = {820, 150};
    // This is the resting place that ShowCaption reads and slides back to.
    card->SetPosition({0, 40});
    card->shadow = 14;
    const bool boyTalks = i % 2 == 0;
    ui::Label* who = flowui::MakeLabel(&card->Object(), "Speaker", s.speaker, {-300, 46}, {180, 36},
                                       ui::theme::kBodySize, ui::FontStyle::Display, ui::HAlign::Left);
    who->color = boyTalks ? ui::theme::kSecondary : ui::theme::kAccent;
    who->italic = true;
    ui::Label* line = flowui::MakeLabel(&card->Object(), "Line", s.text, {0, -14}, {760, 80}, ui::theme::kBodySize);
    line->wrap = true;
    line->align = ui::HAlign::Left;
    m.txtMove[static_cast<size_t>(i)] = card;
  }
  m.btnNext =
      flowui::MakeButton(root, "BtnNext", "Next", {0, 0}, {200, ui::theme::kButtonHeight}, ui::theme::kAccent, "Next");
  m.btnNext->SetAnchor(ui::Anchor::BottomRight);
  m.btnNext->SetPosition({-36, 210});
  IntroManager* manager = &m;
  // The handler keeps a raw pointer, so the manager must live as long as the button; both belong
  // to this scene.
  m.btnNext->onClick.Add([manager] { manager->OnNextClicked(); });

  // The mask covers everything, caption and button included, and lets no touch through while it is dark.
  m.imgMask = flowui::MakeSprite(root, "ImgMask", "white", glm::vec4(0, 0, 0, 1), {0, 0}, {0, 0});
  m.imgMask->SetStretch();
  // The mask also has to cover the screen edges outside the safe area, or they would stay visible
  // during a fade.
  m.imgMask->safeArea = ui::SafeAreaMode::Ignore;
  m.imgMask->depth = 100;
}

}  // namespace

void BuildIntroScene() {
  engine::RenderSettings::Reset();
  const glm::vec4 sky = Rgb(0xE9A46F);
  // Fog and camera background share one colour, so distant ground and hills fade into the sky
  // without a visible edge.
  engine::RenderSettings::fogColor = sky;
  engine::RenderSettings::fogStartDistance = 40.f;
  engine::RenderSettings::fogEndDistance = 220.f;
  engine::RenderSettings::ambientLight = Rgb(0x8A7F93);

  engine::GameObject* sun = engine::CreateObject("Sun");
  sun->transform.SetLocalEulerAngles({18.f, 60.f, 0});  // low evening sun from behind the café
  auto* light = sun->AddComponent<engine::Light>();
  light->type = engine::LightType::Directional;
  light->color = Rgb(0xFFD2A1);
  light->intensity = 1.1f;

  engine::GameObject* cameraObj = engine::CreateObject("Main Camera");
  cameraObj->tag = "MainCamera";
  auto* cam = cameraObj->AddComponent<engine::Camera>();
  cam->clearFlags = engine::CameraClear::SolidColor;
  cam->backgroundColor = sky;
  cam->fieldOfView = 55.f;
  cam->nearClip = 0.1f;
  cam->farClip = 300.f;

  BuildSet();
  // The manager has to exist before BuildCast and BuildScreen, which write their objects and
  // points into it for Start to use.
  auto* manager = engine::CreateObject("IntroManager")->AddComponent<IntroManager>();
  manager->introCamera = cameraObj;
  BuildCast(*manager);
  BuildScreen(*manager);
  // Caption 0 appears by itself, then presses follow at 2, 4 and 6 s, and the one at 8 s closes
  // the intro.
  if (engine::App::IsHeadless()) manager->autoNextSeconds = 2.f;
}
