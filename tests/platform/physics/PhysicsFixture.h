// Shared set-up for the physics tests: a runtime with a physics world, one physics step per
// frame, and components that record trigger events or move their object.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/TriggerVolume.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Time.h"
#include "support/Support.h"

namespace physics_test {

struct Hit {
  bool enter;
  const engine::Component* other;
  uint64_t step;
  bool operator==(const Hit&) const = default;
};

// Notes every trigger event its object receives; optionally copies them into a shared log.
class Recorder : public engine::Component {
 public:
  std::vector<Hit> hits;
  std::vector<std::string>* log = nullptr;
  std::function<void(engine::Component&)> onEnter;

  void OnTriggerEnter(engine::Component& other) override {
    Note(true, other);
    if (onEnter) onEnter(other);
  }
  void OnTriggerExit(engine::Component& other) override { Note(false, other); }
  int Count(bool enter) const {
    int n = 0;
    for (const Hit& h : hits) n += h.enter == enter ? 1 : 0;
    return n;
  }

 private:
  void Note(bool enter, engine::Component& other) {
    hits.push_back({enter, &other, engine::Time::FixedStepCount()});
    if (!log) return;
    std::string line(1, enter ? '+' : '-');
    line += Object().name;
    line += '/';
    line += other.Object().name;
    log->push_back(std::move(line));
  }
};

// Moves its object at a constant velocity (m/s) in each physics step.
class Mover : public engine::Component {
 public:
  glm::vec3 velocity{0.f};
  void FixedUpdate() override { transform().localPosition += velocity * engine::Time::DeltaTime(); }
};

class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest() { rt.AddSystem(&world); }

  // One frame of exactly one physics step.
  void Steps(int n) { testing_support::Step(rt, n, engine::Time::kFixedDeltaTime); }

  engine::GameObject* Object(const std::string& name, const glm::vec3& pos, engine::GameObject* parent = nullptr) {
    engine::GameObject* o = rt.CreateObject(name, parent);
    o->transform.localPosition = pos;
    return o;
  }
  engine::TriggerVolume* Box(engine::GameObject* o, const glm::vec3& size) {
    return &o->AddComponent<engine::TriggerVolume>()->SetBox(size);
  }
  engine::TriggerVolume* Ball(engine::GameObject* o, float radius) {
    return &o->AddComponent<engine::TriggerVolume>()->SetSphere(radius);
  }
  Recorder* Listen(engine::GameObject* o) { return o->AddComponent<Recorder>(); }

  engine::Runtime rt;
  engine::PhysicsWorld world;
};

}  // namespace physics_test
