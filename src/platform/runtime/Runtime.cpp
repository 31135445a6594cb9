/*
 * Runs the frame loop and owns its objects, sequences (coroutines) and tweens. Frame advances the
 * clocks, then runs starts, fixed steps, updates, sequences, tweens, late updates and rendering in
 * that order. Changes that would upset those loops are parked and applied at set points: new
 * components wait for MergePending, destroyed objects for ProcessDestroys, stopped sequences for
 * CompactSequences, and a requested scene for the end of the frame. The free functions at the
 * bottom forward to the current Runtime.
 */
#include "platform/runtime/Runtime.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/Log.h"
#include "platform/runtime/Tween.h"

namespace engine {
namespace {
Runtime* current = nullptr;
// Frame times are floats: a wait of 1 s over 100 frames of 0.01 s must end on frame 100.
constexpr double kWaitSlack = 1e-6;

// Lower executionOrder runs first, and ids break ties. Order -10 with id 9 comes before order 0
// with id 5, which comes before order 0 with id 6.
bool OrderLess(const Component* a, const Component* b) {
  if (a->executionOrder != b->executionOrder) return a->executionOrder < b->executionOrder;
  return a->Id() < b->Id();
}
}  // namespace

Runtime::Runtime() : tweens_(std::make_unique<TweenManager>()) {
  if (current) Log::Warn("a second Runtime replaces the current one");
  current = this;
  Time::Reset();
  objects_.reserve(1024);
  ordered_.reserve(1024);
  pending_.reserve(256);
  sequences_.reserve(256);
  destroyQueue_.reserve(256);
}

Runtime::~Runtime() {
  // Tear down every object, children before parents, with their callbacks.
  for (auto& obj : objects_) {
    // Roots are marked in a pass of their own, so a callback that calls Destroy on one of them
    // during teardown returns early.
    if (!obj->parent_) obj->destroyPending_ = true;
  }
  // Collected up front because DestroyNow erases from objects_, which would invalidate a loop over
  // it.
  std::vector<GameObject*> roots;
  for (auto& obj : objects_) {
    if (!obj->parent_) roots.push_back(obj.get());
  }
  for (GameObject* r : roots) DestroyNow(r);
  objects_.clear();
  for (auto& s : sequences_) {
    if (s.handle) s.handle.destroy();
  }
  sequences_.clear();
  // Cleared last, so teardown callbacks can still reach this runtime through Current(). If a newer
  // Runtime has taken over, its pointer is left alone.
  if (current == this) current = nullptr;
}

Runtime* Runtime::Current() { return current; }

// ---------------------------------------------------------------- objects

GameObject* Runtime::CreateObject(std::string name, GameObject* parent) {
  auto obj = std::make_unique<GameObject>(std::move(name), nextObjectId_++);
  GameObject* raw = obj.get();
  raw->sceneId_ = activeSceneId_;
  objects_.push_back(std::move(obj));
  if (parent) raw->SetParent(parent, false);
  return raw;
}

// Marks the whole subtree but queues only its top object, since DestroyNow takes the children
// along. A later Destroy on a marked descendant is then a no-op.
void Runtime::Destroy(GameObject* obj) {
  if (!obj || obj->destroyPending_) return;
  // Deactivation callbacks now, removal at the end of the frame.
  if (obj->ActiveInHierarchy()) obj->PropagateActivation(false);
  std::vector<GameObject*> stack{obj};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    o->destroyPending_ = true;
    for (auto& c : o->components_) c->destroyed_ = true;
    for (GameObject* child : o->children_) stack.push_back(child);
  }
  destroyQueue_.push_back(obj);
  // Outside a frame and with no deferral open, the object is removed here, so the caller's pointer
  // is dangling once this returns.
  if (!inFrame_ && deferDepth_ == 0) ProcessDestroys();
}

void Runtime::EndDeferredDestroys() {
  if (deferDepth_ > 0) --deferDepth_;
  // Deferrals nest; only closing the outermost one flushes the queue, and inside a frame that is
  // left to Frame.
  if (deferDepth_ == 0 && !inFrame_) ProcessDestroys();
}

