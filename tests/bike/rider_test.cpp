// The rider's animation: the move table (animator state and flag, mirroring, hit volumes, baton,
// roll swing), moves ignored while another plays, the lean, police riders without health, the
// fall, blows through "Attack" volumes, and the hands on the bars.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bike/AnimMotoController.h"
#include "bike/BikeTestFixture.h"
#include "bike/Haptics.h"
#include "bike/PoliceRiderContact.h"
#include "bike/RiderRig.h"
#include "core/ControllerStates.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/TriggerVolume.h"

namespace {

using Move = AnimMotoController::Move;

// The haptic hook is a plain function pointer and cannot carry a capture, so the recorder writes
// to this shared list. It is cleared in SetUp, and again before each blow whose pulse is counted.
std::vector<HapticPulse> pulses;
void RecordPulse(float strength, float seconds) { pulses.push_back({strength, seconds}); }

// Stands in for the police side of the contact: the controller asks it for health and reports
// blows to it. The fake lowers hp itself, so a rider starting at 2 has none after two reported
// blows.
class FakePolice : public PoliceRiderContact {
 public:
  int hp = 2;
  int blows = 0;
  int RiderHp() const override { return hp; }
  void RiderHitDame() override {
    ++blows;
    --hp;
  }
};

// Euler angles may come back as 0 to 360, so a lean of -10 reads as 350. This folds it back to
// -10, letting tests compare signed rolls.
float Roll(const engine::GameObject& o) {
  float z = o.transform.LocalEulerAngles().z;
  return z > 180.f ? z - 360.f : z;
}

// Adds a recording haptic hook and the player's rider to the bike fixture. The base SetUp must
// come first because the rider is looked up on the bike it creates, and TearDown undoes the two in
// reverse.
class RiderTest : public BikeTest {
 protected:
  void SetUp() override {
    BikeTest::SetUp();
    pulses.clear();
    engine::InputHooks hooks;
    hooks.hapticPulse = &RecordPulse;
    engine::Input::SetHooks(hooks);
    rider = bike->Object().GetComponentInChildren<AnimMotoController>();
    ASSERT_NE(rider, nullptr);
    Frames(1);  // starts the rig
  }
  void TearDown() override {
    engine::Input::Reset();
    BikeTest::TearDown();
  }
  // Rounds instead of truncating, since a quotient such as 35.9999 would otherwise lose a frame.
  void Seconds(float s) { Frames(static_cast<int>(std::lround(s / kFrame))); }

  // A police rider on its own: the shared clips on a bare figure.
  AnimMotoController* PoliceRider(FakePolice& police) {
    engine::GameObject* o = engine::CreateObject("PoliceRider");
    // The object stays inactive until the controller, animator and rig know each other, so that no
    // component starts with half its fields set.
    o->SetActive(false);
    auto* c = o->AddComponent<AnimMotoController>();
    c->isPlayer = false;
    c->aiPolice = &police;
    c->transMoto = engine::CreateObject("Moto", o);
    c->anim = o->AddComponent<engine::Animator>();
    auto* rig = o->AddComponent<RiderRig>();
    rig->anim = c->anim;
    rig->controller = c;
    o->SetActive(true);
    return c;
  }

