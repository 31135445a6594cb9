// The runtime owns every object and drives the frame. One Runtime exists per process (tests
// make their own and tear it down); free functions below reach the current one.
//
// A frame, in order (Frame):
//   1. time: deltaTime = min(real, 1/3 s) × timeScale; unscaled and real clocks advance
//   2. Start of components that have not started
//   3. fixed steps: a 0.02 s accumulator of scaled time runs 0…8 steps; each step runs
//      FixedUpdate, the systems' FixedStep (trigger events), then sequences waiting for a step
//   4. Update
//   5. sequences resume (game, real and custom-clock waits, next frame, conditions, children)
//   6. tweens advance
//   7. LateUpdate, then the systems' Render
//   8. deferred work: destroys, then a pending scene switch
// Order within a phase: executionOrder, then creation order.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/runtime/Component.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Sequence.h"
#include "platform/runtime/Time.h"

namespace engine {

class TweenManager;

// Engine services that hook into the frame (physics, rendering, audio listener, ...).
class System {
 public:
  virtual ~System() = default;
  virtual void FixedStep() {}
  virtual void Render() {}
  virtual void EndFrame() {}
  // An object is about to be destroyed or deactivated: drop references to it.
  virtual void OnObjectGone(GameObject& /*obj*/) {}
};

// Background scene load, for a loading screen. Progress runs 0…0.9 while the scene's
// preparation steps run (one per frame), and reaches 1 when the scene is active.
struct AsyncLoad {
  std::string sceneName;
  float progress = 0;
  bool isDone = false;
  bool allowSceneActivation = true;
  int stepsDone = 0;
  int stepsTotal = 0;
};

struct SceneDefinition {
  std::function<void()> build;                         // creates the scene's objects
  std::vector<std::function<void()>> preparation;      // heavy work before build (background load)
};

class Runtime {
 public:
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  static Runtime* Current();

  // --- objects
  GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
  void Destroy(GameObject* obj);             // deferred to the end of the frame
  void Destroy(Component* component);        // deferred to the end of the frame
  void DontDestroyOnLoad(GameObject* obj);   // moves the object's root to the process scene
  GameObject* Find(std::string_view name) const;        // active objects only
  GameObject* FindWithTag(std::string_view tag) const;  // active objects only
  void FindAllWithTag(std::string_view tag, std::vector<GameObject*>& out) const;
  size_t ObjectCount() const { return objects_.size(); }
  template <typename T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (Component* c : ordered_) {
      if (c->IsDestroyed()) continue;
      if (!includeInactive && !c->IsActiveAndEnabled()) continue;
      if (auto* t = dynamic_cast<T*>(c)) return t;
    }
    for (Component* c : pending_) {
      if (c->IsDestroyed()) continue;
      if (!includeInactive && !c->IsActiveAndEnabled()) continue;
      if (auto* t = dynamic_cast<T*>(c)) return t;
    }
    return nullptr;
  }
  template <typename T>
  void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
    auto scan = [&](const std::vector<Component*>& list) {
      for (Component* c : list) {
        if (c->IsDestroyed() || (!includeInactive && !c->IsActiveAndEnabled())) continue;
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
      }
    };
    scan(ordered_);
    scan(pending_);
  }

  // --- scenes
  void RegisterScene(const std::string& name, SceneDefinition definition);
  void RegisterScene(const std::string& name, std::function<void()> build);
  bool HasScene(const std::string& name) const;
  std::vector<std::string> SceneNames() const;
  // Switches at the end of the current frame (at once when called outside a frame).
  // Returns false, with a log line, for an unknown scene.
  bool LoadScene(const std::string& name);
  std::shared_ptr<AsyncLoad> LoadSceneAsync(const std::string& name);
  const std::string& ActiveSceneName() const { return activeScene_; }
  int ActiveSceneId() const { return activeSceneId_; }
  static constexpr int kProcessScene = 0;

  // --- frame
  void Frame(float realDeltaSeconds);
  void SendApplicationPause(bool paused);
  void SendApplicationFocus(bool focused);
  void AddSystem(System* system);
  void RemoveSystem(System* system);
  TweenManager& Tweens() { return *tweens_; }
  // Every live component, for reports and tools.
  void ForEachComponent(const std::function<void(Component&)>& fn) const;

  // --- sequences (used by Component)
  SequenceHandle StartSequence(Component* owner, Sequence sequence);
  void StopSequence(SequenceHandle handle);
  void StopSequencesOf(const Component* owner);
  bool IsSequenceRunning(SequenceHandle handle) const;
  size_t RunningSequenceCount() const;

  // --- called by GameObject / Component
  void RegisterComponent(Component* c);
  // Destroys asked for between these (Awake and OnEnable of a new component, a scene's build)
  // wait until the outermost End, so nothing is freed under a callback that is still running.
  void BeginDeferredDestroys() { ++deferDepth_; }
  void EndDeferredDestroys();
  void NotifyDeactivated(GameObject& obj);

 private:
  struct SequenceEntry {
    uint64_t id = 0;
    Component* owner = nullptr;
    std::weak_ptr<void> ownerToken;
    Sequence::Handle handle;
    bool dead = false;
  };

  void MergePending();
  void RunStarts();
  void FixedStep();
  void ResumeSequences(bool fixedPhase);
  bool ResumeEntry(size_t index);  // returns false when the entry finished
  void CompactSequences();
  void ProcessDestroys();
  void DestroyNow(GameObject* obj);
  void SwitchScene(const std::string& name);
  void AdvanceAsyncLoad();
  SequenceEntry* FindSequence(uint64_t id);
  const SequenceEntry* FindSequence(uint64_t id) const;

  friend struct Sequence::ChildAwaiter;
  uint64_t AdoptChild(Sequence::Handle child, Sequence::Handle parent);

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> ordered_;  // sorted by (executionOrder, id)
  std::vector<Component*> pending_;  // created since the last merge
  std::vector<GameObject*> destroyQueue_;
  std::vector<Component*> componentDestroyQueue_;
  std::vector<SequenceEntry> sequences_;
  std::vector<System*> systems_;
  std::unique_ptr<TweenManager> tweens_;
  std::unordered_map<std::string, SceneDefinition> scenes_;
  std::string activeScene_;
  int activeSceneId_ = 1;
  int nextSceneId_ = 1;
  std::string pendingScene_;
  std::shared_ptr<AsyncLoad> asyncLoad_;
  uint64_t nextObjectId_ = 1;
  uint64_t nextComponentId_ = 1;
  uint64_t nextSequenceId_ = 1;
  bool inFrame_ = false;
  int deferDepth_ = 0;
  Component* currentlyResuming_ = nullptr;
};

// --- shortcuts to the current runtime
GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
void Destroy(GameObject* obj);
void Destroy(Component* component);
void DontDestroyOnLoad(GameObject* obj);
GameObject* FindWithTag(std::string_view tag);
GameObject* Find(std::string_view name);

// One instance per scene of a manager type T, found on first use and cached. Derive as
// `class GameManager : public engine::SceneSingleton<GameManager>`.
template <typename T>
class SceneSingleton : public Component {
 public:
  static T* Instance() {
    if (T* cached = cache_.Get()) return cached;
    Runtime* rt = Runtime::Current();
    if (!rt) return nullptr;
    T* found = rt->FindObjectOfType<T>();
    cache_ = Ref<T>(found);
    return found;
  }
  static bool IsDestroyed() { return cache_.Get() == nullptr; }

 private:
  static inline Ref<T> cache_;
};

}  // namespace engine
