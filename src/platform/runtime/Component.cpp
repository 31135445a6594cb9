/*
 * Tracks whether a component is enabled and delivers the matching hooks, while timed sequences are
 * passed on to the current Runtime with this component as owner.
 */
#include "platform/runtime/Component.h"

#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"

namespace engine {

// The component holds the only shared owner, so every weak copy in a Ref expires when it is
// destroyed.
Component::Component() : token_(std::make_shared<int>(0)) {}
Component::~Component() = default;

Transform& Component::transform() const { return gameObject_->transform; }

bool Component::IsActiveAndEnabled() const {
  return enabled_ && !destroyed_ && gameObject_ && gameObject_->ActiveInHierarchy();
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  // Stored even when the object is inactive; GameObject reads it on activation and delivers the
  // hooks then.
  enabled_ = enabled;
  if (destroyed_ || !gameObject_ || !gameObject_->ActiveInHierarchy()) return;
  if (enabled) {
    if (!awoken_) {
      awoken_ = true;
      Awake();
    }
    if (!enabledCalled_) {
      enabledCalled_ = true;
      OnEnable();
    }
  } else if (enabledCalled_) {
    // Cleared before the callbacks, so a nested disable cannot deliver OnDisable twice.
    enabledCalled_ = false;
    StopAllSequences();
    OnDisable();
  }
}

SequenceHandle Component::StartSequence(Sequence sequence) {
  Runtime* rt = Runtime::Current();
  // An inactive or disabled owner gets an empty handle and nothing starts.
  if (!rt || !IsActiveAndEnabled()) return {};
  return rt->StartSequence(this, std::move(sequence));
}

void Component::StopSequence(SequenceHandle handle) {
  if (Runtime* rt = Runtime::Current()) rt->StopSequence(handle);
}

void Component::StopAllSequences() {
  if (Runtime* rt = Runtime::Current()) rt->StopSequencesOf(this);
}

}  // namespace engine
