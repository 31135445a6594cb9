// Templates ("prefabs") and shared assets registered by resource path, e.g.
// "_Bikes/Ingame/0_Player_Moto" or "_Skybox/SkyboxMat_Clear". A missing path gives null.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

class GameObject;

class Resources {
 public:
  // A prefab builder creates a fresh object tree (its root is returned) under the parent.
  using PrefabBuilder = std::function<GameObject*(GameObject* parent)>;

  static void RegisterPrefab(const std::string& path, PrefabBuilder builder);
  static bool HasPrefab(const std::string& path);
  // Builds the template; the root's Awake (and its children's) run inside this call.
  static GameObject* Instantiate(const std::string& path, GameObject* parent = nullptr);

  template <typename T>
  static void Register(const std::string& path, std::shared_ptr<T> asset) {
    Assets()[path] = Entry{std::type_index(typeid(T)), std::move(asset)};
  }
  template <typename T>
  static std::shared_ptr<T> Load(const std::string& path) {
    auto it = Assets().find(path);
    if (it == Assets().end() || it->second.type != std::type_index(typeid(T))) return nullptr;
    return std::static_pointer_cast<T>(it->second.asset);
  }
  // Paths that start with a prefix, sorted (e.g. every "_GloveMats/").
  static std::vector<std::string> List(const std::string& prefix);
  static void Clear();

 private:
  struct Entry {
    std::type_index type = std::type_index(typeid(void));
    std::shared_ptr<void> asset;
  };
  static std::unordered_map<std::string, Entry>& Assets();
  static std::unordered_map<std::string, PrefabBuilder>& Prefabs();
};

}  // namespace engine
