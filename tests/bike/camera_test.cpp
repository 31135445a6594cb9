// The camera rig: field of view, brake dip, look turns, the shaker's kicks, and the crash chase.
#include <cmath>

#include <gtest/gtest.h>

#include "bike/CameraMover.h"
#include "bike/CameraShaker.h"
#include "bike/CameraTweener.h"
#include "menu/MenuGlobals.h"
#include "platform/runtime/Time.h"
#include "bike/RagdollCharactorCtrl.h"
#include "core/RunTestFixture.h"
#include "platform/render/Camera.h"

namespace {

// Rides a started run with the bike component switched off, so a test can write speed, brake or
// wheelie values straight into the bike and step the rig or shaker by hand to see the response.
// Most tests never advance a whole frame after set-up; the crash test switches the bike back on
// because it needs the full run moving.
class CameraTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    StartRun(GameMode::Endless);
    Frames(1);  // starts
    rig = bike->Object().GetComponent<CameraMover>();
    shaker = CameraShaker::Instance();
    ASSERT_NE(rig, nullptr);
    ASSERT_NE(shaker, nullptr);
    // Without this the bike's own update could change the speeds and flags the tests set.
    bike->SetEnabled(false);
  }
  // Steps the rig alone, leaving the rest of the run where it is.
  void RigSteps(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) rig->Step(dt);
  }
  CameraMover* rig = nullptr;
  CameraShaker* shaker = nullptr;
};

TEST_F(CameraTest, FieldOfViewGrowsWithSpeedUpToSeventy) {
  struct Case {
    float speed;  // internal units
    float fov;
  };
  // The first three cases lie on 60 + 0.0333 * speed: 150 gives 60 + 4.995. At 1000 the line would
  // reach 93.3, so that case checks the cap.
  for (const Case c : {Case{8, 60.2664f}, Case{150, 64.995f}, Case{300, 69.99f}, Case{1000, 70.f}}) {
    bike->curSpeed = c.speed;
    RigSteps(1);
    EXPECT_NEAR(rig->fieldOfView, c.fov, 1e-3) << c.speed;
    EXPECT_FLOAT_EQ(engine::Find("Main Camera")->GetComponent<engine::Camera>()->fieldOfView, rig->fieldOfView);
  }
}

TEST_F(CameraTest, BrakingDipsTheCameraForward) {
  struct Case {
    float kmh, dip;
  };
  // The settled dip is 0.001 per km/h, capped at 0.15, which 250 km/h would exceed. The rig isn't
  // reset between cases, so 100 km/h also checks easing back from 0.15 to 0.1, and the last case
  // leaves 0.15 for the release check below.
  for (const Case c : {Case{150, 0.15f}, Case{100, 0.1f}, Case{250, 0.15f}}) {
    bike->curSpeed = c.kmh * 0.4f;
    bike->brakePressed = true;
    RigSteps(300);
    EXPECT_NEAR(rig->forwardDistance, c.dip, 1e-4) << c.kmh;
  }
  bike->brakePressed = false;
  RigSteps(1);
  EXPECT_LT(rig->forwardDistance, 0.15f);  // eases back slowly
  EXPECT_GT(rig->forwardDistance, 0.14f);
}

TEST_F(CameraTest, LookButtonsTurnTheHeadAndReleaseEasesBack) {
  rig->LookLeft();
  RigSteps(300);
  EXPECT_NEAR(rig->currentLookAngle, -45.f, 1e-3);
  rig->LookForward();
  RigSteps(1);
  // One step removes 4 * dt of the remaining angle: at 1/60 s that is a fifteenth of 45, leaving
  // -42 degrees.
  EXPECT_NEAR(rig->currentLookAngle, -45.f * (1.f - 4.f * kFrame), 1e-3);
  rig->LookRight();
  RigSteps(300);
  EXPECT_NEAR(rig->currentLookAngle, 45.f, 1e-3);
  const glm::vec3 forward = engine::Find("Main Camera")->transform.Forward();
  // A full 45 degree turn gives about 0.707 here.
  EXPECT_GT(forward.x, 0.6f);  // turned right
}

TEST_F(CameraTest, CameraSitsAtTheHeadAnchor) {
  bike->curSpeed = 8;
  RigSteps(200);
  const glm::vec3 anchor = rig->parentTrans->transform.Position();
  const glm::vec3 cam = engine::Find("Main Camera")->transform.Position();
  EXPECT_NEAR(cam.x, anchor.x, 1e-3);
  EXPECT_NEAR(cam.y, anchor.y, 1e-3);
  // The camera moves forward as the view widens. At speed 8 that is 0.2664 / 120, about 0.0022,
  // just enough to show above the tolerance.
  EXPECT_NEAR(cam.z, anchor.z + (rig->fieldOfView - 60.f) / 120.f, 1e-3);
}

TEST_F(CameraTest, WheelieLiftsTheCamera) {
  bike->wheelieState = WheelieState::Wheeling;
  bike->curWheelieValue = 36;
  RigSteps(120);
  EXPECT_NEAR(rig->wheelieHeightTarget, 36.f * rig->wheelieHeightCoeff, 1e-4);
  EXPECT_GT(rig->anchorPitch, rig->rotX + 19.f);
  // Preparing pulls the height target below zero, so the camera first sinks and leans forward.
  bike->wheelieState = WheelieState::Preparing;
  RigSteps(300);
  EXPECT_NEAR(rig->wheelieHeightTarget, -0.1f, 1e-3);
  EXPECT_NEAR(rig->forwardDistance, 0.06f, 1e-3);
}