void Runtime::Destroy(Component* component) {
  if (!component || component->destroyed_) return;
  // OnDisable is sent now, and only to a component that was enabled. OnDestroy and the release of
  // memory wait for ProcessDestroys.
  if (component->enabledCalled_) {
    component->enabledCalled_ = false;
    component->StopAllSequences();
    component->OnDisable();
  }
  component->destroyed_ = true;
  componentDestroyQueue_.push_back(component);
  if (!inFrame_ && deferDepth_ == 0) ProcessDestroys();
}

// Moves the whole tree, starting at its root. SwitchScene looks only at the scene id of roots, so
// a child marked alone would still go with its root.
void Runtime::DontDestroyOnLoad(GameObject* obj) {
  if (!obj) return;
  GameObject* root = obj->Root();
  std::vector<GameObject*> stack{root};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    o->sceneId_ = kProcessScene;
    for (GameObject* c : o->children_) stack.push_back(c);
  }
}

GameObject* Runtime::Find(std::string_view name) const {
  for (const auto& o : objects_) {
    if (!o->destroyPending_ && o->name == name && o->ActiveInHierarchy()) return o.get();
  }
  return nullptr;
}

GameObject* Runtime::FindWithTag(std::string_view tag) const {
  for (const auto& o : objects_) {
    // Objects marked by Destroy are skipped, so a lookup later in the same frame does not return
    // one that is about to be removed.
    if (!o->destroyPending_ && o->tag == tag && o->ActiveInHierarchy()) return o.get();
  }
  return nullptr;
}

void Runtime::FindAllWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
  for (const auto& o : objects_) {
    if (!o->destroyPending_ && o->tag == tag && o->ActiveInHierarchy()) out.push_back(o.get());
  }
}

void Runtime::RegisterComponent(Component* c) {
  // Ids rise in creation order, which makes creation order the tie-break in OrderLess.
  c->id_ = nextComponentId_++;
  // Parked here rather than inserted, because a callback may create components while Frame is
  // walking ordered_.
  pending_.push_back(c);
}

void Runtime::NotifyDeactivated(GameObject& obj) {
  tweens_->CancelAllInHierarchy(&obj);
  for (System* s : systems_) s->OnObjectGone(obj);
}

// Includes pending components, so those created since the last merge are not missed. fn must not
// create components, as that could reallocate pending_ during the loop.
void Runtime::ForEachComponent(const std::function<void(Component&)>& fn) const {
  for (Component* c : ordered_) {
    if (!c->destroyed_) fn(*c);
  }
  for (Component* c : pending_) {
    if (!c->destroyed_) fn(*c);
  }
}

// ---------------------------------------------------------------- scenes

void Runtime::RegisterScene(const std::string& name, SceneDefinition definition) {
  scenes_[name] = std::move(definition);
}

void Runtime::RegisterScene(const std::string& name, std::function<void()> build) {
  RegisterScene(name, SceneDefinition{std::move(build), {}});
}

bool Runtime::HasScene(const std::string& name) const { return scenes_.count(name) != 0; }

std::vector<std::string> Runtime::SceneNames() const {
  std::vector<std::string> names;
  for (const auto& [name, def] : scenes_) names.push_back(name);
  std::sort(names.begin(), names.end());
  return names;
}

bool Runtime::LoadScene(const std::string& name) {
  if (!HasScene(name)) {
    Log::Error("no scene named \"{}\"", name);
    return false;
  }
  // Inside a frame the name is only recorded, and a later call in the same frame overwrites it.
  // True therefore means the scene exists, not that it is already active.
  if (inFrame_) {
    pendingScene_ = name;
  } else {
    SwitchScene(name);
  }
  return true;
}

std::shared_ptr<AsyncLoad> Runtime::LoadSceneAsync(const std::string& name) {
  if (!HasScene(name)) {
    Log::Error("no scene named \"{}\"", name);
    return nullptr;
  }
  // Only the latest request is tracked; an earlier unfinished one stops advancing.
  asyncLoad_ = std::make_shared<AsyncLoad>();
  asyncLoad_->sceneName = name;
  asyncLoad_->stepsTotal = static_cast<int>(scenes_[name].preparation.size());
  return asyncLoad_;
}

