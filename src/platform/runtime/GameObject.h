// A named object in a scene: a transform, a tag, an active flag, children and components.
// Objects are owned by the runtime; create them with engine::CreateObject and remove them
// with engine::Destroy (deferred to the end of the frame).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/runtime/Component.h"
#include "platform/runtime/Transform.h"

namespace engine {

class GameObject {
 public:
  GameObject(std::string name, uint64_t id);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  std::string name;
  std::string tag;
  uint32_t layer = 0;  // 0…31, used by trigger filtering
  Transform transform;

  uint64_t Id() const { return id_; }
  int SceneId() const { return sceneId_; }
  bool IsDestroyed() const { return destroyPending_; }

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const;
  void SetActive(bool active);

  GameObject* Parent() const { return parent_; }
  const std::vector<GameObject*>& Children() const { return children_; }
  GameObject* Root();
  // Attaches under a parent (nullptr: the scene root). With keepWorld the world pose stays,
  // otherwise the local pose is kept as it is (attach with zero local pose: reset it first).
  void SetParent(GameObject* parent, bool keepWorld = true);
  bool IsDescendantOf(const GameObject* ancestor) const;
  // A direct child by name, or a path of names separated by '/'.
  GameObject* FindChild(std::string_view path) const;
  // Any descendant by name, depth first.
  GameObject* FindDescendant(std::string_view name) const;
  GameObject* FirstChild() const { return children_.empty() ? nullptr : children_.front(); }

  template <typename T, typename... Args>
  T* AddComponent(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    Attach(std::move(owned));
    return raw;
  }

  template <typename T>
  T* GetComponent() const {
    for (const auto& c : components_) {
      if (c->IsDestroyed()) continue;
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }

  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (GameObject* child : children_) {
      if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }

  template <typename T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !ActiveInHierarchy()) return;
    for (const auto& c : components_) {
      if (c->IsDestroyed()) continue;
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    for (GameObject* child : children_) child->GetComponentsInChildren(out, includeInactive);
  }

  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

 private:
  friend class Runtime;
  void Attach(std::unique_ptr<Component> component);
  void PropagateActivation(bool becomingActive);

  uint64_t id_;
  int sceneId_ = 0;
  bool activeSelf_ = true;
  bool destroyPending_ = false;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine
