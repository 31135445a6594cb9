// The run scene's traffic catalogue: the vehicle pool lists for each graphics quality, the lane
// layouts and the police and money-car models. The spawner builds its pool from it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/Runtime.h"
#include "world/TrafficCatalog.h"

class MainTrafficManager : public engine::SceneSingleton<MainTrafficManager> {
 public:
  MainTrafficManager();

  std::vector<TrafficPoolEntry> trafficPrefabs;         // Medium and Low quality
  std::vector<TrafficPoolEntry> trafficPrefabsHighGfx;  // High quality
  std::vector<TrafficSegment> trafficSegmentTypes;
  std::vector<TrafficModel> models;                     // what the entries name
  std::vector<std::string> policeCarPrefabs;            // resource paths of the police cars
  std::string moneyController;                          // resource path of the money car

  // Builds one vehicle (its root object, inactive, carrying a TrafficMover) under a parent.
  // The default makes the art of the model; tests swap in something lighter.
  using VehicleFactory = std::function<engine::GameObject*(const TrafficModel&, const TrafficPoolEntry&,
                                                           engine::GameObject* parent, bool highGfx)>;
  VehicleFactory vehicleFactory;

  // Takes models, lists and layouts from a catalogue.
  void SetCatalog(const TrafficCatalog& catalog);
  const TrafficModel* FindModel(const std::string& name) const;
  engine::GameObject* CreateVehicle(const TrafficPoolEntry& entry, engine::GameObject* parent, bool highGfx) const;

  void Awake() override;
};
