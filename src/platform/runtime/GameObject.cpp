/*
 * Maintains the object tree and turns changes in effective activity into component hooks. An
 * object is active only if it and all its ancestors are, so SetActive and SetParent compare that
 * state before and after, and call PropagateActivation when it changes. Attach gives a new
 * component the same Awake and OnEnable sequence, sharing the awoken_ and enabledCalled_ flags
 * that prevent repeated delivery.
 */
#include "platform/runtime/GameObject.h"

#include <algorithm>

#include "platform/runtime/Runtime.h"

namespace engine {

GameObject::GameObject(std::string objectName, uint64_t id)
    : name(std::move(objectName)), transform(*this), id_(id) {}

GameObject::~GameObject() = default;

bool GameObject::ActiveInHierarchy() const {
  for (const GameObject* o = this; o; o = o->parent_) {
    if (!o->activeSelf_) return false;
  }
  return true;
}

GameObject* GameObject::Root() {
  GameObject* o = this;
  while (o->parent_) o = o->parent_;
  return o;
}

// An object counts as its own descendant.
bool GameObject::IsDescendantOf(const GameObject* ancestor) const {
  for (const GameObject* o = this; o; o = o->parent_) {
    if (o == ancestor) return true;
  }
  return false;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  const bool parentActive = !parent_ || parent_->ActiveInHierarchy();
  activeSelf_ = active;
  // Under an inactive parent the effective state stays inactive either way, so only the flag
  // changes.
  if (!parentActive || destroyPending_) return;
  PropagateActivation(active);
}

// Delivers Awake/OnEnable or OnDisable to the subtree whose effective activity changed.
void GameObject::PropagateActivation(bool becomingActive) {
  if (!becomingActive) {
    if (Runtime* rt = Runtime::Current()) rt->NotifyDeactivated(*this);
  }
  // Indexed loop, because a hook may attach components and reallocate the vector, which would
  // invalidate iterators.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->destroyed_) continue;
    if (becomingActive) {
      // Awake runs even for a disabled component; only OnEnable depends on the enabled flag.
      if (!c->awoken_) {
        c->awoken_ = true;
        c->Awake();
      }
      // Checked again because Awake may have disabled the component or deactivated the object.
      if (c->enabled_ && !c->enabledCalled_ && ActiveInHierarchy()) {
        c->enabledCalled_ = true;
        c->OnEnable();
      }
    } else if (c->enabledCalled_) {
      c->enabledCalled_ = false;
      c->StopAllSequences();
      c->OnDisable();
    }
  }
  for (size_t i = 0; i < children_.size(); ++i) {
    GameObject* child = children_[i];
    // A child switched off itself was inactive before and stays so, and its subtree is skipped.
    if (child->activeSelf_) child->PropagateActivation(becomingActive);
  }
}

// Does nothing if the parent is unchanged, or if the new one is this object or lies below it,
// since that would form a cycle and the upward walks would never end.
void GameObject::SetParent(GameObject* parent, bool keepWorld) {
  if (parent == parent_ || parent == this || (parent && parent->IsDescendantOf(this))) return;
  const bool wasActive = ActiveInHierarchy();
  glm::vec3 worldPos{};
  glm::quat worldRot{};
  glm::vec3 worldScale{};
  // World values must be read before the link changes, while the old parent still determines them.
  if (keepWorld) {
    worldPos = transform.Position();
    worldRot = transform.Rotation();
    worldScale = transform.LossyScale();
  }
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = parent;
  if (parent_) {
    parent_->children_.push_back(this);
    // A detached object keeps its former scene id.
    sceneId_ = parent_->sceneId_;
  }
  if (keepWorld) {
    transform.SetPosition(worldPos);
    transform.SetRotation(worldRot);
    const glm::vec3 parentScale = parent_ ? parent_->transform.LossyScale() : glm::vec3(1.f);
    // World scale 2 under a parent of scale 4 becomes local 0.5. An axis where the parent's scale
    // is 0 takes the world value, avoiding a division by zero.
    transform.localScale = glm::vec3(parentScale.x != 0 ? worldScale.x / parentScale.x : worldScale.x,
                                     parentScale.y != 0 ? worldScale.y / parentScale.y : worldScale.y,
                                     parentScale.z != 0 ? worldScale.z / parentScale.z : worldScale.z);
  }
  const bool nowActive = ActiveInHierarchy();
  if (wasActive != nowActive && !destroyPending_) PropagateActivation(nowActive);
}

// Walks one name per level: "Arm/Hand" finds the child "Arm", then its child "Hand". The first
// match at a level is final, with no return to a later sibling of the same name. An empty path
// gives null.
GameObject* GameObject::FindChild(std::string_view path) const {
  const GameObject* node = this;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const GameObject* next = nullptr;
    for (GameObject* c : node->children_) {
      if (!c->destroyPending_ && c->name == part) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    node = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return node == this ? nullptr : const_cast<GameObject*>(node);
}

// Checks all direct children before descending, then searches each child's subtree in turn, so a
// direct child wins over a deeper match.
GameObject* GameObject::FindDescendant(std::string_view childName) const {
  for (GameObject* c : children_) {
    if (!c->destroyPending_ && c->name == childName) return c;
  }
  for (GameObject* c : children_) {
    if (GameObject* found = c->FindDescendant(childName)) return found;
  }
  return nullptr;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
  Component* c = component.get();
  // The owner link and registration come before Awake, which may already use the object or its
  // runtime.
  c->gameObject_ = this;
  components_.push_back(std::move(component));
  Runtime* rt = Runtime::Current();
  if (rt) rt->RegisterComponent(c);
  // An active object's new component wakes at once; an inactive one's when it activates.
  if (ActiveInHierarchy() && !destroyPending_) {
    if (rt) rt->BeginDeferredDestroys();  // Awake may destroy this very object
    c->awoken_ = true;
    c->Awake();
    // Awake may have enabled, disabled or destroyed the component, or deactivated the object, so
    // each condition is tested again.
    if (c->enabled_ && !c->destroyed_ && !c->enabledCalled_ && ActiveInHierarchy()) {
      c->enabledCalled_ = true;
      c->OnEnable();
    }
    if (rt) rt->EndDeferredDestroys();
  }
}

}  // namespace engine
