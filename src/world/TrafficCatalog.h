// The authored traffic of the game: vehicle models with their per-model values, the two pool
// lists (one vehicle per entry; the High list is used at High graphics quality) and the lane
// layouts. Loaded from data/world/traffic.json and validated; anything missing or malformed is
// reported with file and key, and a built-in value takes its place.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "core/Enums.h"
#include "core/TrafficSegment.h"

enum class VehicleKind : int32_t { Car = 0, Van = 1, Bus = 2, Truck = 3 };

struct TrafficModel {
  std::string name;
  VehicleKind kind = VehicleKind::Car;
  HornType hornType = HornType::Car;
  float halfWidth = 0.9f;    // m
  float frontLength = 2.3f;  // m, half the length
  float height = 1.45f;      // m
  float wheelRadius = 0.33f; // m
  std::vector<float> axles;  // m, Z of each axle from the centre; wheels sit at ±(halfWidth − 0.12)
  // Light children by name ("stop_left", "shortlight_left", "signal_right", "tr_light_ground", …):
  // local positions in m. "stop_middle" is optional.
  std::map<std::string, glm::vec3> lights;
  std::vector<glm::vec3> rainLights;  // m: lamps lit at High quality in rain (outside tunnels)
  glm::vec4 glassColor{0.15f, 0.2f, 0.26f, 1.f};
};

// One pooled vehicle: a model and its paint.
struct TrafficPoolEntry {
  std::string model;
  glm::vec4 paint{1.f};
};

struct TrafficCatalog {
  std::vector<TrafficModel> models;
  std::vector<TrafficPoolEntry> trafficPrefabs;         // Medium and Low quality
  std::vector<TrafficPoolEntry> trafficPrefabsHighGfx;  // High quality
  std::vector<TrafficSegment> trafficSegmentTypes;

  const TrafficModel* FindModel(const std::string& name) const;
  const TrafficSegment* FindSegment(const std::string& name) const;
};

// The light children every vehicle needs (stop_middle is optional and not listed).
const std::vector<std::string>& RequiredTrafficLightNames();

// Reads and validates a catalogue. Problems are logged as "file: key: what"; each broken part is
// replaced by its built-in counterpart, so the result is always usable.
TrafficCatalog LoadTrafficCatalog(const std::string& path);
// Same, from JSON text (fileLabel names it in messages).
TrafficCatalog ParseTrafficCatalog(const std::string& text, const std::string& fileLabel);
// The built-in catalogue: a few models, a pool large enough for every target, the four layouts.
const TrafficCatalog& BuiltInTrafficCatalog();

// The data file shipped with the game.
std::string DefaultTrafficDataPath();
