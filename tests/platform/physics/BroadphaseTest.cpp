// Hundreds of volumes strung along the road, some moving, teleporting and switching: the
// events must always match what a check of every pair says, in the same order every run.
#include <map>
#include <random>
#include <set>

#include <glm/gtc/quaternion.hpp>

#include "PhysicsFixture.h"

namespace physics_test {
namespace {

using engine::GameObject;
using engine::TriggerVolume;

// Keeps the set of volumes its object is touching, as the events tell it.
class Touching : public engine::Component {
 public:
  // Pointers serve as identities only and are not followed, so the set can be compared directly
  // with the brute-force result.
  std::set<const engine::Component*> now;
  // Shared by all listeners so that the order of events across objects is recorded. It must be set
  // before the first event, since Note uses it unchecked.
  std::vector<std::string>* log = nullptr;
  // Counts enters for something already in the set and exits for something not in it.
  int faults = 0;

  void OnTriggerEnter(engine::Component& other) override {
    faults += now.insert(&other).second ? 0 : 1;
    Note('+', other);
  }
  void OnTriggerExit(engine::Component& other) override {
    faults += now.erase(&other) == 1 ? 0 : 1;
    Note('-', other);
  }
  // An inactive object hears nothing, so it forgets what it touched.
  void OnDisable() override { now.clear(); }