void Runtime::AdvanceAsyncLoad() {
  if (!asyncLoad_ || asyncLoad_->isDone) return;
  AsyncLoad& load = *asyncLoad_;
  // One preparation step runs per frame, which spreads the loading cost.
  if (load.stepsDone < load.stepsTotal) {
    scenes_[load.sceneName].preparation[static_cast<size_t>(load.stepsDone)]();
    ++load.stepsDone;
  }
  // Preparation fills the first 0.9 of the bar: 3 of 4 steps gives 0.675. SwitchScene sets 1 after
  // the scene is built.
  load.progress = load.stepsTotal > 0 ? 0.9f * static_cast<float>(load.stepsDone) / static_cast<float>(load.stepsTotal)
                                      : 0.9f;
  // Holds at 0.9 until activation is allowed. If another scene is already pending, that one goes
  // first and this check is repeated next frame.
  if (load.stepsDone >= load.stepsTotal && load.allowSceneActivation && pendingScene_.empty()) {
    pendingScene_ = load.sceneName;
  }
}

void Runtime::SwitchScene(const std::string& name) {
  // Holds the load object past the reset below, so its progress can still be completed after the
  // build.
  auto keepAlive = asyncLoad_;
  // Everything outside the process scene goes, with its sequences and tweens.
  std::vector<GameObject*> roots;
  for (auto& o : objects_) {
    if (!o->parent_ && o->sceneId_ != kProcessScene && !o->destroyPending_) roots.push_back(o.get());
  }
  const bool wasInFrame = inFrame_;
  // Makes Destroy queue instead of removing at once, so the pointers in roots stay valid while
  // deactivation callbacks run. The real removal is the ProcessDestroys call that follows.
  inFrame_ = true;
  for (GameObject* r : roots) Destroy(r);
  inFrame_ = wasInFrame;
  ProcessDestroys();
  // Each switch takes a new id, even when the same scene is loaded again. CreateObject stamps it
  // on the objects that the build makes.
  activeSceneId_ = ++nextSceneId_;
  activeScene_ = name;
  Log::Info("scene \"{}\"", name);
  // Released before the build, so an async load requested by the build itself is not wiped out.
  if (keepAlive && keepAlive->sceneName == name) asyncLoad_.reset();
  // Destroy calls made while the scene is being built wait until the build has returned.
  BeginDeferredDestroys();
  scenes_[name].build();
  EndDeferredDestroys();
  if (keepAlive && keepAlive->sceneName == name) {
    keepAlive->progress = 1;
    keepAlive->isDone = true;
  }
}

// ---------------------------------------------------------------- frame

void Runtime::AddSystem(System* system) {
  // Systems are held as raw pointers and called in the order added. One must be removed before it
  // is deleted, and adding it twice has no effect.
  if (std::find(systems_.begin(), systems_.end(), system) == systems_.end()) systems_.push_back(system);
}

void Runtime::RemoveSystem(System* system) {
  systems_.erase(std::remove(systems_.begin(), systems_.end(), system), systems_.end());
}

void Runtime::MergePending() {
  if (pending_.empty()) return;
  for (Component* c : pending_) {
    // Binary search keeps ordered_ sorted on each insert. A component's place is chosen here, so
    // changing executionOrder afterwards does not move it.
    auto at = std::upper_bound(ordered_.begin(), ordered_.end(), c, OrderLess);
    ordered_.insert(at, c);
  }
  pending_.clear();
}

// Starts each active component once. Components created by a Start land in pending_ and are picked
// up by the next call, not by this loop.
void Runtime::RunStarts() {
  MergePending();
  for (size_t i = 0; i < ordered_.size(); ++i) {
    Component* c = ordered_[i];
    if (!c->started_ && c->awoken_ && c->IsActiveAndEnabled()) {
      c->started_ = true;
      c->Start();
    }
  }
}

