/*
 * Drives rigid bodies through whole frames of one 0.02 s physics step each and checks the motion
 * that comes out. Each test makes its bodies in the fixture's runtime, sets their fields or pushes
 * them, steps, then reads velocity and position back. Body leaves gravity and ground contact at
 * their defaults, while FloatingBody takes both away so that the expected speeds can be worked out
 * by hand.
 */
#include <cmath>

#include "PhysicsFixture.h"
#include "platform/physics/RigidBody.h"
#include "platform/runtime/Log.h"

namespace physics_test {
namespace {

using engine::ForceMode;
using engine::RigidBody;

class RigidBodyTest : public PhysicsTest {
 protected:
  RigidBody* Body(const glm::vec3& pos) { return Object("body", pos)->AddComponent<RigidBody>(); }
  // A body with nothing acting on it but what the test adds.
  RigidBody* FloatingBody() {
    RigidBody* b = Body({0, 10, 0});
    b->useGravity = false;
    b->useGround = false;
    b->angularDrag = 0;
    return b;
  }
};

TEST_F(RigidBodyTest, AThrownHeadBouncesSlidesAndComesToRestOnTheRoad) {
  struct Case {
    float groundHeight, radius;
  };
  for (const Case c : {Case{0.f, 0.12f}, Case{2.f, 0.5f}}) {
    RigidBody* head = Body({0, 5, 0});
    head->groundHeight = c.groundHeight;
    head->radius = c.radius;
    head->velocity = {3, 0, 6};
    head->angularVelocity = {0, 0, 8};
    engine::Transform& t = head->transform();

    float lowest = 99, peakAfterFirstBounce = 0;
    bool bounced = false;
    for (int i = 0; i < 400; ++i) {
      Steps(1);
      lowest = std::min(lowest, t.Position().y);
      if (head->velocity.y > 0) bounced = true;
      if (bounced) peakAfterFirstBounce = std::max(peakAfterFirstBounce, t.Position().y);
    }
    EXPECT_TRUE(bounced);
    EXPECT_LT(peakAfterFirstBounce, 4.f) << "a bounce loses height";
    EXPECT_GE(lowest, c.groundHeight + c.radius - 1e-4f) << "never sinks into the road";
    EXPECT_NEAR(t.Position().y, c.groundHeight + c.radius, 1e-4f);
    EXPECT_TRUE(head->IsGrounded());
    // Exact zeros: the body has to be put to rest outright, since a speed that merely shrinks
    // would still shift the position compared exactly below.
    EXPECT_EQ(head->velocity, glm::vec3(0.f));
    EXPECT_EQ(head->angularVelocity, glm::vec3(0.f));
    const glm::vec3 rest = t.Position();
    Steps(50);
    EXPECT_EQ(t.Position(), rest) << "at rest it stays put";
    EXPECT_GT(rest.z, 1.f) << "it slid forward before stopping";
    engine::Destroy(&head->Object());
  }
}

TEST_F(RigidBodyTest, ForceModesChangeVelocityByTheirOwnRules) {
  struct Case {
    ForceMode mode;
    float expectedSpeed;  // m/s after one step, from 10 units on a 2 kg body
  };
  const Case cases[] = {{ForceMode::Force, 10.f / 2 * 0.02f},
                        {ForceMode::Acceleration, 10.f * 0.02f},
                        {ForceMode::Impulse, 10.f / 2},
                        {ForceMode::VelocityChange, 10.f}};
  for (const Case& c : cases) {
    RigidBody* b = FloatingBody();
    b->mass = 2;
    b->AddForce({10, 0, 0}, c.mode);
    Steps(1);
    EXPECT_NEAR(b->velocity.x, c.expectedSpeed, 1e-5f) << static_cast<int>(c.mode);
    // No new force is added before this step, so a push that stayed queued would double the Force
    // result from 0.1 to 0.2 m/s.
    Steps(1);
    EXPECT_NEAR(b->velocity.x, c.expectedSpeed, 1e-5f) << "a force lasts one step only";
  }
}

TEST_F(RigidBodyTest, AnImpulseAboveTheCentreSpinsItForward) {
  RigidBody* b = FloatingBody();
  b->mass = 2;
  b->radius = 0.5f;  // inertia 2/5 · 2 · 0.25 = 0.2 kg·m²
  const glm::vec3 centre = b->transform().Position();
  b->AddForceAtPosition({0, 0, 4}, centre + glm::vec3(0, 1, 0), ForceMode::Impulse);
  // Read before a step, so the impulse has to act inside the call: 4 N·s / 2 kg = 2 m/s.
  EXPECT_NEAR(b->velocity.z, 2.f, 1e-5f);
  // (0,1,0) × (0,0,4) = (4,0,0) N·s over 0.2 kg·m²
  EXPECT_NEAR(b->angularVelocity.x, 20.f, 1e-4f);
  EXPECT_NEAR(b->angularVelocity.y, 0.f, 1e-6f);
  Steps(1);
  // 20 rad/s for 0.02 s is 0.4 rad about x, which turns up towards +z: sin 0.4 is about 0.39.
  EXPECT_GT(b->transform().Up().z, 0.3f) << "the top tips the way it was pushed";

  RigidBody* straight = FloatingBody();
  straight->AddForceAtPosition({0, 0, 4}, straight->transform().Position(), ForceMode::Impulse);
  EXPECT_EQ(straight->angularVelocity, glm::vec3(0.f)) << "a push through the centre does not spin";
}

TEST_F(RigidBodyTest, StopKinematicAndInactiveBodiesHoldStill) {
  RigidBody* b = Body({0, 10, 0});
  b->velocity = {5, 5, 5};
  b->angularVelocity = {1, 2, 3};
  b->AddForce({100, 0, 0});
  // Stop has to drop the push added just before it as well as both velocities; gravity goes off
  // afterwards so that nothing else moves the body.
  b->Stop();
  b->useGravity = false;
  Steps(5);
  EXPECT_EQ(b->transform().Position(), glm::vec3(0, 10, 0));

  RigidBody* kinematic = Body({0, 10, 0});
  kinematic->isKinematic = true;
  kinematic->AddForce({0, 0, 50}, ForceMode::Impulse);
  RigidBody* inactive = Body({0, 10, 0});
  inactive->Object().SetActive(false);
  Steps(20);
  EXPECT_EQ(kinematic->transform().Position(), glm::vec3(0, 10, 0));
  EXPECT_EQ(inactive->transform().Position(), glm::vec3(0, 10, 0));
  inactive->Object().SetActive(true);
  Steps(5);
  EXPECT_LT(inactive->transform().Position().y, 10.f) << "it falls once active";
}

TEST_F(RigidBodyTest, NonFiniteInputIsIgnoredWithAWarning) {
  RigidBody* b = FloatingBody();
  engine::Log::ClearRecent();
  b->AddForce({NAN, 0, 0}, ForceMode::Impulse);
  // The force is finite but its point is not; the whole call is dropped, or x would not end at 2.
  b->AddForceAtPosition({1, 0, 0}, {INFINITY, 0, 0});
  b->mass = NAN;
  b->AddForce({2, 0, 0}, ForceMode::Impulse);  // a broken mass counts as 1 kg
  Steps(1);
  EXPECT_NEAR(b->velocity.x, 2.f, 1e-5f);
  EXPECT_TRUE(std::isfinite(b->transform().Position().x));
  EXPECT_NE(engine::Log::Recent().find("non-finite"), std::string::npos);
}

// The rider's underside starts at 0.9 - 0.3 = 0.6, clear of the box top at 0.5. Were triggers
// tested before bodies move, the one step would end with no enter.
TEST_F(RigidBodyTest, BodiesMoveBeforeTriggersLookInTheSameStep) {
  engine::GameObject* floor = Object("pit", {0, 0, 0});
  floor->AddComponent<engine::TriggerVolume>()->SetBox({10, 1, 10});
  Recorder* log = Listen(floor);
  RigidBody* rider = Body({0, 0.9f, 0});
  rider->useGround = false;
  rider->Object().AddComponent<engine::TriggerVolume>()->SetSphere(0.3f);
  rider->velocity = {0, -10, 0};  // 0.2 m per step: 0.7 - 0.3 reaches the box top (0.5) in the first step
  Steps(1);
  EXPECT_EQ(log->Count(true), 1);
}

}  // namespace
}  // namespace physics_test
