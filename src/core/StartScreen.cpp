/*
 * Runs a menu whose choices live in GameStateManager and MissionManager, not in the buttons.
 * BuildStartScreen creates the widgets, stores them in the StartScreen component and wires each
 * click to a Select method or OnPlayClicked. A Select method checks that input is accepted, writes
 * the choice and calls Chosen, which saves it and lets Refresh redraw the rows from the stored
 * state. Play saves once more and passes control to UtilityGameplay::StartGame, which reads the
 * place and time from the same globals. Career closes every row except the mode row.
 */
#include "core/StartScreen.h"

#include <string>

#include "audio/AudioManager.h"
#include "core/ControllerStates.h"
#include "core/FlowScenes.h"
#include "core/GameStateManager.h"
#include "core/Mission.h"
#include "core/UtilityGameplay.h"
#include "menu/MenuGlobals.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Theme.h"
#include "save/PlayerStats.h"
#include "save/SaveManager.h"
#include "text/LanguageHelper.h"

namespace ui = engine::ui;
using ui::theme::Rgb;

namespace {

// The position is the value: BuildRow passes the index of a key to a callback that casts it to the
// enum, so these four lists must keep the order of GameMode, DifficultyMode, Location and
// TimeOfDay.
const char* const kModeKeys[] = {"Career", "Endless", "TimeTrial", "Relax"};
const char* const kTrafficKeys[] = {"OneWay", "TwoWay"};
const char* const kLocationKeys[] = {"Highway", "Desert", "City", "Winter"};
const char* const kTimeKeys[] = {"Noon", "Evening", "Night"};

// The numbers come from the mission: a targetCount of 5 and a duration of 90 read "5 close calls
// within 90 s" for an overtaking mission.
std::string MissionGoal(const Mission& m) {
  const std::string km = engine::Format("{}", m.totalDistanceInKm);
  switch (m.missionType) {
    case MissionType::Finish_in_Time:
    case MissionType::Y_Distance_in_X_Secs:
      return engine::Format("ride {} km within {} s", km, m.duration);
    case MissionType::Y_Overtakes_in_X_Secs:
      return engine::Format("{} close calls within {} s", m.targetCount, m.duration);
    case MissionType::Y_MaxCombo_in_X_Secs:
      return engine::Format("a combo of {} within {} s", m.targetCount, m.duration);
  }
  // Reached only by a mission type that none of the cases covers.
  return "ride";
}

// open decides whether the button can be clicked, selected only its colours; a missing button is
// skipped.
void Highlight(ui::Button* b, bool selected, bool open) {
  if (!b) return;
  b->color = selected ? ui::theme::kAccent : ui::theme::kPanelRaised;
  // A closed row (career) still shows what the mission rides.
  b->disabledColor = selected ? ui::theme::kAccentDark : ui::theme::kDisabled;
  b->interactable = open;
}

}  // namespace

void StartScreen::Start() {
  lanesplit::LanguageHelper::Install();
  // As the main menu does on every start: the last choices, and on-screen buttons for steering.
  SaveManager::LoadSelections();
  ControllerStates::steeringType = SteeringType::Buttons;
  MenuGlobals::hasShownStartScreen = true;
  // Needs the loaded game mode, so it follows LoadSelections; Refresh then reads the selected
  // mission.
  if (GameStateManager::gameMode == GameMode::Career) {
    MissionManager::SelectMission(MissionManager::activeWorldIndex, MissionManager::activeMissionIndex);
  }
  Refresh();
}

// hasStartedRun is not cleared again in this class, so after Play the screen stays closed to
// input.
bool StartScreen::Accepting() const { return MenuGlobals::isButtonsReady && !hasStartedRun; }

// Runs after the caller has stored its choice. The mission is selected before saving and Refresh
// comes last, so both work from the final state.
void StartScreen::Chosen() {
  if (GameStateManager::gameMode == GameMode::Career) {
    MissionManager::SelectMission(MissionManager::activeWorldIndex, MissionManager::activeMissionIndex);
  }
  SaveManager::SaveSelections();
  if (AudioManager* audio = AudioManager::Instance()) audio->PlayButtonClick();
  Refresh();
}

// Has no Career test, unlike the other choices, because this row is the way out of Career.
void StartScreen::SelectMode(GameMode mode) {
  if (!Accepting()) return;
  GameStateManager::gameMode = mode;
  Chosen();
}

