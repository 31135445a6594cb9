// A plain stand-in for the main menu ("menuScene") until the real one exists: it shows the player's
// level and currencies, lets the player choose the game mode, traffic direction, location and time
// of day (everything is open here; no unlock or purchase is checked), and starts the run. Career
// rides the current mission, whose place, traffic and time it shows instead of the choices.
#pragma once

#include <array>

#include "core/Enums.h"
#include "platform/runtime/Runtime.h"

namespace engine::ui {
class Button;
class Label;
}  // namespace engine::ui

class StartScreen : public engine::SceneSingleton<StartScreen> {
 public:
  std::array<engine::ui::Button*, 4> btnModes{};      // by GameMode
  std::array<engine::ui::Button*, 2> btnTraffic{};    // by DifficultyMode
  std::array<engine::ui::Button*, 4> btnLocations{};  // by Location
  std::array<engine::ui::Button*, 3> btnTimes{};      // by TimeOfDay
  engine::ui::Button* btnPlay = nullptr;
  engine::ui::Label* lblPlayer = nullptr;
  engine::ui::Label* lblMission = nullptr;

  bool hasStartedRun = false;

  void Start() override;

  // Choices; each is ignored while the menu's buttons are blocked, and saved at once.
  void SelectMode(GameMode mode);
  void SelectTraffic(DifficultyMode traffic);
  void SelectLocation(Location location);
  void SelectTimeOfDay(TimeOfDay timeOfDay);
  // Saves the set-up and starts the run (once).
  void OnPlayClicked();

 private:
  bool Accepting() const;
  void Chosen();
  void Refresh();
};

// Builds "menuScene" (the temporary start screen) into the current scene.
void BuildStartScreen();
