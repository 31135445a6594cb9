// The physics step: integrates rigid bodies, then finds which trigger volumes overlap and
// raises OnTriggerEnter / OnTriggerExit once per pair per change.
//
// Install it once with PhysicsWorld::Install(runtime) (or construct one and AddSystem it); one
// world serves the process at a time and sees every volume and body. Per fixed step:
//   1. rigid bodies integrate (RigidBody.h)
//   2. every enabled volume on an active object is placed from its transform as it stands now,
//      so a teleport is just a move
//   3. sort-and-sweep along world Z (the road runs along +Z, so volumes spread out there), then
//      exact shape tests
//   4. events, in this order: exits of pairs ended since the last step by a disable or a
//      deactivation, then exits of pairs that stopped overlapping, then enters; within each
//      group by the pair's component ids
// Pairs never form between volumes of one object, nor between an object and its ancestors or
// descendants; siblings under one parent do meet. Each side's collidesWith must contain the
// other side's layer bit. Callbacks reach only components that are active and enabled when
// the event goes out, so an inactive side hears nothing.
//
// A volume that is disabled or whose object is deactivated ends its pairs at once; their exits
// go out in the next step. A destroyed one's exits go out before it is freed (at the end of
// the frame, or at once outside a frame). Buffers are kept between steps: a step in steady
// state does not allocate.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/physics/Shapes.h"
#include "platform/physics/TriggerVolume.h"
#include "platform/runtime/Runtime.h"

namespace engine {

class RigidBody;

class PhysicsWorld : public System {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The world in service: the last one constructed that still exists.
  static PhysicsWorld* Current();
  // Adds the current world (creating a process-wide one if there is none) to the runtime.
  static PhysicsWorld& Install(Runtime& runtime);

  glm::vec3 gravity{0.f, -9.81f, 0.f};  // m/s²

  void FixedStep() override;
  void OnObjectGone(GameObject& obj) override;

  // Enabled volumes on active objects whose layer is in layerMask and which overlap the shape,
  // as the transforms stand now. `out` is cleared first, then filled in component-id order.
  // Cost grows with the number of volumes; meant for occasional checks, not every object.
  size_t OverlapBox(const glm::vec3& center, const glm::vec3& halfExtents, const glm::quat& rotation,
                    std::vector<TriggerVolume*>& out, uint32_t layerMask = kAllLayers) const;
  size_t OverlapSphere(const glm::vec3& center, float radius, std::vector<TriggerVolume*>& out,
                       uint32_t layerMask = kAllLayers) const;

  // Pairs that have had their enter and not yet their exit.
  size_t OverlapCount() const { return pairs_.size(); }
  bool AreOverlapping(const TriggerVolume& a, const TriggerVolume& b) const;

  // Called by volumes and bodies.
  static void Register(TriggerVolume* volume);
  static void Unregister(TriggerVolume* volume);
  static void Register(RigidBody* body);
  static void Unregister(RigidBody* body);
  // Ends the volume's pairs: their exits wait for the next step, or go out now when the
  // volume is about to be destroyed.
  void EndPairsOf(const TriggerVolume& volume, bool goingAway);

 private:
  struct Pair {
    uint64_t lo = 0, hi = 0;     // component ids, lo < hi
    TriggerVolume* a = nullptr;  // the volume with id lo
    TriggerVolume* b = nullptr;
    bool operator<(const Pair& o) const { return lo != o.lo ? lo < o.lo : hi < o.hi; }
    bool operator==(const Pair& o) const { return lo == o.lo && hi == o.hi; }
    bool Has(const TriggerVolume* v) const { return a == v || b == v; }
  };
  struct Event {
    Pair pair;
    bool enter = false;
    bool wasEnded = false;  // the pair already left pairs_ (ended by a disable or deactivation)
    bool cancelled = false;
  };

  void IntegrateBodies();
  void PlaceVolumes();
  void SortAlongZ();
  void Sweep();
  void CollectEvents();
  void Dispatch();
  void Deliver(const Pair& pair, bool enter);
  // Calls every active component of self's object; false if a callback destroyed either side.
  static bool DeliverTo(TriggerVolume& self, TriggerVolume& other, bool enter);
  static bool Accepts(const TriggerVolume& a, const TriggerVolume& b);
  static Pair MakePair(TriggerVolume* x, TriggerVolume* y);
  // Ends every pair one of whose volumes matches; see EndPairsOf.
  template <typename Match>
  void EndPairs(const Match& match, bool goingAway);
  void Forget(const TriggerVolume* volume);

  std::vector<TriggerVolume*> live_;  // this step's volumes, in Z order
  std::vector<Pair> pairs_;           // sorted; pairs whose enter went out
  std::vector<Pair> found_;           // this step's overlaps, sorted
  std::vector<Pair> ended_;           // ended by a disable or deactivation, exit not yet sent
  std::vector<Event> events_;
  std::vector<Event> enters_;
  bool dispatching_ = false;
};

}  // namespace engine
