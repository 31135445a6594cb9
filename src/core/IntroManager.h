// The one-time story intro of the first launch: a short cut-scene of two shots built from simple
// shapes (the rider arrives on his bike; his friend walks over from the café), then four captions
// of their talk that the player steps through with Next, after which the game goes on to
// "mainScene". A black mask fades between the shots.
#pragma once

#include <array>

#include <glm/vec3.hpp>

#include "platform/runtime/Runtime.h"
#include "platform/runtime/Sequence.h"

namespace engine {
class Animator;
}
namespace engine::ui {
class Widget;
class Sprite;
class Button;
}  // namespace engine::ui

class IntroManager : public engine::SceneSingleton<IntroManager> {
 public:
  static constexpr int kCaptionCount = 4;
  static constexpr float kRideTime = 3.f;        // seconds for the bike to reach its end point
  static constexpr float kWalkTime = 3.f;        // seconds for the girl to reach hers
  static constexpr float kMaskOpenTime = 0.5f;   // seconds, first opening and the final close
  static constexpr float kMaskCutTime = 0.25f;   // seconds, each half of a cut between shots
  static constexpr float kCameraTravel = 4.f;    // metres the camera moves forward during the ride
  static constexpr float kFirstShotYaw = -40.f;  // degrees
  static constexpr float kSecondShotYawFrom = -120.f;
  static constexpr float kSecondShotYawTo = -70.f;

  // The cast and the set, placed by the scene builder.
  engine::GameObject* bike = nullptr;
  engine::GameObject* boy = nullptr;
  engine::GameObject* girl = nullptr;
  engine::Animator* boyAnimator = nullptr;  // states "Talk" and "Idle"
  engine::Animator* girlAnimator = nullptr;
  engine::GameObject* introCamera = nullptr;
  glm::vec3 bikeStart{0}, bikeEnd{0};
  glm::vec3 boyStandPoint{0};  // where the rider stands once he is off the bike
  glm::vec3 girlStart{0}, girlEnd{0};
  glm::vec3 cameraPoint{0};   // first shot, before the camera travels forward
  glm::vec3 cameraPoint2{0};  // second shot
  float cameraPitch = 6.f;    // degrees, looking slightly down

  // The screen: the black mask, the captions (each slides in when shown) and Next.
  engine::ui::Sprite* imgMask = nullptr;
  std::array<engine::ui::Widget*, kCaptionCount> txtMove{};
  engine::ui::Button* btnNext = nullptr;

  int index = 0;             // the caption the next press shows
  bool isFinishing = false;  // the last press was made; the intro is closing
  // Headless runs have nobody to press Next: it presses itself after this many seconds (0: never).
  float autoNextSeconds = 0;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // Next: shows caption `index` and sets who talks; after the last caption, closes the intro.
  // The cut-scene makes the first of these calls itself when it ends, so the player presses four times.
  void OnNextClicked();

 private:
  engine::Sequence PlayCutScene();
  engine::Sequence Ride();
  engine::Sequence Walk();
  engine::Sequence FadeMask(float to, float seconds);
  engine::Sequence CloseAndLeave();
  void PlaceCamera(const glm::vec3& position, float yawDegrees);
  void ShowCaption(int which);

  float sinceLastCaption_ = 0;  // real seconds
};

// Builds "introScene" into the current scene.
void BuildIntroScene();
