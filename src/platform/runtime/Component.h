// Base of every behaviour attached to a GameObject. The runtime calls the virtual hooks in a
// fixed order each frame (see Runtime.h); components override what they need.
#pragma once

#include <cstdint>
#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "platform/runtime/Sequence.h"

namespace engine {

class GameObject;
class Transform;
class Runtime;

class Component {
 public:
  Component();
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& Object() const { return *gameObject_; }
  GameObject* gameObject() const { return gameObject_; }
  Transform& transform() const;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const;
  bool IsDestroyed() const { return destroyed_; }
  uint64_t Id() const { return id_; }

  // Update order: lower first, then creation order. Set it in the constructor.
  int executionOrder = 0;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Component& /*other volume*/) {}
  virtual void OnTriggerExit(Component& /*other volume*/) {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationFocus(bool /*focused*/) {}
  // Adds this component's figures to a headless run's report.
  virtual void WriteReport(nlohmann::json& /*report*/) const {}

  // Timed sequences owned by this component: stopped when it is disabled, deactivated or destroyed.
  SequenceHandle StartSequence(Sequence sequence);
  void StopSequence(SequenceHandle handle);
  void StopAllSequences();

  // Liveness token for weak references (see Ref<T>).
  std::weak_ptr<void> Token() const { return token_; }

 private:
  friend class GameObject;
  friend class Runtime;
  GameObject* gameObject_ = nullptr;
  uint64_t id_ = 0;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable delivered without a matching OnDisable
  bool destroyed_ = false;
  std::shared_ptr<int> token_;
};

// A reference to a component that notices when it is destroyed.
template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(T* c) : ptr_(c), token_(c ? c->Token() : std::weak_ptr<void>{}) {}  // NOLINT: implicit by design
  T* Get() const { return (ptr_ && !token_.expired()) ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  void Reset() { *this = Ref(); }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<void> token_;
};

}  // namespace engine
