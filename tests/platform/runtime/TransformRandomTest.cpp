/*
 * Checks world and local poses of parented objects, the Euler conversion and the random generator.
 * The transform tests set local values on a small hierarchy and compare the world values computed
 * from them. The random test runs generators side by side, so the order of draws matters.
 */
#include <set>

#include <gtest/gtest.h>
#include <glm/gtc/epsilon.hpp>

#include "platform/runtime/Random.h"
#include "platform/runtime/Runtime.h"

using engine::Runtime;
using engine::Transform;

namespace {
void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
  EXPECT_TRUE(glm::all(glm::epsilonEqual(a, b, eps))) << a.x << "," << a.y << "," << a.z << " vs " << b.x << ","
                                                      << b.y << "," << b.z;
}
}  // namespace

TEST(TransformTest, WorldPoseThroughTheHierarchy) {
  Runtime rt;
  auto* parent = rt.CreateObject("p");
  auto* child = rt.CreateObject("c", parent);
  parent->transform.localPosition = {10, 0, 0};
  parent->transform.SetLocalEulerAngles({0, 90, 0});  // forward turns to +X
  // The parent's quarter turn maps the child's local +Z to world +X, so (0,0,2) lands at 10 + 2 =
  // 12 on X.
  child->transform.localPosition = {0, 0, 2};
  ExpectNear(child->transform.Position(), {12, 0, 0});
  ExpectNear(child->transform.Forward(), {1, 0, 0});
  // Setting a world position has to write the matching local one, which the inverse transform of
  // the parent confirms below.
  child->transform.SetPosition({10, 5, -3});
  ExpectNear(child->transform.Position(), {10, 5, -3});
  ExpectNear(parent->transform.InverseTransformPoint({10, 5, -3}), child->transform.localPosition);
}

TEST(TransformTest, ReparentKeepsWorldPoseOrLocalPose) {
  Runtime rt;
  auto* a = rt.CreateObject("a");
  auto* b = rt.CreateObject("b");
  a->transform.localPosition = {5, 0, 0};
  b->transform.localPosition = {1, 1, 1};
  // With true the world pose stays, so the local position has to become (1,1,1) - (5,0,0) =
  // (-4,1,1).
  b->SetParent(a, true);
  ExpectNear(b->transform.Position(), {1, 1, 1});
  b->SetParent(nullptr, true);
  b->transform.localPosition = {0, 0, 0};
  b->SetParent(a, false);  // attach with a zero local pose
  ExpectNear(b->transform.Position(), {5, 0, 0});
}

TEST(TransformTest, EulerRoundTripAndMirror) {
  for (glm::vec3 e : {glm::vec3(10, 20, 30), glm::vec3(350, 90.5f, 0), glm::vec3(0, 270, 45)}) {
    const glm::quat q = Transform::FromEuler(e);
    const glm::quat back = Transform::FromEuler(Transform::ToEuler(q));
    // q and -q are the same rotation, so the absolute dot product is compared with 1.
    EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.f, 1e-4f);
  }
  Runtime rt;
  auto* hand = rt.CreateObject("hand");
  auto* finger = rt.CreateObject("finger", hand);
  finger->transform.localPosition = {0.1f, 0, 0};
  hand->transform.localScale = {-1, 1, 1};  // the left hand is the right one mirrored
  ExpectNear(finger->transform.Position(), {-0.1f, 0, 0});
}

TEST(RandomTest, SameSeedSameDrawsAndRangesHold) {
  engine::Random a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 1000; ++i) {
    const int x = a.Range(3, 7);
    EXPECT_EQ(x, b.Range(3, 7));
    EXPECT_GE(x, 3);
    EXPECT_LT(x, 7);
    differs |= (x != c.Range(3, 7));
    const float f = a.Range(-2.f, 2.f);
    // The result is dropped; the draw keeps b at the same point of its sequence as a, or the next
    // integers would differ.
    b.Range(-2.f, 2.f);
    EXPECT_GE(f, -2.f);
    EXPECT_LE(f, 2.f);
    EXPECT_LE(glm::length(a.InsideUnitSphere()), 1.f);
    b.InsideUnitSphere();
  }
  EXPECT_TRUE(differs);
  EXPECT_EQ(a.Range(5, 5), 5);  // empty range
  std::set<int> seen;
  for (int i = 0; i < 200; ++i) seen.insert(a.Range(0, 4));
  EXPECT_EQ(seen.size(), 4u);  // every value of [0,4) shows up
}