void Runtime::Frame(float realDeltaSeconds) {
  inFrame_ = true;
  auto& t = Time::Mutable();
  // A NaN, infinite or negative delta counts as zero, so the clocks cannot run backwards or be
  // poisoned.
  if (!std::isfinite(realDeltaSeconds) || realDeltaSeconds < 0) realDeltaSeconds = 0;
  t.realDeltaTime = realDeltaSeconds;
  t.realTime += realDeltaSeconds;
  // Game and unscaled time use the capped delta, while realTime above has taken the full one.
  // After a long stall the two therefore drift apart.
  t.unscaledDeltaTime = std::min(realDeltaSeconds, Time::kMaxFrameTime);
  t.unscaledTime += t.unscaledDeltaTime;
  t.deltaTime = t.unscaledDeltaTime * t.timeScale;
  t.time += t.deltaTime;
  ++t.frameCount;

  AdvanceAsyncLoad();
  RunStarts();

  // Fixed steps from scaled time; a stall beyond 8 steps is dropped rather than caught up.
  t.accumulator += t.deltaTime;
  int steps = 0;
  constexpr double step = Time::kFixedDeltaTime;
  // The small tolerance lets an accumulator that rounding left just under one step still run it.
  // The clamp below then removes the tiny negative remainder.
  while (t.accumulator + 1e-9 >= step && steps < Time::kMaxStepsPerFrame) {
    t.accumulator -= step;
    if (t.accumulator < 0) t.accumulator = 0;
    ++steps;
    ++t.fixedStepCount;
    t.inFixedStep = true;
    FixedStep();
    t.inFixedStep = false;
  }
  // Whole steps left over are dropped and the fraction is kept: a backlog of 2.3 steps becomes
  // 0.3.
  if (steps == Time::kMaxStepsPerFrame && t.accumulator >= step) t.accumulator = std::fmod(t.accumulator, step);

  // Run again so that components created by the first starts or by the fixed steps are started
  // before this frame's updates.
  RunStarts();
  for (size_t i = 0; i < ordered_.size(); ++i) {
    Component* c = ordered_[i];
    if (c->started_ && c->IsActiveAndEnabled()) c->Update();
  }
  ResumeSequences(false);
  tweens_->Advance(t.deltaTime, t.unscaledDeltaTime);
  // Components created during Update join the order here, but they have not started, so LateUpdate
  // skips them until next frame.
  MergePending();
  for (size_t i = 0; i < ordered_.size(); ++i) {
    Component* c = ordered_[i];
    if (c->started_ && c->IsActiveAndEnabled()) c->LateUpdate();
  }
  for (System* s : systems_) s->Render();

  ProcessDestroys();
  // After ProcessDestroys, so the sequences stopped by those removals are freed in the same frame.
  CompactSequences();
  for (System* s : systems_) s->EndFrame();
  // Cleared before the switch, so the new scene is built outside the frame. Its components get
  // Start in the next Frame.
  inFrame_ = false;
  if (!pendingScene_.empty()) {
    std::string name = std::move(pendingScene_);
    pendingScene_.clear();
    SwitchScene(name);
  }
}

// Components act first, then the systems step, and sequences waiting for a fixed step resume last
// and see the result.
void Runtime::FixedStep() {
  MergePending();
  for (size_t i = 0; i < ordered_.size(); ++i) {
    Component* c = ordered_[i];
    if (c->started_ && c->IsActiveAndEnabled()) c->FixedUpdate();
  }
  for (System* s : systems_) s->FixedStep();
  ResumeSequences(true);
}

// Merges first so newly created components are told too. Start is not required, so a handler may
// run before it.
void Runtime::SendApplicationPause(bool paused) {
  MergePending();
  for (size_t i = 0; i < ordered_.size(); ++i) {
    if (ordered_[i]->IsActiveAndEnabled()) ordered_[i]->OnApplicationPause(paused);
  }
}

void Runtime::SendApplicationFocus(bool focused) {
  MergePending();
  for (size_t i = 0; i < ordered_.size(); ++i) {
    if (ordered_[i]->IsActiveAndEnabled()) ordered_[i]->OnApplicationFocus(focused);
  }
}

// ---------------------------------------------------------------- destruction

void Runtime::ProcessDestroys() {
  // Loops because OnDestroy callbacks may queue further removals.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    auto objs = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (GameObject* o : objs) DestroyNow(o);
    auto comps = std::move(componentDestroyQueue_);
    componentDestroyQueue_.clear();
    for (Component* c : comps) {
      GameObject* owner = c->gameObject_;
      if (!owner) continue;
      StopSequencesOf(c);
      if (c->awoken_) c->OnDestroy();
      ordered_.erase(std::remove(ordered_.begin(), ordered_.end(), c), ordered_.end());
      pending_.erase(std::remove(pending_.begin(), pending_.end(), c), pending_.end());
      auto& list = owner->components_;
      list.erase(std::remove_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; }), list.end());
    }
  }
}

