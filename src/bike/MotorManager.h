// The bike catalogue: every bike in garage order with its model data, loaded once per process from
// data/bikes/catalogue.json (validated; a broken file falls back to a built-in catalogue), plus the
// lookups between list positions ("selection indices") and bike ids. The entries live for the whole
// process; the scene component only makes the catalogue reachable as a scene singleton.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "bike/BikeModel.h"
#include "bike/MotorProperties.h"
#include "platform/runtime/Runtime.h"

class MotorManager : public engine::SceneSingleton<MotorManager> {
 public:
  static constexpr int kMinimumBikeCount = 23;  // other screens index bikes up to 22

  // The catalogue, in garage order. Loaded on first use.
  static std::vector<MotorProperties>& Entries();
  static int GetMotorCount();
  // Position of the first entry with this id, or 0 when none has it.
  static int GetSelectionIndexByMotorId(int motorId);
  // Id of the entry at the index, clamped into the list.
  static int GetMotorIdBySelectionIndex(int index);
  // The entry at the index, clamped into the list.
  static MotorProperties& GetEntry(int index);
  static MotorProperties& SelectedEntry();  // at GameStateManager::selectedMotorIndex
  // The model data of a prefab name; a default model (with a log line) for an unknown name.
  static const BikeModel& ModelFor(const std::string& prefabName);

  // Loads the catalogue from a file; on any fatal problem logs it and uses the built-in catalogue.
  // Returns true when the file itself was used.
  static bool LoadCatalogue(const std::string& file);
  // Loads from the game's data directory unless already loaded.
  static void EnsureLoaded();
  static std::string DefaultCatalogueFile();
  // The built-in catalogue used when the data cannot be read.
  static void UseBuiltInCatalogue();

  // The save layer installs this to load every entry's player state (owned, upgrades, paint,
  // decal) keyed by uniqueId. It runs once, before any ride values are computed.
  static inline std::function<void()> playerStateLoader;
  static void EnsurePlayerStateLoaded();
  static void MarkPlayerStateStale() { playerStateLoaded_ = false; }

  void Awake() override { EnsureLoaded(); }
  void Start() override { EnsurePlayerStateLoaded(); }

 private:
  static inline bool loaded_ = false;
  static inline bool playerStateLoaded_ = false;
};