TEST_F(CameraTest, ShakerStartsStillAndKicksDecayToTheRidingShake) {
  shaker->ShakeWithSpeed(100);
  shaker->Step(kFrame);
  EXPECT_FLOAT_EQ(glm::length(shaker->shakePosition), 0.f);  // the signs are drawn after a cycle
  // Runs until a sign is drawn; the limit of 600 steps turns a sign that never comes into a
  // failure instead of a hang.
  for (int i = 0; i < 600 && shaker->mod1 == 0; ++i) {
    shaker->ShakeWithSpeed(100);
    shaker->Step(kFrame);
  }
  EXPECT_TRUE(shaker->mod1 == 1 || shaker->mod1 == -1);

  shaker->CrashWithSpeed(120);
  EXPECT_FLOAT_EQ(shaker->curRotationAmount, 0.2f);
  EXPECT_FLOAT_EQ(shaker->curShakeAmount, 0.06f);
  EXPECT_FLOAT_EQ(shaker->curSpeed, 140.f);
  // The riding shake is requested before every step, so the kick decays to that level and not to
  // zero.
  for (int i = 0; i < 120; ++i) {
    shaker->ShakeWithSpeed(100);
    shaker->Step(kFrame);
  }
  EXPECT_NEAR(shaker->curRotationAmount, 0.02f, 1e-3);
  EXPECT_NEAR(shaker->curShakeAmount, 100 * 0.000005f, 1e-4);

  shaker->FallShake(30);
  EXPECT_FLOAT_EQ(shaker->curShakeAmount, 0.015f);
  EXPECT_FLOAT_EQ(shaker->curRotationAmount, 0.1f);
}

TEST_F(CameraTest, AFinishedRunFadesTheShakeOut) {
  shaker->curShakeAmount = 0.05f;
  GameStateManager::gameState = GameState::Finished;
  // No riding shake is requested here, so the steps alone must bring the amount down.
  for (int i = 0; i < 120; ++i) shaker->Step(kFrame);
  EXPECT_LT(shaker->curShakeAmount, 1e-5f);
}

TEST_F(CameraTest, CrashThrowsTheHeadAndTheCameraChasesIt) {
  bike->SetEnabled(true);
  bike->curSpeed = 50;
  Frames(5);
  bike->Crash();
  EXPECT_TRUE(rig->isCamPush);
  engine::GameObject* head = engine::FindWithTag("Head");
  ASSERT_NE(head, nullptr);
  // Taken after the crash, once the head is flying on its own.
  const glm::vec3 start = rig->headRag->CenterPosition();
  Frames(20);
  const glm::vec3 flying = rig->headRag->CenterPosition();
  EXPECT_GT(flying.y, start.y);
  EXPECT_GT(flying.z, start.z);
  const glm::vec3 cam = engine::Find("Main Camera")->transform.Position();
  // The chase point is 2 above and 5 behind the head. The camera must be nearer to it than the
  // spot where the head started, which shows it has followed.
  EXPECT_LT(glm::length(cam - (flying + glm::vec3(0, 2, -5))), glm::length(start - (flying + glm::vec3(0, 2, -5))));

  bike->ResetMotor(false);
  EXPECT_FALSE(rig->isCamPush);
  // The reset parks the thrown head far behind the road start.
  EXPECT_NEAR(head->transform.Position().z, -1000.f, 1e-3);
  EXPECT_TRUE(bike->ModelVisible());
}

}  // namespace

namespace {

TEST(CameraTweenerTest, ARequestBeforeTheFirstFrameRunsAfterTheJumpToFar) {
  engine::Runtime rt;
  MenuGlobals::UnblockButtons();
  auto* tweener = engine::CreateObject("MenuCamera")->AddComponent<CameraTweener>();
  // No frame has run yet, so the request has to wait for initialisation and must survive the jump
  // to the far position.
  tweener->MoveToClose(0.f, true);
  EXPECT_FALSE(tweener->isInitialied);
  rt.Frame(1.f / 60);
  EXPECT_TRUE(tweener->isInitialied);
  // The pending slide has begun by now and holds the menu buttons.
  EXPECT_FALSE(MenuGlobals::isButtonsReady);
  for (int i = 0; i < 30; ++i) rt.Frame(1.f / 60);
  EXPECT_NEAR(glm::length(tweener->transform().localPosition - tweener->closePosition), 0.f, 1e-4);
  // Later requests slide at once, also while the game is paused.
  engine::Time::SetTimeScale(engine::Time::kPausedScale);
  tweener->MoveToNormal(0.f, false);
  for (int i = 0; i < 30; ++i) rt.Frame(1.f / 60);
  EXPECT_NEAR(glm::length(tweener->transform().localPosition - tweener->normalPosition), 0.f, 1e-4);
  // The time scale and button state are shared beyond this runtime, so they are put back for later
  // tests.
  engine::Time::SetTimeScale(1);
  MenuGlobals::UnblockButtons();
}

}  // namespace