void Runtime::DestroyNow(GameObject* obj) {
  // Children first, so a parent's OnDestroy still sees a consistent hierarchy above it.
  while (!obj->children_.empty()) {
    GameObject* child = obj->children_.back();
    child->destroyPending_ = true;
    // The recursive call removes the child from children_, which is what ends this loop.
    DestroyNow(child);
  }
  for (System* s : systems_) s->OnObjectGone(*obj);
  tweens_->CancelAll(obj);
  // Two passes: every component is marked and its sequences stopped before the first OnDestroy
  // runs. A callback that uses ForEachComponent then visits none of them.
  for (auto& c : obj->components_) {
    c->destroyed_ = true;
    StopSequencesOf(c.get());
  }
  for (auto& c : obj->components_) {
    if (c->awoken_) c->OnDestroy();
  }
  auto isOurs = [obj](const Component* c) { return c->gameObject_ == obj; };
  // These lists hold raw pointers, so they must let go of the components before the object that
  // owns them is freed.
  ordered_.erase(std::remove_if(ordered_.begin(), ordered_.end(), isOurs), ordered_.end());
  pending_.erase(std::remove_if(pending_.begin(), pending_.end(), isOurs), pending_.end());
  if (obj->parent_) {
    auto& siblings = obj->parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), obj), siblings.end());
    obj->parent_ = nullptr;
  }
  auto it = std::find_if(objects_.begin(), objects_.end(), [obj](const auto& p) { return p.get() == obj; });
  if (it != objects_.end()) {
    // Swap-remove keeps this O(1) once found; object order only matters for Find*, which is
    // documented as "some active object with that name".
    std::unique_ptr<GameObject> dying = std::move(*it);
    // Ownership is moved out first, so the destructor runs only once objects_ is consistent again.
    objects_.erase(it);
    dying.reset();
  }
}

// ---------------------------------------------------------------- sequences

SequenceHandle Runtime::StartSequence(Component* owner, Sequence sequence) {
  if (!sequence.Valid()) return {};
  SequenceEntry entry;
  entry.id = nextSequenceId_++;
  entry.owner = owner;
  // The weak token tells later passes whether the owner still exists before its raw pointer is
  // used.
  entry.ownerToken = owner ? owner->Token() : std::weak_ptr<void>{};
  entry.handle = sequence.Release();
  const uint64_t id = entry.id;
  sequences_.push_back(std::move(entry));
  ResumeEntry(sequences_.size() - 1);  // runs to its first wait at once
  return SequenceHandle{id};
}

// Runs a child sequence up to its first wait under the parent's owner, so an inactive owner ends
// both. Returns 0 if the child is already over, otherwise the id to wait on.
uint64_t Runtime::AdoptChild(Sequence::Handle child, Sequence::Handle parent) {
  Component* owner = nullptr;
  for (auto& e : sequences_) {
    if (e.handle == parent) owner = e.owner;
  }
  SequenceEntry entry;
  entry.id = nextSequenceId_++;
  entry.owner = owner;
  entry.ownerToken = owner ? owner->Token() : std::weak_ptr<void>{};
  entry.handle = child;
  const uint64_t id = entry.id;
  sequences_.push_back(std::move(entry));
  const bool alive = ResumeEntry(sequences_.size() - 1);
  return alive ? id : 0;
}

Runtime::SequenceEntry* Runtime::FindSequence(uint64_t id) {
  for (auto& e : sequences_) {
    if (e.id == id && !e.dead) return &e;
  }
  return nullptr;
}

const Runtime::SequenceEntry* Runtime::FindSequence(uint64_t id) const {
  for (const auto& e : sequences_) {
    if (e.id == id && !e.dead) return &e;
  }
  return nullptr;
}

void Runtime::StopSequence(SequenceHandle handle) {
  // Only marked, because a sequence may stop itself and a running coroutine must not be destroyed.
  // CompactSequences frees it later.
  if (SequenceEntry* e = FindSequence(handle.id)) e->dead = true;
}

void Runtime::StopSequencesOf(const Component* owner) {
  for (auto& e : sequences_) {
    if (e.owner == owner) e.dead = true;
  }
}

bool Runtime::IsSequenceRunning(SequenceHandle handle) const { return FindSequence(handle.id) != nullptr; }

