#include "platform/physics/PhysicsWorld.h"

#include <algorithm>

#include "platform/physics/RigidBody.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Time.h"

namespace engine {
namespace {

// Process-wide lists, created on first use and never destroyed, so that objects torn down
// during static destruction still find them.
std::vector<PhysicsWorld*>& Worlds() {
  static auto* list = new std::vector<PhysicsWorld*>();
  return *list;
}
std::vector<TriggerVolume*>& Volumes() {
  static auto* list = new std::vector<TriggerVolume*>();
  return *list;
}
std::vector<RigidBody*>& Bodies() {
  static auto* list = new std::vector<RigidBody*>();
  return *list;
}

template <typename T>
void EraseOne(std::vector<T*>& list, const T* item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
}

// Destroy marks a whole subtree, but runtime teardown marks only the roots: look up the chain.
bool Doomed(const GameObject& obj) {
  for (const GameObject* o = &obj; o; o = o->Parent()) {
    if (o->IsDestroyed()) return true;
  }
  return false;
}

bool Takes(const Component& c) { return c.IsActiveAndEnabled() && !Doomed(c.Object()); }

bool ZLess(const TriggerVolume* a, const TriggerVolume* b, float za, float zb) {
  return za != zb ? za < zb : a->Id() < b->Id();
}

}  // namespace

// ---------------------------------------------------------------- service

PhysicsWorld::PhysicsWorld() {
  live_.reserve(512);
  pairs_.reserve(256);
  found_.reserve(256);
  ended_.reserve(64);
  events_.reserve(256);
  enters_.reserve(128);
  Worlds().push_back(this);
}

PhysicsWorld::~PhysicsWorld() {
  if (Runtime* rt = Runtime::Current()) rt->RemoveSystem(this);
  EraseOne(Worlds(), this);
}

PhysicsWorld* PhysicsWorld::Current() { return Worlds().empty() ? nullptr : Worlds().back(); }

PhysicsWorld& PhysicsWorld::Install(Runtime& runtime) {
  PhysicsWorld* world = Current();
  if (!world) world = new PhysicsWorld();  // the process keeps it to the end
  runtime.AddSystem(world);
  return *world;
}

void PhysicsWorld::Register(TriggerVolume* volume) { Volumes().push_back(volume); }

void PhysicsWorld::Unregister(TriggerVolume* volume) {
  EraseOne(Volumes(), volume);
  for (PhysicsWorld* w : Worlds()) w->Forget(volume);
}

void PhysicsWorld::Register(RigidBody* body) { Bodies().push_back(body); }

void PhysicsWorld::Unregister(RigidBody* body) { EraseOne(Bodies(), body); }

// ---------------------------------------------------------------- the step

void PhysicsWorld::FixedStep() {
  if (dispatching_) {
    Log::Warn("physics step asked for from inside a trigger callback; ignored");
    return;
  }
  IntegrateBodies();
  PlaceVolumes();
  SortAlongZ();
  Sweep();
  CollectEvents();
  Dispatch();
}

void PhysicsWorld::IntegrateBodies() {
  const float dt = Time::FixedDeltaTime();
  auto& bodies = Bodies();
  for (size_t i = 0; i < bodies.size(); ++i) {
    RigidBody* body = bodies[i];
    if (Takes(*body)) body->Integrate(dt, gravity);
  }
}

void PhysicsWorld::PlaceVolumes() {
  for (TriggerVolume* v : Volumes()) {
    v->live_ = false;
    if (!Takes(*v)) continue;
    const WorldShape shape = v->ComputeWorldShape();
    if (!shape.IsFinite()) {
      if (!v->warnedBadShape_) {
        v->warnedBadShape_ = true;
        Log::Warn("trigger volume on \"{}\" has a non-finite position or size; it is left out", v->Object().name);
      }
      continue;
    }
    v->cached_ = shape;
    v->cachedLayerBit_ = v->LayerBit();
    v->live_ = true;
  }
}

void PhysicsWorld::SortAlongZ() {
  // Volumes barely move between steps, so last step's order is nearly right and an insertion
  // sort finishes in about one pass. A big reshuffle (a scene load) falls back to std::sort.
  // Volumes left out this step keep their last position in the order.
  auto& list = Volumes();
  const size_t n = list.size();
  size_t budget = 8 * n + 64;
  bool overBudget = false;
  for (size_t i = 1; i < n && !overBudget; ++i) {
    TriggerVolume* v = list[i];
    const float z = v->cached_.boundsMin.z;
    size_t j = i;
    while (j > 0 && ZLess(v, list[j - 1], z, list[j - 1]->cached_.boundsMin.z)) {
      list[j] = list[j - 1];
      --j;
      if (budget-- == 0) {
        overBudget = true;
        break;
      }
    }
    list[j] = v;
  }
  if (overBudget) {
    std::sort(list.begin(), list.end(), [](const TriggerVolume* a, const TriggerVolume* b) {
      return ZLess(a, b, a->cached_.boundsMin.z, b->cached_.boundsMin.z);
    });
  }
  live_.clear();
  for (TriggerVolume* v : list) {
    if (v->live_) live_.push_back(v);
  }
}

bool PhysicsWorld::Accepts(const TriggerVolume& a, const TriggerVolume& b) {
  if ((a.collidesWith & b.cachedLayerBit_) == 0 || (b.collidesWith & a.cachedLayerBit_) == 0) return false;
  const GameObject* oa = a.gameObject();
  const GameObject* ob = b.gameObject();
  return oa != ob && !oa->IsDescendantOf(ob) && !ob->IsDescendantOf(oa);
}

void PhysicsWorld::Sweep() {
  found_.clear();
  const size_t n = live_.size();
  for (size_t i = 0; i < n; ++i) {
    TriggerVolume* a = live_[i];
    const float reach = a->cached_.boundsMax.z;
    for (size_t j = i + 1; j < n; ++j) {
      TriggerVolume* b = live_[j];
      if (b->cached_.boundsMin.z > reach) break;  // sorted by min z: nothing further can touch a
      if (!BoundsOverlap(a->cached_, b->cached_) || !Accepts(*a, *b)) continue;
      if (ShapesOverlap(a->cached_, b->cached_)) found_.push_back(MakePair(a, b));
    }
  }
  std::sort(found_.begin(), found_.end());
}

PhysicsWorld::Pair PhysicsWorld::MakePair(TriggerVolume* x, TriggerVolume* y) {
  if (y->Id() < x->Id()) std::swap(x, y);
  return Pair{x->Id(), y->Id(), x, y};
}

void PhysicsWorld::CollectEvents() {
  events_.clear();
  enters_.clear();
  std::sort(ended_.begin(), ended_.end());
  for (const Pair& p : ended_) events_.push_back(Event{p, false, true, false});
  ended_.clear();
  // Both lists are sorted: one merge gives the exits and the enters, each in pair order.
  size_t i = 0, j = 0;
  while (i < pairs_.size() || j < found_.size()) {
    if (j == found_.size() || (i < pairs_.size() && pairs_[i] < found_[j])) {
      events_.push_back(Event{pairs_[i++], false, false, false});
    } else if (i == pairs_.size() || found_[j] < pairs_[i]) {
      enters_.push_back(Event{found_[j++], true, false, false});
    } else {
      ++i;
      ++j;
    }
  }
  events_.insert(events_.end(), enters_.begin(), enters_.end());
}

void PhysicsWorld::Dispatch() {
  // Callbacks may switch volumes off, move objects or (outside a frame) destroy them; the
  // pair list is updated one event at a time so it always says what has been announced.
  dispatching_ = true;
  for (size_t k = 0; k < events_.size(); ++k) {
    const Event ev = events_[k];
    if (ev.cancelled) continue;
    auto at = std::lower_bound(pairs_.begin(), pairs_.end(), ev.pair);
    const bool listed = at != pairs_.end() && *at == ev.pair;
    if (ev.enter) {
      // An earlier callback may have switched a side off; it gets no enter then.
      if (listed || !Takes(*ev.pair.a) || !Takes(*ev.pair.b)) continue;
      pairs_.insert(at, ev.pair);
    } else if (!ev.wasEnded) {
      if (!listed) continue;  // ended meanwhile by a disable: its exit waits in ended_
      pairs_.erase(at);
    }
    Deliver(ev.pair, ev.enter);
  }
  events_.clear();
  dispatching_ = false;
}

void PhysicsWorld::Deliver(const Pair& pair, bool enter) {
  if (DeliverTo(*pair.a, *pair.b, enter)) DeliverTo(*pair.b, *pair.a, enter);
}

bool PhysicsWorld::DeliverTo(TriggerVolume& self, TriggerVolume& other, bool enter) {
  const std::weak_ptr<void> selfAlive = self.Token();
  const std::weak_ptr<void> otherAlive = other.Token();
  GameObject& obj = self.Object();
  // By index: a callback may add components to the object.
  for (size_t i = 0; i < obj.Components().size(); ++i) {
    Component* c = obj.Components()[i].get();
    if (Doomed(obj) || !c->IsActiveAndEnabled()) continue;
    if (enter) {
      c->OnTriggerEnter(other);
    } else {
      c->OnTriggerExit(other);
    }
    if (selfAlive.expired() || otherAlive.expired()) return false;
  }
  return true;
}

// ---------------------------------------------------------------- volumes that go

template <typename Match>
void PhysicsWorld::EndPairs(const Match& match, bool goingAway) {
  if (!goingAway) {
    // Still alive: announce the exit in the next step, with everything else.
    auto keep = std::remove_if(pairs_.begin(), pairs_.end(), [&](const Pair& p) {
      if (!match(*p.a) && !match(*p.b)) return false;
      ended_.push_back(p);
      return true;
    });
    pairs_.erase(keep, pairs_.end());
    return;
  }
  // About to be destroyed: nothing may point at it afterwards, so the exits go out now. One at
  // a time, since each callback may end further pairs. (Pending events of this step are
  // cancelled when the volume is freed, in Forget.)
  for (;;) {
    auto matches = [&](const Pair& p) { return match(*p.a) || match(*p.b); };
    Pair p;
    if (auto it = std::find_if(pairs_.begin(), pairs_.end(), matches); it != pairs_.end()) {
      p = *it;
      pairs_.erase(it);
    } else if (auto et = std::find_if(ended_.begin(), ended_.end(), matches); et != ended_.end()) {
      p = *et;
      ended_.erase(et);
    } else {
      break;
    }
    Deliver(p, false);
  }
}

void PhysicsWorld::EndPairsOf(const TriggerVolume& volume, bool goingAway) {
  EndPairs([&](const TriggerVolume& v) { return &v == &volume; }, goingAway);
}

void PhysicsWorld::OnObjectGone(GameObject& obj) {
  EndPairs([&](const TriggerVolume& v) { return v.gameObject() == &obj; }, obj.IsDestroyed());
}

void PhysicsWorld::Forget(const TriggerVolume* volume) {
  // The volume is being freed: drop every mention of it without calling anyone.
  auto mentions = [volume](const Pair& p) { return p.Has(volume); };
  pairs_.erase(std::remove_if(pairs_.begin(), pairs_.end(), mentions), pairs_.end());
  ended_.erase(std::remove_if(ended_.begin(), ended_.end(), mentions), ended_.end());
  for (Event& ev : events_) {
    if (ev.pair.Has(volume)) ev.cancelled = true;
  }
  live_.erase(std::remove(live_.begin(), live_.end(), volume), live_.end());
}

// ---------------------------------------------------------------- queries

bool PhysicsWorld::AreOverlapping(const TriggerVolume& a, const TriggerVolume& b) const {
  Pair key{std::min(a.Id(), b.Id()), std::max(a.Id(), b.Id()), nullptr, nullptr};
  return std::binary_search(pairs_.begin(), pairs_.end(), key);
}

namespace {
size_t Query(const WorldShape& query, std::vector<TriggerVolume*>& out, uint32_t layerMask) {
  out.clear();
  if (!query.IsFinite()) return 0;
  for (TriggerVolume* v : Volumes()) {
    if (!Takes(*v) || (layerMask & v->LayerBit()) == 0) continue;
    const WorldShape shape = v->ComputeWorldShape();
    if (shape.IsFinite() && ShapesOverlap(query, shape)) out.push_back(v);
  }
  std::sort(out.begin(), out.end(), [](const TriggerVolume* a, const TriggerVolume* b) { return a->Id() < b->Id(); });
  return out.size();
}
}  // namespace

size_t PhysicsWorld::OverlapBox(const glm::vec3& center, const glm::vec3& halfExtents, const glm::quat& rotation,
                                std::vector<TriggerVolume*>& out, uint32_t layerMask) const {
  return Query(WorldShape::Box(center, halfExtents, rotation), out, layerMask);
}

size_t PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius, std::vector<TriggerVolume*>& out,
                                   uint32_t layerMask) const {
  return Query(WorldShape::Sphere(center, radius), out, layerMask);
}

}  // namespace engine
