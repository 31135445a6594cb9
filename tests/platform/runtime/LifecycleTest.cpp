/*
 * Checks when the runtime calls a component's lifecycle methods, and what happens to objects when
 * they are deactivated, destroyed or left behind by a scene switch. Most tests attach small
 * components that write each call into one shared journal, advance the runtime by whole frames and
 * compare the journal with an exact list. An exact list also catches calls that are extra or out
 * of order. Later tests cover background loading, the scene singleton, lookups and objects that
 * remove themselves while waking.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/runtime/Runtime.h"
#include "support/Support.h"

using engine::Component;
using engine::GameObject;
using engine::Runtime;
using testing_support::Step;

namespace {
// Shared by all components and tests in this file, so it shows the order of calls across objects.
// SetUp clears it before each test.
std::vector<std::string> journal;

class Recorder : public Component {
 public:
  // The order is set in the constructor, so it is known before the runtime attaches the component.
  explicit Recorder(std::string n, int order = 0) : name(std::move(n)) { executionOrder = order; }
  std::string name;
  void Awake() override { journal.push_back(name + ".Awake"); }
  void OnEnable() override { journal.push_back(name + ".OnEnable"); }
  void Start() override { journal.push_back(name + ".Start"); }
  void Update() override { journal.push_back(name + ".Update"); }
  void LateUpdate() override { journal.push_back(name + ".LateUpdate"); }
  void OnDisable() override { journal.push_back(name + ".OnDisable"); }
  void OnDestroy() override { journal.push_back(name + ".OnDestroy"); }
};

// Spawns another object from inside its Awake, as the run driver does with the bike.
class Spawner : public Component {
 public:
  Recorder* spawned = nullptr;
  void Awake() override {
    journal.push_back("spawner.Awake");
    GameObject* child = engine::CreateObject("child");
    spawned = child->AddComponent<Recorder>("child");
    // Written after the child's own entries only if AddComponent wakes the child before returning.
    // The label also records whether the child already knows its object.
    journal.push_back(spawned->gameObject() ? "spawner.after" : "spawner.none");
  }
};

// Each test gets a fresh Runtime, but the journal is global and must be emptied by hand.
class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override { journal.clear(); }
  Runtime rt;
};
}  // namespace

TEST_F(LifecycleTest, FirstFrameRunsAwakeEnableStartUpdateInOrder) {
  GameObject* obj = rt.CreateObject("a");
  obj->AddComponent<Recorder>("a");
  Step(rt, 1);
  const std::vector<std::string> expected{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"};
  EXPECT_EQ(journal, expected);
}

TEST_F(LifecycleTest, ObjectCreatedInsideAwakeIsAwakeAtOnce) {
  rt.CreateObject("s")->AddComponent<Spawner>();
  // No frame has run, so these calls came from AddComponent itself. Start is absent because it
  // waits for the first frame.
  const std::vector<std::string> expected{"spawner.Awake", "child.Awake", "child.OnEnable", "spawner.after"};
  EXPECT_EQ(journal, expected);
}

TEST_F(LifecycleTest, UpdateOrderIsPriorityThenCreation) {
  rt.CreateObject("late")->AddComponent<Recorder>("late", 10);
  rt.CreateObject("first")->AddComponent<Recorder>("first", -5);
  rt.CreateObject("second")->AddComponent<Recorder>("second", -5);
  Step(rt, 1);
  // Throws away the first frame with its Awake, OnEnable and Start entries, leaving one frame of
  // plain updates to compare.
  journal.clear();
  Step(rt, 1);
  // Order -5 runs before 10, and the two at -5 keep their creation order. Every Update finishes
  // before the first LateUpdate.
  const std::vector<std::string> expected{"first.Update",     "second.Update",     "late.Update",
                                          "first.LateUpdate", "second.LateUpdate", "late.LateUpdate"};
  EXPECT_EQ(journal, expected);
}

TEST_F(LifecycleTest, DeactivationStopsUpdatesAndReactivationResumesWithoutSecondStart) {
  GameObject* parent = rt.CreateObject("p");
  GameObject* child = rt.CreateObject("c", parent);
  child->AddComponent<Recorder>("c");
  Step(rt, 1);
  journal.clear();
  // The parent is switched off, not the child, so this also shows that the state reaches down the
  // hierarchy. OnDisable comes once, however many frames follow.
  parent->SetActive(false);
  Step(rt, 3);
  EXPECT_EQ(journal, (std::vector<std::string>{"c.OnDisable"}));
  journal.clear();
  parent->SetActive(true);
  Step(rt, 1);
  EXPECT_EQ(journal, (std::vector<std::string>{"c.OnEnable", "c.Update", "c.LateUpdate"}));
}

TEST_F(LifecycleTest, InactiveObjectWakesOnFirstActivation) {
  GameObject* obj = rt.CreateObject("x");
  // Must come before AddComponent, which would otherwise wake the component at once.
  obj->SetActive(false);
  obj->AddComponent<Recorder>("x");
  Step(rt, 2);
  EXPECT_TRUE(journal.empty());
  obj->SetActive(true);
  // Checked without a step in between: the late Awake and OnEnable happen inside SetActive.
  EXPECT_EQ(journal, (std::vector<std::string>{"x.Awake", "x.OnEnable"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrame) {
  class SelfDestroyer : public Component {
   public:
    void Update() override {
      engine::Destroy(gameObject());
      // Still runs after Destroy, so the object has to stay readable for the rest of the frame
      // while it already reports itself as destroyed.
      journal.push_back(gameObject()->IsDestroyed() ? "marked" : "alive");
    }
    void OnDestroy() override { journal.push_back("gone"); }
  };
  rt.CreateObject("d")->AddComponent<SelfDestroyer>();
  // Taken before the step, while the object still counts.
  const size_t before = rt.ObjectCount();
  Step(rt, 1);
  EXPECT_EQ(journal, (std::vector<std::string>{"marked", "gone"}));
  EXPECT_EQ(rt.ObjectCount(), before - 1);
}

TEST_F(LifecycleTest, SceneSwitchKeepsOnlyDontDestroyOnLoadObjects) {
  rt.RegisterScene("one", [] { engine::CreateObject("sceneObject")->AddComponent<Recorder>("one"); });
  rt.RegisterScene("two", [] { engine::CreateObject("other"); });
  rt.LoadScene("one");
  // Created after scene one is loaded, and marked before the switch that would otherwise remove
  // it.
  GameObject* keeper = rt.CreateObject("keeper");
  rt.DontDestroyOnLoad(keeper);
  Step(rt, 1);
  journal.clear();
  rt.LoadScene("two");
  // No step was needed: the old scene is torn down inside LoadScene, with OnDisable before
  // OnDestroy.
  EXPECT_EQ(journal, (std::vector<std::string>{"one.OnDisable", "one.OnDestroy"}));
  EXPECT_EQ(rt.Find("sceneObject"), nullptr);
  EXPECT_EQ(rt.Find("keeper"), keeper);
  EXPECT_NE(rt.Find("other"), nullptr);
  EXPECT_EQ(rt.ActiveSceneName(), "two");
  EXPECT_FALSE(rt.LoadScene("missing"));
}

TEST_F(LifecycleTest, BackgroundLoadReportsProgressThenSwitches) {
  int prepared = 0;
  engine::SceneDefinition def;
  def.build = [] { engine::CreateObject("loaded"); };
  for (int i = 0; i < 4; ++i) def.preparation.push_back([&prepared] { ++prepared; });
  rt.RegisterScene("heavy", def);
  auto load = rt.LoadSceneAsync("heavy");
  ASSERT_TRUE(load);
  // Holds the finished load back, so the waiting state can be observed before the switch.
  load->allowSceneActivation = false;
  // Below any real progress, so the first comparison passes even at 0.
  float last = -1;
  // Two frames more than there are preparation steps, to show that progress stops at 0.9 and does
  // not run on to 1 while activation is held.
  for (int i = 0; i < 6; ++i) {
    Step(rt, 1);
    EXPECT_GE(load->progress, last);
    last = load->progress;
  }
  EXPECT_EQ(prepared, 4);
  EXPECT_FLOAT_EQ(load->progress, 0.9f);
  EXPECT_FALSE(load->isDone);
  load->allowSceneActivation = true;
  Step(rt, 2);
  EXPECT_TRUE(load->isDone);
  EXPECT_FLOAT_EQ(load->progress, 1.f);
  EXPECT_NE(rt.Find("loaded"), nullptr);
}

namespace {
class Manager : public engine::SceneSingleton<Manager> {};
}  // namespace

TEST_F(LifecycleTest, SceneSingletonFindsCachesAndNoticesDestruction) {
  EXPECT_EQ(Manager::Instance(), nullptr);
  GameObject* obj = rt.CreateObject("m");
  Manager* m = obj->AddComponent<Manager>();
  EXPECT_EQ(Manager::Instance(), m);
  EXPECT_FALSE(Manager::IsDestroyed());
  // Called outside a frame, and the singleton must notice at once: the cached pointer may not be
  // handed out again.
  rt.Destroy(obj);
  EXPECT_TRUE(Manager::IsDestroyed());
  EXPECT_EQ(Manager::Instance(), nullptr);
}

TEST_F(LifecycleTest, FindByNameTagAndChildPath) {
  GameObject* bike = rt.CreateObject("Bike");
  bike->tag = "Motor";
  GameObject* bar = rt.CreateObject("Handlebar", bike);
  GameObject* grip = rt.CreateObject("GripLeft", bar);
  EXPECT_EQ(rt.FindWithTag("Motor"), bike);
  // Each part of the path names a direct child of the one before, whereas FindDescendant searches
  // at any depth.
  EXPECT_EQ(bike->FindChild("Handlebar/GripLeft"), grip);
  EXPECT_EQ(bike->FindChild("GripLeft"), nullptr);  // not a direct child
  EXPECT_EQ(bike->FindDescendant("GripLeft"), grip);
  bike->SetActive(false);
  // The tag search skips inactive objects.
  EXPECT_EQ(rt.FindWithTag("Motor"), nullptr);
}

namespace {
// A component that removes its own object as it wakes (a duplicate of a process-wide manager).
class SelfRemover : public Component {
 public:
  // Asks for removal while AddComponent is still at work on this very object, the awkward moment
  // the next test is about.
  void Awake() override { engine::Destroy(gameObject()); }
};
}  // namespace

TEST_F(LifecycleTest, AnObjectDestroyedInsideItsOwnAwakeGoesSafelyOutsideAFrame) {
  rt.RegisterScene("dup", [] { engine::CreateObject("duplicate")->AddComponent<SelfRemover>(); });
  rt.LoadScene("dup");                                          // built outside any frame
  EXPECT_EQ(rt.Find("duplicate"), nullptr);
  GameObject* direct = rt.CreateObject("direct");
  // The returned pointer is not kept, because the object can no longer be found once the call is
  // over.
  direct->AddComponent<SelfRemover>();                          // and added by hand
  EXPECT_EQ(rt.Find("direct"), nullptr);
  // One more frame, to show that the runtime still steps normally after both removals.
  Step(rt, 1);
}