  AnimMotoController* rider = nullptr;
};

// The rows share one rider, with no fresh SetUp between them. The checks at the end of each row
// are therefore also the next row's precondition: a move still playing would make the next one be
// ignored.
TEST_F(RiderTest, EachMoveSetsItsStateFlagSideAndVolumesAndResetsWhenItsClipEnds) {
  struct Case {
    void (*move)(AnimMotoController&);  // a plain function: GCC 12's sanitizers trip over member pointers in tables
    Move id;
    bool mirrored;
    const char* state;
    const char* flag;  // null: none
    bool kick, punch, baton;
    float swingRoll;   // degrees at the top of the swing; 0: none
  };
  // Kicks and punches share the MartialIdle state; the flag picks the move and mirroring turns it
  // into the right-hand version. Reactions and bat blows have states of their own and no flag.
  // Only the kicks and punches enable a hit volume, and only the bat moves show the baton.
  const Case cases[] = {
      {[](AnimMotoController& r) { r.LeftKick(); }, Move::LeftKick, false, "MartialIdle", "LeftKick", true, false, false, -10},
      {[](AnimMotoController& r) { r.RightKick(); }, Move::RightKick, true, "MartialIdle", "RightKick", true, false, false, 10},
      {[](AnimMotoController& r) { r.LeftPunch(); }, Move::LeftPunch, false, "MartialIdle", "IsLeftPunch", false, true, false, 0},
      {[](AnimMotoController& r) { r.RightPunch(); }, Move::RightPunch, true, "MartialIdle", "IsRightPunch", false, true, false, 0},
      {[](AnimMotoController& r) { r.RightPunchHit(); }, Move::RightPunchHit, false, "RightPunchHitRect", nullptr, false, false, false, 10},
      {[](AnimMotoController& r) { r.LeftPunchHit(); }, Move::LeftPunchHit, true, "LeftPunchHitRect", nullptr, false, false, false, -10},
      {[](AnimMotoController& r) { r.LeftBatHit(); }, Move::LeftBatHit, true, "LeftMeleeCharge", nullptr, false, false, true, 0},
      {[](AnimMotoController& r) { r.RightBatHit(); }, Move::RightBatHit, false, "RightMeleeCharge", nullptr, false, false, true, 0},
  };
  engine::GameObject* baton = engine::CreateObject("Baton", &rider->Object());
  baton->SetActive(false);
  rider->objBaton = baton;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    c.move(*rider);
    EXPECT_TRUE(rider->isPlayAnim);
    EXPECT_EQ(rider->lastMove, c.id);
    EXPECT_EQ(rider->anim->CurrentState(), c.state);
    for (const char* flag : {"LeftKick", "RightKick", "IsLeftPunch", "IsRightPunch"}) {
      // Checking the four flags each time also catches one left over from an earlier move. A null
      // c.flag stops at the && and expects false, so it never reaches the string comparison.
      EXPECT_EQ(rider->anim->GetBool(flag), c.flag && std::string(flag) == c.flag) << flag;
    }
    EXPECT_EQ(rider->IsMirrored(), c.mirrored);
    EXPECT_EQ(rider->colKick->Enabled(), c.kick);
    EXPECT_EQ(rider->colPunch->Enabled(), c.punch);
    EXPECT_EQ(baton->ActiveSelf(), c.baton);

    Seconds(AnimMotoController::kSwingOutSeconds);
    // The roll is sampled at the end of the swing out, where it peaks. Whole frames rarely land
    // exactly on that moment, hence the tolerance of 0.7 degrees.
    EXPECT_NEAR(rider->Roll(), c.swingRoll, 0.7f);
    EXPECT_NEAR(Roll(*rider->transMoto), c.swingRoll, 0.7f);

    // The wait is added to the swing time already spent, and is long enough for the longest clip
    // in the table.
    Seconds(0.6f);  // every clip has ended
    EXPECT_FALSE(rider->isPlayAnim);
    EXPECT_FALSE(rider->colKick->Enabled());
    EXPECT_FALSE(rider->colPunch->Enabled());
    EXPECT_FALSE(baton->ActiveSelf());
    EXPECT_FALSE(rider->anim->GetBool("LeftKick") || rider->anim->GetBool("RightKick") ||
                 rider->anim->GetBool("IsLeftPunch") || rider->anim->GetBool("IsRightPunch"));
    EXPECT_FALSE(rider->IsMirrored());  // leaning again, upright
    EXPECT_EQ(rider->anim->CurrentState(), "Ride");
  }
}

TEST_F(RiderTest, AKickWhileAPunchReactionPlaysIsIgnored) {
  rider->RightPunchHit();
  Seconds(0.1f);
  rider->LeftKick();
  EXPECT_EQ(rider->lastMove, Move::RightPunchHit);
  // A refused move must leave nothing behind. Had the flag or the kick volume been set before the
  // refusal, the rider would go on striking with a kick that never plays.
  EXPECT_FALSE(rider->anim->GetBool("LeftKick"));
  EXPECT_FALSE(rider->colKick->Enabled());
  Seconds(0.6f);
  rider->LeftKick();  // the reaction is over
  EXPECT_EQ(rider->lastMove, Move::LeftKick);
}

TEST_F(RiderTest, TheRiderLeansWithTheTiltMirroringToTheLeft) {
  struct Case {
    float tilt;
    bool mirrored;
    float roll;
  };
  // The roll is -10 degrees per unit of tilt: 0.5 gives -5. Only a negative tilt mirrors the pose,
  // so zero counts as upright and unmirrored, while Movement receives the signed tilt unchanged.
  for (const Case c : {Case{-0.5f, true, 5.f}, Case{0.5f, false, -5.f}, Case{0.f, false, 0.f}}) {
    bike->tilt = c.tilt;
    Frames(1);
    EXPECT_FLOAT_EQ(rider->Tilt(), c.tilt);
    EXPECT_EQ(rider->IsMirrored(), c.mirrored) << c.tilt;
    EXPECT_NEAR(Roll(*rider->transMoto), c.roll, 1e-3) << c.tilt;
    EXPECT_FLOAT_EQ(rider->anim->GetFloat("Movement"), c.tilt);
  }
}

