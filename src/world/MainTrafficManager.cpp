/*
 * Holds copies of the traffic catalogue's lists and turns a pool entry into a vehicle by looking
 * up the model it names, so SetCatalog must run before CreateVehicle.
 */
#include "world/MainTrafficManager.h"

#include "platform/runtime/Log.h"
#include "world/WorldArt.h"
#include "world/WorldLinks.h"

MainTrafficManager::MainTrafficManager() { executionOrder = 25; }

void MainTrafficManager::Awake() { ShareTrafficSegmentsWithRunDriver(); }

void MainTrafficManager::SetCatalog(const TrafficCatalog& catalog) {
  models = catalog.models;
  trafficPrefabs = catalog.trafficPrefabs;
  trafficPrefabsHighGfx = catalog.trafficPrefabsHighGfx;
  trafficSegmentTypes = catalog.trafficSegmentTypes;
}

// The match is exact and the first one wins; the pointer goes into `models`, so a later SetCatalog
// invalidates it.
const TrafficModel* MainTrafficManager::FindModel(const std::string& name) const {
  for (const TrafficModel& m : models) {
    if (m.name == name) return &m;
  }
  return nullptr;
}

engine::GameObject* MainTrafficManager::CreateVehicle(const TrafficPoolEntry& entry, engine::GameObject* parent,
                                                      bool highGfx) const {
  const TrafficModel* model = FindModel(entry.model);
  if (!model) {
    // An entry naming an unknown model yields null, which the caller must handle.
    engine::Log::Error("MainTrafficManager: no vehicle model named '{}'", entry.model);
    return nullptr;
  }
  return vehicleFactory ? vehicleFactory(*model, entry, parent, highGfx)
                        : BuildTrafficVehicle(*model, entry, parent, highGfx);
}