void StartScreen::SelectTraffic(DifficultyMode traffic) {
  // Refresh closes this row in Career, but the test here also stops direct calls, since the
  // mission brings its own traffic.
  if (!Accepting() || GameStateManager::gameMode == GameMode::Career) return;
  GameStateManager::difficultyMode = traffic;
  Chosen();
}

void StartScreen::SelectLocation(Location location) {
  if (!Accepting() || GameStateManager::gameMode == GameMode::Career) return;
  GameStateManager::location = location;
  Chosen();
}

void StartScreen::SelectTimeOfDay(TimeOfDay timeOfDay) {
  if (!Accepting() || GameStateManager::gameMode == GameMode::Career) return;
  GameStateManager::timeOfDay = timeOfDay;
  Chosen();
}

void StartScreen::OnPlayClicked() {
  if (!Accepting()) return;
  // Set before the saving starts, so that a second click is stopped by Accepting.
  hasStartedRun = true;
  if (GameStateManager::gameMode == GameMode::Career) {
    MissionManager::SelectMission(MissionManager::activeWorldIndex, MissionManager::activeMissionIndex);
  }
  SaveManager::SaveSelections();
  SaveManager::SaveAllGameData();
  if (AudioManager* audio = AudioManager::Instance()) audio->PlayButtonClick();
  engine::Log::Info("start screen: {} on {} {}, {}", ToString(GameStateManager::gameMode),
                    ToString(GameStateManager::location), ToString(GameStateManager::timeOfDay),
                    GameStateManager::difficultyMode == DifficultyMode::TwoWay ? "two-way" : "one-way");
  // Begins leaving this scene, so the saves above have to come first.
  UtilityGameplay::StartGame();
}

void StartScreen::Refresh() {
  const bool career = GameStateManager::gameMode == GameMode::Career;
  // A button is selected when its index equals the enum value: with gameMode at value 2 the third
  // button lights up. This row stays open in each mode, the others only outside Career.
  for (size_t i = 0; i < btnModes.size(); ++i)
    Highlight(btnModes[i], static_cast<int>(i) == static_cast<int>(GameStateManager::gameMode), true);
  for (size_t i = 0; i < btnTraffic.size(); ++i) {
    Highlight(btnTraffic[i], static_cast<int>(i) == static_cast<int>(GameStateManager::difficultyMode), !career);
  }
  for (size_t i = 0; i < btnLocations.size(); ++i) {
    Highlight(btnLocations[i], static_cast<int>(i) == static_cast<int>(GameStateManager::location), !career);
  }
  for (size_t i = 0; i < btnTimes.size(); ++i) {
    Highlight(btnTimes[i], static_cast<int>(i) == static_cast<int>(GameStateManager::timeOfDay), !career);
  }
  if (lblPlayer) {
    // The XP target is that of the current level; at level 1 it is 480 + 1250 + 3600 = 5330, shown
    // as "5,330".
    lblPlayer->SetText(
        engine::Format("{} {}   {} / {} XP   {} {}   {} {}", lanesplit::LanguageHelper::Get("Level"),
                       PlayerStats::level, UtilityGameplay::IntToStr(PlayerStats::experience),
                       UtilityGameplay::IntToStr(UtilityGameplay::CalculateExpToNextLevel(PlayerStats::level)),
                       lanesplit::LanguageHelper::Get("Cash"), UtilityGameplay::IntToStr(PlayerStats::totalCash),
                       lanesplit::LanguageHelper::Get("Gold"), UtilityGameplay::IntToStr(PlayerStats::totalGold)));
  }
  if (lblMission) {
    if (career) {
      const Mission& m = MissionManager::GetSelectedMission();
      // Indices count from 0 and the label from 1: world 0, mission 4 shows as "Mission 1-5".
      lblMission->SetText(engine::Format("Mission {}-{}: {} ({} {}, {})", MissionManager::selectedWorldIndex + 1,
                                         MissionManager::selectedMissionIndex + 1, MissionGoal(m), ToString(m.location),
                                         ToString(m.timeOfDay),
                                         m.difficultyMode == DifficultyMode::TwoWay ? "two-way" : "one-way"));
    } else {
      // Removes the mission text left behind when the player switches from Career to another mode.
      lblMission->SetText("");
    }
  }
}

