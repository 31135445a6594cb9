// The first-person cockpit: where it sits in the view for every family, needles that point at the
// printed value, the digital read-outs and rpm bar, and the display colour by time of day.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "bike/BikeCockpit.h"
#include "bike/BikeTestFixture.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"

namespace {

// Checks the cockpit by projecting its parts through the main camera and by reading its needles,
// digit meshes and colours. SetUp makes the runtime, the road borders and the camera, and Start
// then builds a bike, runs one frame and fetches its cockpit, so tests call Start before they use
// either. The instrument tests switch the bike off, write speed, rpm or gear into it, and call its
// physics step and then the cockpit's LateUpdate by hand.
class CockpitTest : public BikeTest {
 protected:
  void SetUp() override {
    ResetGameStatics();
    rt = std::make_unique<engine::Runtime>();
    GameStateManager::terrainLeftBorder = -0.2f;
    GameStateManager::terrainRightBorder = 9.2f;
    engine::GameObject* c = engine::CreateObject("Main Camera");
    c->tag = "MainCamera";
    camera = c->AddComponent<engine::Camera>();
    camera->nearClip = 0.05f;
  }
  // Can be called repeatedly in one test; each call replaces the bike and cockpit pointers. It
  // returns void because gtest's fatal assertions need that.
  void Start(const std::string& prefab) {
    Build(MotorManager::ModelFor(prefab));
    Frames(1);
    cockpit = bike->Object().GetComponent<BikeCockpit>();
    ASSERT_NE(cockpit, nullptr);
  }
  // Gives the part's place in the viewport. A missing part is reported and returns -1 on each
  // axis, so the lower bounds of the callers fail too instead of a null pointer being followed.
  glm::vec3 InView(const char* part) const {
    const engine::GameObject* o = bike->Object().FindDescendant(part);
    EXPECT_NE(o, nullptr) << part;
    return o ? camera->WorldToViewportPoint(o->transform.Position()) : glm::vec3(-1.f);
  }