 private:
  // Builds lines such as "12+v3/v7": at fixed step 12, v3 was told that it entered v7. The step
  // number makes the comparison of two runs sensitive to timing as well as order.
  void Note(char sign, engine::Component& other) {
    std::string line = std::to_string(engine::Time::FixedStepCount());
    line += sign;
    line += Object().name;
    line += '/';
    line += other.Object().name;
    log->push_back(std::move(line));
  }
};

// An object and its ancestors do not trigger each other, at any depth. Siblings are not related in
// this sense.
bool Related(const GameObject& a, const GameObject& b) { return a.IsDescendantOf(&b) || b.IsDescendantOf(&a); }

// The rules written out plainly, over every pair.
std::map<const TriggerVolume*, std::set<const engine::Component*>> BruteForce(
    const std::vector<TriggerVolume*>& volumes) {
  std::vector<std::pair<TriggerVolume*, engine::WorldShape>> live;
  for (TriggerVolume* v : volumes) {
    // The world shape is computed once per volume here, not once per pair in the loops below.
    if (v->IsActiveAndEnabled()) live.emplace_back(v, v->ComputeWorldShape());
  }
  std::map<const TriggerVolume*, std::set<const engine::Component*>> touching;
  for (size_t i = 0; i < live.size(); ++i) {
    for (size_t j = i + 1; j < live.size(); ++j) {
      TriggerVolume& a = *live[i].first;
      TriggerVolume& b = *live[j].first;
      // Both sides must accept the other's layer; one refusal is enough to rule the pair out.
      if (!(a.collidesWith & b.LayerBit()) || !(b.collidesWith & a.LayerBit())) continue;
      if (Related(a.Object(), b.Object())) continue;
      if (!engine::ShapesOverlap(live[i].second, live[j].second)) continue;
      // Entered for both sides, since each object hears its own event. A volume that touches
      // nothing gets no entry, so a missing key means an empty set.
      touching[&a].insert(&b);
      touching[&b].insert(&a);
    }
  }
  return touching;
}

// Builds the road, runs it, and returns the event log; checks every step against the brute force.
std::vector<std::string> RunRoad(uint32_t seed, int* pairsSeen) {
  engine::Runtime rt;
  engine::PhysicsWorld world;
  rt.AddSystem(&world);
  // All random choices come from this one generator, so the seed fixes the whole run. An added or
  // removed draw shifts every choice after it.
  std::mt19937 rng(seed);
  auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  auto chance = [&](float p) { return uniform(0.f, 1.f) < p; };

  std::vector<std::string> log;
  std::vector<GameObject*> objects;
  std::vector<TriggerVolume*> volumes;
  std::vector<Touching*> listeners;
  std::vector<Mover*> movers;
  for (int i = 0; i < 500; ++i) {
    // About one in ten hangs below an earlier object, so chains can form but cycles cannot. Its
    // position is then relative to the parent and close to it, which makes overlaps between
    // relatives likely and puts the exclusion to the test.
    GameObject* parent = (!objects.empty() && chance(0.1f)) ? objects[rng() % objects.size()] : nullptr;
    const glm::vec3 pos = parent ? glm::vec3(uniform(-1, 1), 0, uniform(-2, 2))
                                 : glm::vec3(uniform(-6, 6), uniform(0, 2), uniform(0, 4000));
    std::string name = "v";
    name += std::to_string(i);
    GameObject* o = rt.CreateObject(name, parent);
    o->transform.localPosition = pos;
    o->transform.localRotation = glm::angleAxis(chance(0.3f) ? uniform(0, 6.3f) : 0.f, glm::vec3(0, 1, 0));
    o->layer = rng() % 4;
    auto* v = o->AddComponent<TriggerVolume>();
    if (chance(0.5f)) {
      v->SetBox({uniform(0.5f, 4), uniform(0.5f, 3), uniform(0.5f, 30)});
    } else {
      v->SetSphere(uniform(0.3f, 5));
    }
    // A random mask over four bits; a mask of zero leaves the volume touching nothing.
    if (chance(0.2f)) v->collidesWith = rng() & 0xF;
    auto* t = o->AddComponent<Touching>();
    t->log = &log;
    // Only objects without a parent move by themselves, because the teleport below writes the
    // local z as a position along the road. Their children are carried along.
    if (!parent && chance(0.1f)) {
      auto* m = o->AddComponent<Mover>();
      m->velocity = {uniform(-3, 3), 0, uniform(-60, 60)};
      movers.push_back(m);
    }
    objects.push_back(o);
    volumes.push_back(v);
    listeners.push_back(t);
  }

  for (int step = 0; step < 150; ++step) {
    // The periods 7, 11 and 13 share no factor, so the disturbances drift against each other and
    // sometimes coincide: step 38 has both a teleport and a volume switch.
    if (step % 7 == 3) movers[rng() % movers.size()]->transform().localPosition.z = uniform(0, 4000);
    if (step % 11 == 5) {
      TriggerVolume* v = volumes[rng() % volumes.size()];
      v->SetEnabled(!v->Enabled());
    }
    if (step % 13 == 8) {
      GameObject* o = objects[rng() % objects.size()];
      o->SetActive(!o->ActiveSelf());
    }
    // Marks where this step's events begin, so the order check covers them alone.
    const size_t logBefore = log.size();
    testing_support::Step(rt, 1, engine::Time::kFixedDeltaTime);

    // Within a step every exit comes before every enter.
    bool sawEnter = false;
    for (size_t k = logBefore; k < log.size(); ++k) {
      const bool enter = log[k].find('+') != std::string::npos;
      EXPECT_FALSE(sawEnter && !enter) << log[k];
      sawEnter = sawEnter || enter;
    }
    // Computed after the step, from the positions the events should already reflect.
    const auto expected = BruteForce(volumes);
    for (size_t i = 0; i < volumes.size(); ++i) {
      // An inactive listener has emptied its set and hears nothing, so there is nothing to
      // compare. A listener that is still active beside a disabled volume is checked, and has to
      // end up with an empty set.
      if (!listeners[i]->IsActiveAndEnabled()) continue;
      auto it = expected.find(volumes[i]);
      const std::set<const engine::Component*> none;
      const auto& want = it == expected.end() ? none : it->second;
      EXPECT_EQ(listeners[i]->now, want) << objects[i]->name << " at step " << step;
      *pairsSeen += static_cast<int>(want.size());
    }
  }
  // The sets could match at the end of a step even after a doubled event; this count reveals it.
  for (Touching* t : listeners) EXPECT_EQ(t->faults, 0) << t->Object().name << " heard an enter or exit twice";
  return log;
}

TEST(PhysicsBroadphase, ManyVolumesAlongTheRoadMatchABruteForceCheckAndRepeat) {
  int pairsFirst = 0, pairsSecond = 0;
  const std::vector<std::string> first = RunRoad(2024, &pairsFirst);
  // The count adds both sides of a pair at every step, so one pair touching through all 150 steps,
  // with both listeners active, adds 300.
  EXPECT_GT(pairsFirst, 1000) << "the road should be busy enough to test something";
  EXPECT_GT(first.size(), 100u);
  const std::vector<std::string> second = RunRoad(2024, &pairsSecond);
  // Equal logs mean the same events in the same order, although the objects of the second run may
  // lie at other addresses.
  EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace physics_test