// ---------------------------------------------------------------- scene

namespace {

constexpr float kRowCaptionX = -470.f;
constexpr float kFirstButtonX = -240.f;
// Must stay above the 190 width in kChoiceSize; the difference leaves 15 between neighbouring
// buttons.
constexpr float kButtonStep = 205.f;
constexpr glm::vec2 kChoiceSize{190, 56};

// N is deduced from both the keys and the output array, so a row whose sizes differ does not
// compile. onChoose receives the index of the clicked button.
template <size_t N, typename Fn>
void BuildRow(engine::GameObject* root, const char* caption, float y, const char* const (&keys)[N],
              std::array<ui::Button*, N>& out, Fn onChoose) {
  ui::Label* l = flowui::MakeLabel(root, caption, caption, {kRowCaptionX, y}, {200, 40}, ui::theme::kBodySize,
                                   ui::FontStyle::Bold, ui::HAlign::Left);
  l->color = ui::theme::kTextMuted;
  for (size_t i = 0; i < N; ++i) {
    // With a step of 205 the buttons stand at x = -240, -35, 170 and 375.
    ui::Button* b = flowui::MakeButton(root, keys[i], keys[i], {kFirstButtonX + kButtonStep * static_cast<float>(i), y},
                                       kChoiceSize, ui::theme::kPanelRaised, keys[i]);
    // Copies onChoose and i, since a click comes after this function has returned.
    b->onClick.Add([onChoose, i] { onChoose(static_cast<int>(i)); });
    out[i] = b;
  }
}

}  // namespace

void BuildStartScreen() {
  flowui::MakeClearCamera(ui::theme::kBackdrop);
  ui::Canvas* canvas = flowui::MakeCanvas("StartScreenCanvas", ui::theme::kBackdrop);
  engine::GameObject* root = &canvas->Object();
  // Created before the widgets because they are stored in it and the click handlers keep this
  // pointer; the component must live as long as the buttons do.
  auto* s = engine::CreateObject("StartScreen")->AddComponent<StartScreen>();

  ui::Label* title = flowui::MakeLabel(root, "Title", "LANESPLIT", {-370, 290}, {360, 70}, 56, ui::FontStyle::Display,
                                       ui::HAlign::Left);
  title->italic = true;
  ui::Label* tag = flowui::MakeLabel(root, "Temporary", "TEMPORARY START SCREEN", {-370, 245}, {360, 30},
                                     ui::theme::kSmallSize, ui::FontStyle::Bold, ui::HAlign::Left);
  tag->color = ui::theme::kGold;
  // Starts empty; Refresh writes the level, XP and currencies.
  s->lblPlayer = flowui::MakeLabel(root, "LblPlayer", "", {250, 280}, {620, 40}, ui::theme::kBodySize,
                                   ui::FontStyle::Bold, ui::HAlign::Right);

  BuildRow(root, "MODE", 160, kModeKeys, s->btnModes, [s](int i) { s->SelectMode(static_cast<GameMode>(i)); });
  BuildRow(root, "TRAFFIC", 80, kTrafficKeys, s->btnTraffic,
           [s](int i) { s->SelectTraffic(static_cast<DifficultyMode>(i)); });
  BuildRow(root, "LOCATION", 0, kLocationKeys, s->btnLocations,
           [s](int i) { s->SelectLocation(static_cast<Location>(i)); });
  BuildRow(root, "TIME OF DAY", -80, kTimeKeys, s->btnTimes,
           [s](int i) { s->SelectTimeOfDay(static_cast<TimeOfDay>(i)); });

  s->lblMission = flowui::MakeLabel(root, "LblMission", "", {0, -165}, {1000, 36}, ui::theme::kBodySize);
  s->lblMission->color = ui::theme::kTextMuted;
  s->btnPlay = flowui::MakeButton(root, "BtnPlay", "Play", {0, -245}, {320, 72}, ui::theme::kAccent, "Play");
  s->btnPlay->onClick.Add([s] { s->OnPlayClicked(); });
  ui::Label* note =
      flowui::MakeLabel(root, "Note", "A stand-in for the main menu: every mode, place and time is open here.",
                        {0, -320}, {1000, 28}, ui::theme::kSmallSize);
  note->color = ui::theme::kTextMuted;
}
