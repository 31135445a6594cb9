/*
 * Checks when trigger volumes start and stop overlapping, who is told, and what the overlap
 * queries return. The tests place volumes, run physics steps and then compare what the Recorder
 * components noted, or ask the world about a pair directly. Enter and exit events come out of
 * steps or destroys, while the sphere and box queries read positions at the moment of the call.
 * Timing matters for destruction: inside a frame it is held back until the frame's end, outside
 * one it is immediate, so some tests act from a component's Update or callback and others between
 * frames.
 */
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "PhysicsFixture.h"
#include "platform/runtime/Log.h"

namespace physics_test {
namespace {

using engine::GameObject;
using engine::TriggerVolume;

TEST_F(PhysicsTest, PassingThroughGivesOneEnterThenOneExitOnBothSides) {
  GameObject* gate = Object("gate", {0, 0, 10});
  TriggerVolume* gateVolume = Box(gate, {4, 2, 1});
  Recorder* gateLog = Listen(gate);
  GameObject* rider = Object("rider", {0, 0, 0});
  TriggerVolume* riderVolume = Ball(rider, 0.5f);
  Recorder* riderLog = Listen(rider);
  rider->AddComponent<Mover>()->velocity = {0, 0, 10};  // 0.2 m per step

  Steps(100);  // 20 m: in at z = 9, out past z = 11

  ASSERT_EQ(riderLog->hits.size(), 2u);
  EXPECT_TRUE(riderLog->hits[0].enter);
  EXPECT_FALSE(riderLog->hits[1].enter);
  EXPECT_EQ(riderLog->hits[0].other, gateVolume);
  EXPECT_EQ(riderLog->hits[1].other, gateVolume);
  // The box spans z 9.5 to 10.5 and the ball adds 0.5 on each side, so contact lasts 2 m, or 10
  // steps of 0.2 m. One step of slack covers rounding at the edges.
  EXPECT_NEAR(static_cast<double>(riderLog->hits[1].step - riderLog->hits[0].step), 10.0, 1.0);
  ASSERT_EQ(gateLog->hits.size(), 2u);
  EXPECT_EQ(gateLog->hits[0].other, riderVolume);
  EXPECT_EQ(gateLog->hits[0].step, riderLog->hits[0].step);
  EXPECT_EQ(world.OverlapCount(), 0u);
}

TEST_F(PhysicsTest, TeleportsEndAndStartOverlapsWithinOneStep) {
  GameObject* a = Object("a", {0, 0, 0});
  Box(a, {2, 2, 2});
  GameObject* b = Object("b", {0, 0, 100});
  Box(b, {2, 2, 2});
  GameObject* rider = Object("rider", {0, 0, 0});
  Ball(rider, 0.5f);
  Recorder* log = Listen(rider);
  std::vector<std::string> order;
  log->log = &order;

  Steps(3);
  rider->transform.SetPosition({0, 0, 100});  // straight from a into b
  Steps(3);
  rider->transform.SetPosition({0, 0, 5000});
  Steps(1);
  // Each entry is the sign, the listener's name and the other object's name. Leaving a must come
  // before entering b, though one step finds both.
  EXPECT_EQ(order, (std::vector<std::string>{"+rider/a", "-rider/a", "+rider/b", "-rider/b"}));
  EXPECT_EQ(log->hits[1].step, log->hits[2].step) << "the exit and the enter come in the same step";
}

// How a side can go away, and whether its own object still hears the exit.
struct GoneCase {
  const char* name;
  std::function<void(GameObject& obj, TriggerVolume& volume)> end;
  std::function<void(GameObject& obj, TriggerVolume& volume)> undo;  // empty when final
  // False where the whole object goes, because its recorder goes inactive or is destroyed with it;
  // true where the object lives on without the contact.
  bool ownSideHearsExit;
};

class EndingOverlap : public PhysicsTest, public ::testing::WithParamInterface<GoneCase> {};

// Runs a function in the Update of the next frame, as game code would.
class Script : public engine::Component {
 public:
  std::function<void()> once;
  void Update() override {
    // A moved-from std::function holds an unspecified value, so once is cleared by hand. That
    // happens before the call, which keeps f from running again next frame and lets it set a new
    // once.
    if (auto f = std::move(once)) {
      once = nullptr;
      f();
    }
  }
};

TEST_P(EndingOverlap, TheOtherSideHearsOneExit) {
  const GoneCase& c = GetParam();
  GameObject* stay = Object("stay", {0, 0, 0});
  Box(stay, {2, 2, 2});
  Recorder* stayLog = Listen(stay);
  GameObject* parent = Object("parent", {0, 0, 0});
  GameObject* going = Object("going", {0, 0, 0.5f}, parent);
  TriggerVolume* goingVolume = Box(going, {1, 1, 1});
  Recorder* goingLog = Listen(going);
  // On an object of its own, so that switching off or destroying the others cannot stop the script
  // or delete it while its function runs.
  Script* script = Object("script", {0, 0, 0})->AddComponent<Script>();

  Steps(2);
  ASSERT_EQ(stayLog->Count(true), 1);
  // The lambda holds references to locals; it runs during the Steps call below, while they are
  // still alive. Running in Update puts the ending inside a frame, where a destroy waits for the
  // frame's end.
  script->once = [&] { c.end(*going, *goingVolume); };
  Steps(3);
  EXPECT_EQ(stayLog->Count(true), 1) << c.name;
  EXPECT_EQ(stayLog->Count(false), 1) << c.name;
  EXPECT_EQ(world.OverlapCount(), 0u);
  // Cases without an undo end here: goingLog may have been destroyed with its object, so it must
  // not be read.
  if (!c.undo) return;
  EXPECT_EQ(goingLog->Count(false), c.ownSideHearsExit ? 1 : 0) << c.name;
  c.undo(*going, *goingVolume);
  Steps(2);
  EXPECT_EQ(stayLog->Count(true), 2) << c.name << ": back again means a new enter";
  EXPECT_EQ(goingLog->Count(true), 2) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Physics, EndingOverlap,
    ::testing::Values(
        GoneCase{"deactivated", [](GameObject& o, TriggerVolume&) { o.SetActive(false); },
                 [](GameObject& o, TriggerVolume&) { o.SetActive(true); }, false},
        GoneCase{"parent deactivated", [](GameObject& o, TriggerVolume&) { o.Parent()->SetActive(false); },
                 [](GameObject& o, TriggerVolume&) { o.Parent()->SetActive(true); }, false},
        GoneCase{"volume disabled", [](GameObject&, TriggerVolume& v) { v.SetEnabled(false); },
                 [](GameObject&, TriggerVolume& v) { v.SetEnabled(true); }, true},
        GoneCase{"teleported away",
                 [](GameObject& o, TriggerVolume&) {
                   o.transform.SetPosition({0, 50, 0});
                 },
                 [](GameObject& o, TriggerVolume&) {
                   o.transform.SetPosition({0, 0, 0.5f});
                 },
                 true},
        GoneCase{"object destroyed", [](GameObject& o, TriggerVolume&) { engine::Destroy(&o); }, nullptr, false},
        GoneCase{"parent destroyed", [](GameObject& o, TriggerVolume&) { engine::Destroy(o.Parent()); }, nullptr,
                 false},
        GoneCase{"volume destroyed", [](GameObject&, TriggerVolume& v) { engine::Destroy(&v); }, nullptr, true}),
    [](const auto& test) {
      std::string name = test.param.name;
      for (char& ch : name) ch = ch == ' ' ? '_' : ch;
      return name;
    });

TEST_F(PhysicsTest, CallbacksMayDestroyOrSwitchOffWhatTheyTouch) {
  // Collecting cash destroys it from inside the enter; a kick switches its own volume off.
  GameObject* bike = Object("bike", {0, 0, 0});
  Box(bike, {1, 1, 2});
  Recorder* bikeLog = Listen(bike);
  // Along z the bike covers -1 to 1, the cash 0.75 to 1.25, the kick -0.75 to -0.25 and next 1.15
  // to 1.65. The bike therefore meets both cash and kick, and the cash meets next as well.
  GameObject* cash = Object("cash", {0, 0, 1.f});
  Box(cash, {0.5f, 0.5f, 0.5f});
  GameObject* kick = Object("kick", {0, 0, -0.5f});
  TriggerVolume* kickVolume = Box(kick, {0.5f, 0.5f, 0.5f});
  Recorder* kickLog = Listen(kick);
  GameObject* nextToCash = Object("next", {0, 0, 1.4f});  // touches the cash, not the bike
  Box(nextToCash, {0.5f, 0.5f, 0.5f});
  Recorder* nextLog = Listen(nextToCash);
  bikeLog->onEnter = [&](engine::Component& other) {
    if (other.Object().name == "cash") engine::Destroy(other.gameObject());
  };
  // Disabling the volume inside its own enter does not send the exit at once: the pair ends in the
  // following step.
  kickLog->onEnter = [&](engine::Component&) { kickVolume->SetEnabled(false); };

  Steps(1);
  EXPECT_EQ(rt.Find("cash"), nullptr);
  EXPECT_TRUE(nextLog->hits.empty()) << "cash gone before its turn: no enter from it";
  EXPECT_EQ(bikeLog->Count(true), 2);
  EXPECT_EQ(bikeLog->Count(false), 1) << "the cash's exit at the end of its frame";
  Steps(1);
  EXPECT_EQ(bikeLog->Count(false), 2) << "the kick's exit in the next step";
  EXPECT_EQ(kickLog->Count(false), 1);
  EXPECT_EQ(world.OverlapCount(), 0u);

  // Outside a frame a destroy is immediate, even in the middle of the world's own step.
  GameObject* more = Object("cash", {0, 0, 0.2f});
  Box(more, {0.5f, 0.5f, 0.5f});
  GameObject* other = Object("cash", {0, 0, -0.2f});
  Box(other, {0.5f, 0.5f, 0.5f});
  // Called directly, not through a frame, so Destroy in the bike's callback deletes the cash while
  // the world is still working through its pairs. The two new boxes also overlap each other, from
  // z -0.05 to 0.05, so a pair may lose a side before its turn.
  world.FixedStep();
  EXPECT_EQ(rt.Find("cash"), nullptr);
  // The two earlier meetings plus two new ones, each entered and left. Counts alone are read
  // because hits keeps raw pointers, some of them to volumes that are now deleted.
  EXPECT_EQ(bikeLog->Count(true), 4);
  EXPECT_EQ(bikeLog->Count(false), 4);
}

// Every volume here is centred on the origin, so geometry alone would make them all overlap. A
// pair is left out when both volumes share one object or one side is an ancestor of the other.
TEST_F(PhysicsTest, OneHierarchyNeverMeetsItselfButSiblingsDo) {
  GameObject* root = Object("root", {0, 0, 0});
  Box(root, {4, 4, 4});
  Box(root, {3, 3, 3});  // a second volume on the same object
  GameObject* child = Object("child", {0, 0, 0}, root);
  Box(child, {2, 2, 2});
  GameObject* grandchild = Object("grandchild", {0, 0, 0}, child);
  Ball(grandchild, 1.f);
  Recorder* logs[] = {Listen(root), Listen(child), Listen(grandchild)};
  Steps(2);
  for (Recorder* r : logs) EXPECT_TRUE(r->hits.empty()) << r->Object().name;

  GameObject* sibling = Object("sibling", {0, 0, 0}, root);
  Box(sibling, {1, 1, 1});
  Steps(1);
  // The sibling meets child and grandchild, never root.
  EXPECT_EQ(logs[0]->Count(true), 0);
  EXPECT_EQ(logs[1]->Count(true), 1);
  EXPECT_EQ(logs[2]->Count(true), 1);

  // Re-parenting into one hierarchy ends the overlap.
  sibling->SetParent(grandchild);
  // The sibling now hangs below grandchild, which makes root, child and grandchild all its
  // ancestors; both open pairs must close although nothing moved in the world.
  Steps(1);
  EXPECT_EQ(logs[1]->Count(false), 1);
  EXPECT_EQ(logs[2]->Count(false), 1);
}

// Volumes meet when each one's mask has the bit of the other's layer. Masks 1 << 5 and 1 << 3 fit
// layers 3 and 5; with mask 1 << 4 on layer 3, bit 5 is missing and the pair fails although the
// other side accepts every layer.
TEST_F(PhysicsTest, LayerMasksMustAgreeBothWays) {
  struct Case {
    uint32_t layerA, maskA, layerB, maskB;
    bool meets;
  };
  const Case cases[] = {
      {0, engine::kAllLayers, 0, engine::kAllLayers, true},
      {3, engine::kAllLayers, 5, engine::kAllLayers, true},
      {3, 1u << 5, 5, 1u << 3, true},
      {3, 1u << 4, 5, engine::kAllLayers, false},
      {3, engine::kAllLayers, 5, ~(1u << 3), false},
      {31, 1u << 31, 31, 1u << 31, true},
      {2, 0, 2, engine::kAllLayers, false},
  };
  float z = 0;
  std::vector<std::pair<const Case*, std::pair<TriggerVolume*, TriggerVolume*>>> made;
  for (const Case& c : cases) {
    // Pairs stand 100 m apart so that volumes of different cases cannot meet; inside a pair the
    // boxes overlap by 0.5 m.
    z += 100;
    GameObject* a = Object("a", {0, 0, z});
    a->layer = c.layerA;
    TriggerVolume* va = Box(a, {1, 1, 1});
    va->collidesWith = c.maskA;
    GameObject* b = Object("b", {0, 0, z + 0.5f});
    b->layer = c.layerB;
    TriggerVolume* vb = Box(b, {1, 1, 1});
    vb->collidesWith = c.maskB;
    made.push_back({&c, {va, vb}});
  }
  Steps(1);
  for (const auto& [c, volumes] : made) {
    EXPECT_EQ(world.AreOverlapping(*volumes.first, *volumes.second), c->meets)
        << "layers " << c->layerA << "/" << c->layerB << " masks " << c->maskA << "/" << c->maskB;
  }
  // Changing a mask takes effect in the next step.
  made[0].second.first->collidesWith = 0;
  Steps(1);
  EXPECT_FALSE(world.AreOverlapping(*made[0].second.first, *made[0].second.second));
}

TEST_F(PhysicsTest, ShapesUseTheirWorldPoseAndScale) {
  const glm::quat yaw45 = glm::angleAxis(glm::radians(45.f), glm::vec3(0, 1, 0));
  const glm::quat yaw90 = glm::angleAxis(glm::radians(90.f), glm::vec3(0, 1, 0));
  const glm::quat tiltA = yaw45 * glm::angleAxis(glm::radians(15.f), glm::vec3(1, 0, 0));
  const glm::quat tiltB =
      glm::angleAxis(glm::radians(45.f), glm::vec3(1, 0, 0)) * glm::angleAxis(glm::radians(30.f), glm::vec3(0, 0, 1));
  struct Side {
    bool sphere = false;
    glm::vec3 size{1.f};  // box edges, or the radius in x
    glm::vec3 position{0.f};
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 scale{1.f};  // of the parent, as in a model
    glm::vec3 center{0.f};
    Side Turned(const glm::quat& q) const {
      Side s = *this;
      s.rotation = q;
      return s;
    }
    Side Scaled(const glm::vec3& v) const {
      Side s = *this;
      s.scale = v;
      return s;
    }
    Side Centred(const glm::vec3& c) const {
      Side s = *this;
      s.center = c;
      return s;
    }
  };
  auto box = [](const glm::vec3& size, const glm::vec3& at) { return Side{false, size, at}; };
  auto ball = [](float radius, const glm::vec3& at) { return Side{true, glm::vec3(radius), at}; };
  const glm::vec3 origin(0.f);
  struct Case {
    const char* name;
    Side a, b;
    bool meets;
  };
  // Spheres touch at 0.5 + 0.5 = 1, ball and box face at 1 + 0.5 = 1.5. Turned by 45 degrees, the
  // box has a face 1 from its centre along the diagonal; the ball at (1.2, 0, 1.2) is about 1.70
  // out, less 0.2 leaves 1.50, so it misses. The small box reaches 0.28 along that diagonal: 1.70
  // - 0.28 = 1.42 misses, 1.20 - 0.28 = 0.92 meets. Radius 0.5 scaled by 4 reaches 2, past 2.05 -
  // 0.1 = 1.95.
  const Case cases[] = {
      {"spheres just apart", ball(0.5f, origin), ball(0.5f, {1.01f, 0, 0}), false},
      {"spheres just touching", ball(0.5f, origin), ball(0.5f, {0.99f, 0, 0}), true},
      {"sphere on a box face", box({2, 2, 2}, origin), ball(0.5f, {1.49f, 0, 0}), true},
      {"sphere off a box face", box({2, 2, 2}, origin), ball(0.5f, {1.51f, 0, 0}), false},
      // Inside the turned box's world bounds, but beyond its corner.
      {"sphere by a turned box's corner", box({2, 2, 2}, origin).Turned(yaw45), ball(0.2f, {1.2f, 0, 1.2f}), false},
      {"box by a turned box's corner", box({2, 2, 2}, origin).Turned(yaw45), box(glm::vec3(0.4f), {1.2f, 0, 1.2f}),
       false},
      {"box into a turned box's face", box({2, 2, 2}, origin).Turned(yaw45), box(glm::vec3(0.4f), {0.85f, 0, 0.85f}),
       true},
      // Edge against edge: no face of either box separates them, only the cross of two edges.
      {"crossed edges apart", box({1, 1, 1}, origin).Turned(tiltA),
       box({1, 1, 1}, {-1.05f, -1.1f, 0.55f}).Turned(tiltB), false},
      {"crossed edges meeting", box({1, 1, 1}, origin).Turned(tiltA),
       box({1, 1, 1}, {-0.735f, -0.77f, 0.385f}).Turned(tiltB), true},
      {"scaled box reaches", box({1, 1, 1}, origin).Scaled({3, 3, 3}), ball(0.1f, {1.55f, 0, 0}), true},
      {"sphere scales by its largest axis", ball(0.5f, origin).Scaled({1, 4, 1}), ball(0.1f, {2.05f, 0, 0}), true},
      {"centre offset turns with the object", box({1, 1, 1}, origin).Turned(yaw90).Centred({0, 0, 5}),
       ball(0.1f, {5, 0, 0}), true},
      {"centre offset not left behind", box({1, 1, 1}, origin).Turned(yaw90).Centred({0, 0, 5}), ball(0.1f, {0, 0, 5}),
       false},
      {"mirrored object mirrors the offset", box({1, 1, 1}, origin).Scaled({-1, 1, 1}).Centred({2, 0, 0}),
       ball(0.1f, {-2, 0, 0}), true},
  };
  float z = 0;
  std::vector<std::pair<TriggerVolume*, TriggerVolume*>> made;
  // The holder carries the scale and the case's z, the child the position, rotation and volume.
  // The scale therefore acts after the child's rotation and would stretch its position too; the
  // scaled cases keep that at the origin.
  auto place = [&](const Side& s, const char* name) {
    GameObject* holder = Object(name, {0, 0, z});
    holder->transform.localScale = s.scale;
    GameObject* o = Object(name, s.position, holder);
    o->transform.localRotation = s.rotation;
    auto* v = o->AddComponent<TriggerVolume>();
    if (s.sphere) {
      v->SetSphere(s.size.x, s.center);
    } else {
      v->SetBox(s.size, s.center);
    }
    return v;
  };
  for (const Case& c : cases) {
    z += 100;
    made.push_back({place(c.a, "a"), place(c.b, "b")});
  }
  Steps(1);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(world.AreOverlapping(*made[i].first, *made[i].second), cases[i].meets) << cases[i].name;
  }
}

TEST_F(PhysicsTest, OverlapQueriesReadTheWorldAsItStands) {
  GameObject* near = Object("near", {0, 0, 10});
  TriggerVolume* nearVolume = Ball(near, 1.f);
  GameObject* far = Object("far", {0, 0, 30});
  Box(far, {2, 2, 2});
  GameObject* coded = Object("coded", {0, 0, 11});
  coded->layer = 4;
  TriggerVolume* codedVolume = Box(coded, {1, 1, 1});
  GameObject* off = Object("off", {0, 0, 10});
  Box(off, {1, 1, 1})->SetEnabled(false);

  std::vector<TriggerVolume*> out{nullptr, nullptr};  // cleared by the query
  // Reaches from z 8 to 12: near and coded are in, far starts at 29 and off is disabled. No step
  // has run, so the query cannot lean on pairs found earlier.
  EXPECT_EQ(world.OverlapSphere({0, 0, 10}, 2.f, out), 2u);
  EXPECT_EQ(out, (std::vector<TriggerVolume*>{nearVolume, codedVolume}));
  EXPECT_EQ(world.OverlapSphere({0, 0, 10}, 2.f, out, 1u << 4), 1u);
  EXPECT_EQ(out.front(), codedVolume);
  EXPECT_EQ(world.OverlapBox({0, 0, 20}, {1, 1, 1}, glm::quat(1, 0, 0, 0), out), 0u);
  far->transform.SetPosition({0, 0, 20});  // no step needed: positions are read now
  EXPECT_EQ(world.OverlapBox({0, 0, 20}, {1, 1, 1}, glm::quat(1, 0, 0, 0), out), 1u);
  EXPECT_EQ(world.OverlapSphere({0, 0, NAN}, 1.f, out), 0u);
}

TEST_F(PhysicsTest, ABrokenTransformIsLeftOutWithAWarning) {
  GameObject* a = Object("a", {0, 0, 0});
  Box(a, {1, 1, 1});
  GameObject* bad = Object("bad", {0, 0, 0});
  Box(bad, {1, 1, 1});
  Recorder* log = Listen(a);
  // Both boxes sit at the origin, so the NaN alone keeps them from meeting; once x is restored,
  // the next step gives an ordinary enter.
  bad->transform.localPosition.x = NAN;
  engine::Log::ClearRecent();
  Steps(3);
  EXPECT_TRUE(log->hits.empty());
  EXPECT_NE(engine::Log::Recent().find("non-finite"), std::string::npos);
  bad->transform.localPosition = {0, 0, 0};
  Steps(1);
  EXPECT_EQ(log->Count(true), 1);
}

}  // namespace
}  // namespace physics_test