TEST_F(RiderTest, APoliceRiderWithoutHealthStopsLeaningButStillGetsTheMovement) {
  FakePolice police;
  AnimMotoController* cop = PoliceRider(police);
  Frames(1);
  cop->SetTilt(-0.8f);
  Frames(1);
  EXPECT_TRUE(cop->IsMirrored());
  EXPECT_NEAR(Roll(*cop->transMoto), 8.f, 1e-3);

  // Tilt has changed sign, so a rider still leaning would drop the mirroring and roll to -6.
  // Keeping 8 shows the pose is frozen, while the animator's Movement still follows the new value.
  police.hp = 0;
  cop->SetTilt(0.6f);
  Frames(1);
  EXPECT_TRUE(cop->IsMirrored()) << "the last lean stays";
  EXPECT_NEAR(Roll(*cop->transMoto), 8.f, 1e-3);
  EXPECT_FLOAT_EQ(cop->anim->GetFloat("Movement"), 0.6f);
}

TEST_F(RiderTest, ABeatenPoliceRiderFallsTowardItsSideKeepingItsHeading) {
  struct Case {
    bool isLeft;
    const char* state;
    float roll;
  };
  for (const Case c : {Case{true, "Left Melee Death Fall", 20.f}, Case{false, "Right Melee Death Fall", -20.f}}) {
    FakePolice police;
    police.hp = 0;
    AnimMotoController* cop = PoliceRider(police);
    Frames(1);
    cop->transMoto->transform.SetLocalEulerAngles({0.f, 15.f, 0.f});
    // A bat move is started first so that Die has something to interrupt; isPlayAnim must be false
    // straight afterwards.
    cop->LeftBatHit();
    cop->Die(c.isLeft);
    EXPECT_FALSE(cop->isPlayAnim);
    EXPECT_EQ(cop->anim->CurrentState(), c.state);
    Seconds(0.25f);
    // The fall takes half a second: after 0.25 s the roll is about 10 of its 20 degrees, and by
    // 0.75 s it has stopped at the full angle. The heading of 15 degrees must survive, so the fall
    // may change only the roll.
    EXPECT_NEAR(Roll(*cop->transMoto), c.roll * 0.5f, 1.f);
    Seconds(0.5f);
    EXPECT_NEAR(Roll(*cop->transMoto), c.roll, 1e-3);
    EXPECT_NEAR(cop->transMoto->transform.LocalEulerAngles().y, 15.f, 1e-2);
  }
}

TEST_F(RiderTest, BlowsReactBySideHurtTheRiderAndIgnoreItsOwnMoves) {
  struct Case {
    float attackerDx;  // metres to the rider's right
    Move reaction;
  };
  int hp = bike->hp;
  for (const Case c : {Case{0.6f, Move::RightPunchHit}, Case{-0.6f, Move::LeftPunchHit}}) {
    engine::GameObject* baton = engine::CreateObject("Baton");
    baton->tag = "Attack";
    // The baton has no parent, so its local position is also its world position. The sign of the x
    // offset alone decides from which side the blow comes.
    baton->transform.localPosition = rider->transform().Position() + glm::vec3(c.attackerDx, 1.f, 0.f);
    auto* volume = baton->AddComponent<engine::TriggerVolume>();
    pulses.clear();
    rider->OnTriggerEnter(*volume);
    EXPECT_EQ(rider->lastMove, c.reaction);
    // hp holds the expected health and drops by one per row, so a blow counted twice or not at all
    // fails at once.
    EXPECT_EQ(bike->hp, --hp);
    ASSERT_EQ(pulses.size(), 1u);
    EXPECT_FLOAT_EQ(pulses[0].strength, haptics::kStrongPulse.strength);
    EXPECT_FLOAT_EQ(pulses[0].seconds, haptics::kStrongPulse.seconds);
    // Lets the reaction finish; while it plays, the next one would be ignored.
    Seconds(1.f);
  }
  // The rider's own kick volume overlapping its body is no blow; nor is an untagged volume.
  rider->LeftKick();
  // Ends the kick first, so that the overlap below cannot be refused merely because a move is
  // still playing.
  rider->ResetAnim();
  rider->OnTriggerEnter(*rider->colKick);
  engine::GameObject* car = engine::CreateObject("Car");
  rider->OnTriggerEnter(*car->AddComponent<engine::TriggerVolume>());
  EXPECT_EQ(bike->hp, hp);
  EXPECT_EQ(rider->lastMove, Move::LeftKick);
}

TEST_F(RiderTest, APoliceRiderLosesHealthToBlowsUntilItHasNone) {
  FakePolice police;
  AnimMotoController* cop = PoliceRider(police);
  Frames(1);
  engine::GameObject* boot = engine::CreateObject("Boot");
  boot->tag = "Attack";
  auto* volume = boot->AddComponent<engine::TriggerVolume>();
  // Four blows arrive but only two are reported: once RiderHp is zero the controller stops calling
  // RiderHitDame, and health never goes negative. The pause keeps the blows from overlapping a
  // reaction.
  for (int i = 0; i < 4; ++i) {
    cop->OnTriggerEnter(*volume);
    Seconds(1.f);
  }
  EXPECT_EQ(police.blows, 2);
  EXPECT_EQ(police.hp, 0);
  EXPECT_TRUE(pulses.empty()) << "only the player's rider shakes the phone";
}

