/*
 * Builds a demo scene whose parts exercise the runtime and count what happened. RegisterEngineDemo
 * hands over a builder; when it runs, BuildDemo zeroes the shared counters and creates a root, a
 * gate and the movers. From then on the movers, blinkers, gate and tweens each bump their own
 * fields, and DemoReport copies the totals into the JSON report.
 */
#include "platform/app/EngineDemo.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/physics/TriggerVolume.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Tween.h"

namespace engine {
namespace {

// Totals over the whole scene, not per object: with 200 movers, ten fixed steps add 2000 to
// fixedSteps.
struct DemoCounters {
  int64_t sequenceSteps = 0;
  int64_t tweenLoops = 0;
  int64_t fixedSteps = 0;
  int64_t wraps = 0;
  int64_t gateEnters = 0;
  int64_t gateExits = 0;
};
DemoCounters counters;

// Rides along +Z and wraps back, weaving across the lanes like traffic.
class DemoMover : public Component {
 public:
  float speed = 20;      // units per second
  float weave = 1.5f;    // lateral amplitude, units
  float phase = 0;
  void FixedUpdate() override {
    auto& p = transform().localPosition;
    p.z += speed * Time::DeltaTime();
    if (p.z > 400.f) {
      // Subtracting the length instead of setting zero keeps the overshoot, so 400.5 becomes 0.5.
      p.z -= 400.f;
      ++counters.wraps;
    }
    ++counters.fixedSteps;
  }
  void Update() override {
    phase += Time::DeltaTime();
    // x is rebuilt from baseX on every update, so a sideways move has to change baseX. FixedUpdate
    // moves only z.
    transform().localPosition.x = baseX + weave * std::sin(phase);
  }
  float baseX = 0;
};

// A sequence that uses every kind of wait, forever.
class DemoBlinker : public Component {
 public:
  GameObject* lamp = nullptr;
  void Start() override { StartSequence(Blink()); }
  Sequence Blink() {
    for (;;) {
      if (lamp) lamp->SetActive(!lamp->ActiveSelf());
      co_await WaitSeconds(0.5f);
      co_await WaitRealSeconds(0.25f);
      co_await NextFixedStep();
      co_await NextFrame();
      co_await WaitUntil([this] { return Time::FrameCount() % 3 == 0; });
      // Counts one per full pass through the five waits, not one per wait.
      ++counters.sequenceSteps;
    }
  }
};

// A checkpoint gate across the road: counts the movers that ride through it.
class DemoGate : public Component {
 public:
  void OnTriggerEnter(Component&) override { ++counters.gateEnters; }
  void OnTriggerExit(Component&) override { ++counters.gateExits; }
};

class DemoReport : public Component {
 public:
  void WriteReport(nlohmann::json& report) const override {
    auto& d = report["engineDemo"];
    d["sequenceSteps"] = counters.sequenceSteps;
    d["tweenLoops"] = counters.tweenLoops;
    d["moverFixedSteps"] = counters.fixedSteps;
    d["wraps"] = counters.wraps;
    d["gateEnters"] = counters.gateEnters;
    d["gateExits"] = counters.gateExits;
    d["objects"] = Runtime::Current()->ObjectCount();
  }
};

void BuildDemo(int objectCount) {
  counters = DemoCounters{};
  Random& rng = Random::Global();
  GameObject* root = CreateObject("DemoRoot");
  root->AddComponent<DemoReport>();
  GameObject* gate = CreateObject("Gate", root);
  gate->transform.localPosition = {0.f, 0.f, 200.f};
  gate->AddComponent<TriggerVolume>()->SetBox({20.f, 4.f, 1.f});
  gate->AddComponent<DemoGate>();
  for (int i = 0; i < objectCount; ++i) {
    GameObject* obj = CreateObject("Mover" + std::to_string(i), root);
    auto* mover = obj->AddComponent<DemoMover>();
    mover->speed = rng.Range(10.f, 40.f);
    mover->phase = rng.Range(0.f, 6.28f);
    // Lanes are 3.5 units apart around x = 0, so a draw of -2 gives -7.
    mover->baseX = static_cast<float>(rng.Range(-2, 3)) * 3.5f;
    obj->transform.localPosition = {mover->baseX, 0.f, rng.Range(0.f, 400.f)};
    // The extras are spread by index, and mover 0 gets all of them. With 200 movers, 40 carry
    // spheres, 20 have lamps and 8 are tweened.
    if (i % 5 == 0) obj->AddComponent<TriggerVolume>()->SetSphere(0.8f);
    if (i % 10 == 0) {
      GameObject* lamp = CreateObject("Lamp", obj);
      // The blinker sits on the mover, not on the lamp it switches off.
      auto* blinker = obj->AddComponent<DemoBlinker>();
      blinker->lamp = lamp;
    }
    if (i % 25 == 0) {
      tween::Scale(obj, glm::vec3(1.5f), 0.8f)
          .SetEase(Ease::InOutSine)
          .SetLoops(-1, LoopType::PingPong);
      tween::Value(obj, 0.f, 1.f, 1.f, [](float v) {
        if (v >= 1.f) ++counters.tweenLoops;
      }).SetLoops(-1);
    }
  }
}

}  // namespace

void RegisterEngineDemo(Runtime& rt, int objectCount) {
  // The count is captured by value because the builder can run after this function has returned.
  rt.RegisterScene("engineDemo", [objectCount] { BuildDemo(objectCount); });
}

}  // namespace engine