  engine::Camera* camera = nullptr;
  BikeCockpit* cockpit = nullptr;
};

TEST_F(CockpitTest, EveryFamilyKeepsTheRoadClearAndItsInstrumentsInTheLowerThird) {
  // One bike of each family, seen at 200 km/h from its own head anchor.
  for (const char* prefab :
       {"Wren125", "Tumbleweed200", "Lynx600", "Comet250", "Monsoon1000R", "Drifter500", "Saltflat650"}) {
    SCOPED_TRACE(prefab);
    Start(prefab);
    // The base speed is raised as well, because the bike has no throttle here and would otherwise
    // slow down during the 60 frames.
    bike->baseSpeed = bike->curSpeed = Kmh(200);
    Frames(60);
    // Viewport: 0 … 1 from the bottom left; z is the distance in front of the eye.
    const glm::vec3 left = InView("LeftGrip"), right = InView("RightGrip");
    for (const glm::vec3& g : {left, right}) {
      EXPECT_GT(g.z, 0.f);
      EXPECT_GT(g.y, 0.f) << "the hands are in view";
      EXPECT_LT(g.y, 0.3f);
    }
    // The grips keep to the outer 35 % on each side, which leaves at least the middle 30 % of the
    // width between them.
    EXPECT_LT(left.x, 0.35f);
    EXPECT_GT(right.x, 0.65f);
    const glm::vec3 cluster = InView("Cluster");
    EXPECT_NEAR(cluster.x, 0.5f, 0.02f);
    EXPECT_GT(cluster.y, 0.f);
    EXPECT_LT(cluster.y, 0.34f) << "the instruments sit in the lower third";
    for (const char* mirror : {"LeftMirror", "RightMirror"}) {
      const glm::vec3 m = InView(mirror);
      EXPECT_GT(m.z, 0.f) << mirror;
      // More than 0.25 from the centre means left of 0.25 or right of 0.75 of the width.
      EXPECT_GT(std::fabs(m.x - 0.5f), 0.25f) << mirror << " stays off the road ahead";
      EXPECT_GT(m.x, 0.f) << mirror;
      EXPECT_LT(m.x, 1.f) << mirror;
      EXPECT_GT(m.y, 0.15f) << mirror;
      EXPECT_LT(m.y, 0.55f) << mirror;
    }
  }
}

TEST_F(CockpitTest, NeedlesPointAtTheValueOnTheirDial) {
  Start("Lynx600");  // speed and rpm needles
  ASSERT_NE(cockpit->speedNeedle, nullptr);
  ASSERT_NE(cockpit->rpmNeedle, nullptr);
  // Switched off so that the values written below change just through the steps called by hand.
  bike->SetEnabled(false);
  const InstrumentCluster& c = bike->cluster;
  // A needle points along its own +y when unrotated, so turning that axis by its rotation gives
  // the direction of the tip.
  auto tip = [](const engine::GameObject* needle) { return needle->transform.localRotation * glm::vec3(0, 1, 0); };
  struct Case {
    float fraction;  // of the dial's full scale
    float x, y;      // where the tip points on the face (x to the rider's right)
  };
  // The dial sweeps 270° clockwise: zero lies at the lower left, 135° before the top, half scale
  // points straight up, and full scale lies at the lower right. The 0.707 is the sine and cosine
  // of 45°.
  for (const Case k : {Case{0.f, -0.707f, -0.707f}, Case{0.5f, 0.f, 1.f}, Case{1.f, 0.707f, -0.707f}}) {
    bike->curSpeed = Kmh(k.fraction * c.maxAnalogSpeedIndicatorValue);
    bike->curRpm = k.fraction * c.maxAnalogRpmIndicatorValue;
    bike->PhysicsStep();
    cockpit->LateUpdate();
    for (const engine::GameObject* needle : {cockpit->speedNeedle, cockpit->rpmNeedle}) {
      const glm::vec3 t = tip(needle);
      EXPECT_NEAR(t.x, k.x, 2e-3) << needle->name << " at " << k.fraction;
      EXPECT_NEAR(t.y, k.y, 2e-3) << needle->name << " at " << k.fraction;
    }
  }
}

TEST_F(CockpitTest, DigitalReadoutsShowSpeedRpmAndGear) {
  Start("Kestrel390");  // all digital
  bike->SetEnabled(false);
  const auto& digits = BikeCockpit::DigitMeshes();
  // Turns a read-out back into text by finding each digit's mesh in the shared table, where
  // entries 0 to 9 are the numerals and entry 10 is the blank. A mesh that is not in the table
  // adds no character, so the comparison fails.
  auto shown = [&](const BikeCockpit::Readout& r) {
    std::string s;
    for (const engine::MeshRenderer* d : r.digits) {
      for (size_t i = 0; i < digits.size(); ++i) {
        if (d->mesh == digits[i]) s += i == 10 ? ' ' : static_cast<char>('0' + i);
      }
    }
    return s;
  };
  struct Case {
    float kmh, rpm;
    int gear;
    const char *speed, *rpmText, *gearText;
  };
  // Values are cut, not rounded: 7.9 km/h shows 7, and 9350 rpm shows 9300, in whole hundreds.
  // Blanks fill the left side. The gear shown is one less than curGear, because the first driving
  // gear has index 2.
  for (const Case c : {Case{187.4f, 9350, 5, "187", " 9300", "4"}, Case{7.9f, 1000, 2, "  7", " 1000", "1"}}) {
    bike->curSpeed = Kmh(c.kmh);
    bike->curRpm = c.rpm;
    bike->curGear = c.gear;
    bike->PhysicsStep();
    cockpit->LateUpdate();
    EXPECT_EQ(shown(cockpit->speedDigits), c.speed);
    EXPECT_EQ(shown(cockpit->rpmDigits), c.rpmText);
    EXPECT_EQ(shown(cockpit->gearDigit), c.gearText);
    int lit = 0;
    for (const engine::MeshRenderer* s : cockpit->rpmBar) lit += s->visible ? 1 : 0;
    // Adding 0.5 before the cast rounds to the nearest segment: half the maximum rpm on a bar of
    // 11 would give 5.5 + 0.5, so 6 lit.
    EXPECT_EQ(lit, static_cast<int>(c.rpm / bike->MaxEngineRPM * static_cast<float>(cockpit->rpmBar.size()) + 0.5f));
  }
}

TEST_F(CockpitTest, TheDisplayTakesTheBikesDisplayColour) {
  for (const TimeOfDay t : {TimeOfDay::Noon, TimeOfDay::Night}) {
    // Set before the bike is built, since the bike takes its display colour from the time of day.
    GameStateManager::timeOfDay = t;
    Start("Kestrel390");
    Frames(1);
    const glm::vec4 expected = t == TimeOfDay::Noon ? bike->cluster.digitalIndicatorColorDay
                                                    : bike->cluster.digitalIndicatorColorNight;
    EXPECT_EQ(bike->digitalIndicatorColor, expected);
    // The material is checked as well as the bike's field, to show that the colour reaches what is
    // drawn.
    EXPECT_EQ(cockpit->displayMaterial->Color(), expected);
  }
}

}  // namespace