TEST_F(RiderTest, TheKickReachesAPoliceRiderBesideTheBike) {
  // Here the overlap must be found by the physics world, whereas the tests above call
  // OnTriggerEnter themselves. This covers the reach of the kick volume as well as the reaction.
  engine::PhysicsWorld::Install(*rt);
  FakePolice police;
  AnimMotoController* cop = PoliceRider(police);
  cop->Object().AddComponent<engine::TriggerVolume>()->SetBox({0.8f, 1.2f, 1.6f}, {0.f, 0.9f, 0.f});
  // Alongside on the left, a metre back, as a police rider rides.
  cop->Object().transform.localPosition = bike->GetPosition() + glm::vec3(-1.2f, 0.f, -1.f);
  bike->SetEnabled(false);  // keep the bike where it is
  // Riding side by side must not count as a blow. The count changes only after LeftKick enables
  // the volume, and two frames give the physics time to notice.
  Frames(2);
  EXPECT_EQ(police.blows, 0);
  rider->LeftKick();
  Frames(2);
  EXPECT_EQ(police.blows, 1);
  EXPECT_EQ(cop->lastMove, Move::RightPunchHit);  // the blow came from the bike, on its right
}

TEST_F(RiderTest, AMoveWithoutAClipEndsOnItsOwn) {
  engine::GameObject* o = engine::CreateObject("BareRider");
  auto* bare = o->AddComponent<AnimMotoController>();
  // This rider gets an animator but no RiderRig and no transMoto, so there is no clip whose end
  // could finish the move. A timer must do it, or isPlayAnim would stay true and block later
  // moves.
  bare->isPlayer = false;
  bare->anim = o->AddComponent<engine::Animator>();
  Frames(1);
  bare->LeftKick();
  EXPECT_TRUE(bare->isPlayAnim);
  Seconds(AnimMotoController::kMoveWithoutClipSeconds + 0.05f);
  EXPECT_FALSE(bare->isPlayAnim);
  EXPECT_FALSE(bare->anim->GetBool("LeftKick"));
}

TEST_F(RiderTest, HandsTwistTheThrottleReachForTheBrakeAndPullTheClutch) {
  auto* hands = bike->Object().GetComponentInChildren<HandRig>();
  ASSERT_NE(hands, nullptr);
  ASSERT_NE(bike->rightHandAnimator, nullptr);
  ASSERT_NE(bike->leftHandAnimator, nullptr);
  auto angle = [](const engine::GameObject* o) {
    // A unit quaternion's w is the cosine of half the angle: 0.966 gives about 30 degrees. The
    // absolute value is needed because q and -q are the same rotation, and the cap at 1 keeps
    // rounding from making acos return NaN.
    return 2.f * std::acos(std::min(1.f, std::fabs(o->transform.localRotation.w))) * 57.29578f;
  };
  ControllerStates::gearType = GearType::Manual;  // only the test shifts

  bike->gasPressed = true;
  Seconds(0.3f);
  EXPECT_FLOAT_EQ(hands->Twist(), 1.f);
  EXPECT_NEAR(angle(hands->bones.rightWrist), HandRig::kThrottleTwist, 0.1f);
  bike->gasPressed = false;
  Seconds(0.3f);
  EXPECT_FLOAT_EQ(hands->Twist(), 0.f);

  bike->brakePressed = true;
  Seconds(0.2f);
  EXPECT_EQ(bike->rightHandAnimator->CurrentState(), "Brake");
  EXPECT_GT(angle(hands->bones.rightFingers), 30.f);
  EXPECT_GT(angle(hands->bones.brakeLever), 10.f);
  // The brake is still held, yet the fingers are back at rest after 0.6 s in total: the reach
  // plays once per press and does not follow how long the brake is down.
  Seconds(0.4f);
  EXPECT_NEAR(angle(hands->bones.rightFingers), 0.f, 0.1f);

  // The shift itself pulls the clutch; no clutch input is set. The lever is checked mid-pull at
  // 0.1 s and again at 0.5 s, when it must be released.
  bike->ShiftGear(bike->curGear + 1);
  Seconds(0.1f);
  EXPECT_EQ(bike->leftHandAnimator->CurrentState(), "Clutch");
  EXPECT_GT(angle(hands->bones.clutchLever), 10.f);
  Seconds(0.4f);
  EXPECT_NEAR(angle(hands->bones.clutchLever), 0.f, 0.1f);
}

}  // namespace
