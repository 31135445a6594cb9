/*
 * Keeps two process-wide tables by path, one of typed assets and one of prefab builders, and looks
 * things up in them. Registering a path again replaces the earlier entry. The tables are
 * function-local statics, so they are built on first use.
 */
#include "platform/runtime/Resources.h"

#include <algorithm>

#include "platform/runtime/Log.h"

namespace engine {

std::unordered_map<std::string, Resources::Entry>& Resources::Assets() {
  static std::unordered_map<std::string, Entry> assets;
  return assets;
}

std::unordered_map<std::string, Resources::PrefabBuilder>& Resources::Prefabs() {
  static std::unordered_map<std::string, PrefabBuilder> prefabs;
  return prefabs;
}

void Resources::RegisterPrefab(const std::string& path, PrefabBuilder builder) {
  Prefabs()[path] = std::move(builder);
}

bool Resources::HasPrefab(const std::string& path) { return Prefabs().count(path) != 0; }

GameObject* Resources::Instantiate(const std::string& path, GameObject* parent) {
  auto it = Prefabs().find(path);
  if (it == Prefabs().end()) {
    Log::Warn("no template at \"{}\"", path);
    return nullptr;
  }
  return it->second(parent);
}

std::vector<std::string> Resources::List(const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& [path, entry] : Assets()) {
    // Searching from position 0 only makes this a starts-with test; an empty prefix matches every
    // path.
    if (path.rfind(prefix, 0) == 0) out.push_back(path);
  }
  for (const auto& [path, builder] : Prefabs()) {
    if (path.rfind(prefix, 0) == 0) out.push_back(path);
  }
  std::sort(out.begin(), out.end());
  // unique drops only neighbours, so the sort must come first. A path present in both tables is
  // listed once.
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

void Resources::Clear() {
  Assets().clear();
  Prefabs().clear();
}

}  // namespace engine