size_t Runtime::RunningSequenceCount() const {
  size_t n = 0;
  for (const auto& e : sequences_) n += e.dead ? 0 : 1;
  return n;
}

bool Runtime::ResumeEntry(size_t index) {
  // Copy what we need: resuming may append entries and move the vector.
  Sequence::Handle h = sequences_[index].handle;
  const uint64_t id = sequences_[index].id;
  // Reset before resuming so an old wait cannot linger. A suspension that sets no new one has kind
  // None and resumes on the next frame pass.
  h.promise().wait = WaitState{};
  h.resume();
  // Looked up again by id because the vector may have moved. Null means the sequence was stopped
  // while it ran.
  SequenceEntry* e = FindSequence(id);
  if (!e) return false;
  if (h.promise().finished) {
    e->dead = true;
    return false;
  }
  return true;
}

void Runtime::ResumeSequences(bool fixedPhase) {
  // The count is fixed up front: sequences started during this pass have already run to their
  // first wait and are not resumed twice.
  const size_t count = sequences_.size();
  for (size_t i = 0; i < count; ++i) {
    if (sequences_[i].dead) continue;
    SequenceEntry& e = sequences_[i];
    // The token is tested before the owner is dereferenced. An owner found inactive ends the
    // sequence for good; it is not paused.
    if (e.owner && (e.ownerToken.expired() || !e.owner->IsActiveAndEnabled())) {
      e.dead = true;
      continue;
    }
    // The wait state lives in the coroutine frame, so this reference stays valid even if a
    // condition starts a sequence and sequences_ grows.
    WaitState& w = e.handle.promise().wait;
    bool ready = false;
    if (fixedPhase) {
      // Other kinds are ignored in the fixed phase, so clocks are not charged and conditions are
      // not polled once per fixed step.
      ready = w.kind == WaitKind::NextFixedStep;
    } else {
      switch (w.kind) {
        case WaitKind::None: ready = true; break;
        case WaitKind::GameSeconds: ready = Time::TimeSinceStart() + kWaitSlack >= w.until; break;
        case WaitKind::RealSeconds: ready = Time::RealtimeSinceStartup() + kWaitSlack >= w.until; break;
        case WaitKind::Clock:
          // Counts down by what the clock returns per frame: 1.0 remaining at 0.25 each is ready
          // on the fourth pass. Without a clock nothing is subtracted.
          w.remaining -= static_cast<double>(w.clock ? w.clock() : 0.f);
          ready = w.remaining <= kWaitSlack;
          break;
        case WaitKind::NextFrame: ready = true; break;
        case WaitKind::NextFixedStep: ready = false; break;
        case WaitKind::Condition: ready = !w.condition || w.condition(); break;
        // A child sits after its parent in the list, so when it ends in this pass the parent
        // resumes on the next frame pass.
        case WaitKind::Child: ready = FindSequence(w.child) == nullptr; break;
      }
    }
    if (ready) ResumeEntry(i);
  }
}

void Runtime::CompactSequences() {
  // The predicate also destroys the coroutine frame, since dropping an entry does not free its
  // handle.
  auto dead = [](SequenceEntry& e) {
    if (!e.dead) return false;
    if (e.handle) e.handle.destroy();
    e.handle = {};
    return true;
  };
  sequences_.erase(std::remove_if(sequences_.begin(), sequences_.end(), dead), sequences_.end());
}

// ---------------------------------------------------------------- shortcuts

GameObject* CreateObject(std::string name, GameObject* parent) {
  // Needs a live Runtime. The other shortcuts do nothing or return null without one.
  return Runtime::Current()->CreateObject(std::move(name), parent);
}
void Destroy(GameObject* obj) {
  if (Runtime* rt = Runtime::Current()) rt->Destroy(obj);
}
void Destroy(Component* component) {
  if (Runtime* rt = Runtime::Current()) rt->Destroy(component);
}
void DontDestroyOnLoad(GameObject* obj) {
  if (Runtime* rt = Runtime::Current()) rt->DontDestroyOnLoad(obj);
}
GameObject* FindWithTag(std::string_view tag) {
  Runtime* rt = Runtime::Current();
  return rt ? rt->FindWithTag(tag) : nullptr;
}
GameObject* Find(std::string_view name) {
  Runtime* rt = Runtime::Current();
  return rt ? rt->Find(name) : nullptr;
}

}  // namespace engine
