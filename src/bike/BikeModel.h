// What a bike model carries besides its catalogue entry: engine and gearbox values, sizes, the head
// anchor and wheelie pivot, the instrument cluster and the look of its first-person art. Authored per
// bike in the catalogue file; a value a model does not set keeps the default here.
#pragma once

#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

// The art family: shapes of tank, fairing, bars and cluster seen from the saddle.
enum class BikeFamily { Scooter, Classic, Naked, Sport, Superbike, Cruiser, Adventure };

// Which instruments the cluster has.
enum class ClusterStyle {
  AnalogBoth,      // speed and rpm needles, digital gear
  AnalogRpm,       // rpm needle, digital speed and gear
  Digital,         // everything digital, with an rpm bar
  AnalogSpeed,     // speed needle only, digital gear (scooters and classics)
};

struct InstrumentCluster {
  ClusterStyle style = ClusterStyle::AnalogBoth;
  float maxAnalogSpeedIndicatorValue = 240;     // km/h (mph when isAnalogSpeedIndicatorMph)
  float analogSpeedIndicatorAngleAtZero = 130;  // degrees about the dial's z
  float analogSpeedIndicatorAngleAtMax = -130;
  bool isAnalogSpeedIndicatorMph = false;
  float maxAnalogRpmIndicatorValue = 14000;
  float analogRpmIndicatorAngleAtZero = 130;
  float analogRpmIndicatorAngleAtMax = -130;
  glm::vec4 digitalIndicatorColorDay{0, 0, 0, 1};
  glm::vec4 digitalIndicatorColorNight{0, 0, 0, 1};

  bool HasAnalogSpeed() const { return style == ClusterStyle::AnalogBoth || style == ClusterStyle::AnalogSpeed; }
  bool HasAnalogRpm() const { return style == ClusterStyle::AnalogBoth || style == ClusterStyle::AnalogRpm; }
  bool HasDigitalSpeed() const { return style == ClusterStyle::AnalogRpm || style == ClusterStyle::Digital; }
  bool HasDigitalRpm() const { return style == ClusterStyle::Digital; }
  bool HasDigitalGear() const { return true; }
};

struct BikeModel {
  std::string prefabName;
  BikeFamily family = BikeFamily::Naked;

  // Engine and gearbox. Indices 0 and 1 of gearRatio are not driving gears; 2 … size−1 are.
  std::vector<float> gearRatio{0, 0, 17.4f, 13.4f, 10.3f, 7.9f, 6.1f};
  float finalGearRatio = 5.5f;
  float gearRpmRatio = 0.5f;
  float maxEngineRPM = 12000;
  float minEngineRPM = 1000;
  float minSoundRPM = 1000;
  float maxEngineTorque = 120;
  bool hasRevLimiter = true;
  float revLimiterVolumeCoeff = 0.7f;
  float revLimiterPitchCoeff = 0.95f;
  float maxEngineVolume = 1;
  float engineSoundPitch = 1;

  // Sizes in world units (metres).
  float halfWidth = 0.45f;
  float frontLength = 1.1f;
  glm::vec3 headAnchor{0, 1.25f, -0.15f};  // camera anchor, local to the bike
  float headPitch = 8;                      // degrees, looking slightly down at the road
  glm::vec3 wheeliePivot{0, 0, -0.75f};     // rear-wheel contact, local to the bike
  float wheelieCamHeightCoeff = 0.006f;     // camera lift per degree of wheelie
  bool rotateHandleAroundZ = false;

  InstrumentCluster cluster;
  glm::vec3 paint{0.8f, 0.1f, 0.1f};  // default body colour
};

const char* ToString(BikeFamily family);
