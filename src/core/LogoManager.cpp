/*
 * Shows either the terms card or the logo straight away, and decides which scene follows. Start
 * loads the saved flags: a player who has agreed goes directly to PlayLogoThenLoad, the others get
 * the card with a countdown that Update runs down. The confirm button and the end of the countdown
 * both lead to ContinueGame, which handles the first-open gift, picks nextScene and plays the
 * logo. hasContinued lets this happen once. BuildLogoScene creates the widgets and connects the
 * buttons to the manager.
 */
#include "core/LogoManager.h"

#include <cmath>

#include "core/FlowScenes.h"
#include "core/Globals.h"
#include "core/MainManager.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Theme.h"
#include "platform/ui/UiTween.h"
#include "save/PlayerStats.h"
#include "save/SaveConstants.h"
#include "save/SaveHelper.h"
#include "save/SaveManager.h"
#include "text/LanguageHelper.h"

namespace ui = engine::ui;
using ui::theme::Rgb;

void LogoManager::Awake() {
  lanesplit::LanguageHelper::Install();
  SaveManager::LoadLanguage();
  Globals::targetFrameRate = 90;
}

void LogoManager::Start() {
  // A phone would let the screen dim after 180 s without a touch; a desktop window never dims.
  SaveManager::LoadPlayerTerms();
  SaveManager::LoadIsFirtsOpen();
  // A change of 0 leaves the year alone and just writes it to the label, replacing the text the
  // label was built with.
  ChangeBirth(0);
  // Scale 0 is the start of the pop-in below, which is played only when the terms are shown.
  if (btnConfirm) btnConfirm->SetScale(0);
  if (lblCountdown) lblCountdown->Object().SetActive(false);
  PlayerStats::name = name;
  SaveManager::SaveNamePlayer();

  if (PlayerStats::hasAgreedTerms) {
    if (panelTerms) panelTerms->Object().SetActive(false);
    if (panelTermsShade) panelTermsShade->Object().SetActive(false);
    // This path does not pass through ContinueGame, so it gives no gift and does not lead to the
    // intro.
    nextScene = "mainScene";
    hasContinued = true;  // nothing on this screen can continue again
    StartSequence(PlayLogoThenLoad(kLogoDelay));
  } else {
    termsShown = true;
    if (panelTerms) panelTerms->Object().SetActive(true);
    if (panelTermsShade) panelTermsShade->Object().SetActive(true);
    // The logo stays invisible behind the card until PlayLogoThenLoad fades it in.
    if (logo) logo->alpha = 0;
    isCountdownRunning = true;
    countdownElapsed = 0;
    if (lblCountdown) lblCountdown->Object().SetActive(true);
    ShowCountdown();
    if (btnConfirm) ui::tween::Scale(btnConfirm, 1.f, kConfirmPopTime, ui::ease::kOvershoot);
  }
  // An optional hook, called on both paths when one is set.
  if (FlowServiceHooks::reportStartupAttribution) FlowServiceHooks::reportStartupAttribution();
}

// Unscaled time keeps the countdown running at real speed whatever the game's time scale is.
void LogoManager::Update() {
  if (!isCountdownRunning) return;
  countdownElapsed += engine::Time::UnscaledDeltaTime();
  if (countdownElapsed < timeDelayClose) {
    ShowCountdown();
    return;
  }
  isCountdownRunning = false;
  // hasAgreedTerms is left as it was, so letting the time run out does not count as consent.
  engine::Log::Info("terms screen closed by itself after {} s; agreement not recorded", timeDelayClose);
  ContinueGame();
}

void LogoManager::ShowCountdown() {
  // Rounding up means the label never shows 0 while time is left: with a delay of 10 s, 0.2 s
  // elapsed still reads 10 and 9.5 s reads 1.
  const int left = static_cast<int>(std::ceil(timeDelayClose - countdownElapsed));
  if (left == shownSeconds_ || !lblCountdown) return;
  shownSeconds_ = left;  // relabelled once a second, not every frame
  lblCountdown->SetText(engine::Format(kCountdownFormat, left));
}

void LogoManager::ChangeBirth(int delta) {
  birth += delta;
  if (lblBirth) lblBirth->SetText(std::to_string(birth));
}

// Does nothing while the countdown runs, so changing the year does not win extra time, and nothing
// once the game has continued.
void LogoManager::RestartCountdownIfStopped() {
  if (isCountdownRunning || hasContinued) return;
  isCountdownRunning = true;
  countdownElapsed = 0;
  // No remaining time is ever -1, so ShowCountdown is sure to write the label again.
  shownSeconds_ = -1;
  if (lblCountdown) lblCountdown->Object().SetActive(true);
  ShowCountdown();
}

void LogoManager::OnBirthMinusClicked() {
  ChangeBirth(-1);
  RestartCountdownIfStopped();
}

void LogoManager::OnBirthPlusClicked() {
  ChangeBirth(+1);
  RestartCountdownIfStopped();
}

// The agreement is set, stored and flushed before ContinueGame, so it is on record before the logo
// starts.
void LogoManager::OnConfirmClicked() {
  if (hasContinued) return;
  PlayerStats::hasAgreedTerms = true;
  SaveManager::SavePlayerTerms();
  SaveManager::SaveAllGameData();
  isCountdownRunning = false;
  ContinueGame();
}

void LogoManager::ContinueGame() {
  if (hasContinued) return;
  // Set before the work below, so that a press and the countdown's end cannot both give the gift
  // or start two logo sequences.
  hasContinued = true;
  isCountdownRunning = false;
  if (panelTerms) panelTerms->Object().SetActive(false);
  if (panelTermsShade) panelTermsShade->Object().SetActive(false);
  if (lblCountdown) lblCountdown->Object().SetActive(false);

  nextScene = "mainScene";
  if (PlayerStats::isFirtsOpen) {
    // Only the cash item is touched: the rest of the player's record is not loaded yet.
    PlayerStats::totalCash = SaveHelper::LoadInt(SaveConstants::totalCash, PlayerStats::totalCash) + kFirstOpenGift;
    SaveHelper::SaveInt(SaveConstants::totalCash, PlayerStats::totalCash);
    gaveFirstOpenGift = true;
    // Reached on a first open only, and the intro also needs the remote default to be 1; otherwise
    // "mainScene" stands.
    if (RemoteDefaults::CanShowIntro() == 1) nextScene = "introScene";
  }
  // Cleared after the test above and saved, so later starts load it as false and skip both gift
  // and intro.
  PlayerStats::isFirtsOpen = false;
  SaveManager::SaveIsFirtsOpen();
  // One flush for the gift and the cleared flag: a kill can lose both, never give the gift twice.
  SaveManager::SaveAllGameData();
  // No delay here, since the player has already spent time on the card.
  StartSequence(PlayLogoThenLoad(0));
}

// Plays the logo in real seconds, then loads nextScene. That field is read only at the end, so
// callers set it before they start this sequence.
engine::Sequence LogoManager::PlayLogoThenLoad(float delay) {
  if (delay > 0) co_await engine::WaitRealSeconds(delay);
  constexpr float kIn = 0.5f, kOut = 0.5f;
  if (logo) {
    logo->alpha = 0;
    logo->SetScale(0.85f);
    ui::tween::Alpha(logo, 1.f, kIn, ui::ease::kOut);
    ui::tween::Scale(logo, 1.f, kIn, ui::ease::kOvershoot);
  }
  // The fade-out is taken off this wait, so fade-in, hold and fade-out together last
  // kLogoAnimationTime. The fade-in runs inside the wait and needs its first 0.5 s.
  co_await engine::WaitRealSeconds(kLogoAnimationTime - kOut);
  if (logo) ui::tween::Alpha(logo, 0.f, kOut, ui::ease::kIn);
  co_await engine::WaitRealSeconds(kOut);
  SaveManager::LoadNamePlayer();
  if (engine::Runtime* rt = engine::Runtime::Current()) rt->LoadScene(nextScene);
}

// ---------------------------------------------------------------- scene

namespace {

constexpr const char* kTermsTitle = "Before you ride";
constexpr const char* kTermsBody =
    "Lanesplit is a game. On real roads, keep to the speed limit, ride only where filtering is "
    "allowed and always wear your protective gear.\n\n"
    "By choosing I AGREE you accept the terms of use and the privacy notice, and confirm your year of birth.";

// All parts hang under one group, so the sequence can fade and scale the whole logo through that
// single widget.
void BuildLogo(LogoManager& manager, ui::Canvas& canvas) {
  auto* group = engine::CreateObject("Logo", &canvas.Object())->AddComponent<ui::Widget>();
  group->size = {720, 300};
  group->SetPosition({0, 40});
  manager.logo = group;
  engine::GameObject* g = &group->Object();
  auto* emblem = flowui::MakeSprite(g, "Emblem", "circle", ui::theme::kAccent, {0, 80}, {132, 132});
  emblem->shadow = 14;
  // A child of the emblem, so {0, 0} is the emblem's centre.
  flowui::MakeSprite(&emblem->Object(), "Bike", "icon_bike", ui::theme::kText, {0, 0}, {84, 84});
  ui::Label* title = flowui::MakeLabel(g, "Title", "LANESPLIT", {0, -40}, {700, 96}, 84, ui::FontStyle::Display);
  title->italic = true;
  title->effect = ui::TextEffect::Shadow;
  title->effectDistance = 3;
  flowui::MakeSprite(g, "Stripe", "pill", ui::theme::kAccent, {0, -98}, {360, 8});
  ui::Label* tag = flowui::MakeLabel(g, "Tagline", "ride the gap", {0, -130}, {500, 40}, ui::theme::kHeadingSize);
  tag->color = ui::theme::kTextMuted;
  tag->italic = true;
}

void BuildTerms(LogoManager& manager, ui::Canvas& canvas) {
  // The shade is a sibling of the card, not its parent, which is why Start and ContinueGame switch
  // the two separately.
  auto* shade = flowui::MakeSprite(&canvas.Object(), "TermsShade", "white", Rgb(0x000000, 0.55f), {0, 0}, {0, 0});
  shade->SetStretch();
  shade->safeArea = ui::SafeAreaMode::Ignore;
  manager.panelTermsShade = shade;

  auto* panel = flowui::MakeSprite(&canvas.Object(), "PanelTerms", "panel", ui::theme::kPanel, {0, 0}, {760, 560});
  panel->shadow = 18;
  panel->raycastTarget = true;  // touches on the card do not reach what lies behind
  manager.panelTerms = panel;
  engine::GameObject* p = &panel->Object();

  ui::Label* title =
      flowui::MakeLabel(p, "Title", kTermsTitle, {0, 228}, {680, 56}, ui::theme::kTitleSize, ui::FontStyle::Display);
  title->italic = true;
  ui::Label* body = flowui::MakeLabel(p, "Body", kTermsBody, {0, 100}, {680, 170}, ui::theme::kBodySize);
  body->wrap = true;
  body->color = ui::theme::kTextMuted;

  flowui::MakeLabel(p, "BirthCaption", "YEAR OF BIRTH", {0, -10}, {400, 32}, ui::theme::kSmallSize, ui::FontStyle::Bold)
      ->color = ui::theme::kTextMuted;
  auto* well = flowui::MakeSprite(p, "BirthWell", "pill", ui::theme::kPanelRaised, {0, -62}, {300, 64});
  manager.lblBirth = flowui::MakeLabel(&well->Object(), "LblBirth", "2000", {0, 1}, {140, 52}, ui::theme::kHeadingSize,
                                       ui::FontStyle::Display);
  auto* minus =
      engine::CreateObject("BtnBirthMinus", &well->Object())->AddComponent<ui::Button>("circle", ui::theme::kSecondary);
  minus->size = {52, 52};
  // The well is 300 wide; at 118 from the centre with a half-width of 26, each button ends at 144,
  // just inside its rim.
  minus->SetPosition({-118, 0});
  flowui::MakeSprite(&minus->Object(), "Icon", "icon_minus", ui::theme::kText, {0, 0}, {26, 26});
  auto* plus =
      engine::CreateObject("BtnBirthPlus", &well->Object())->AddComponent<ui::Button>("circle", ui::theme::kSecondary);
  plus->size = {52, 52};
  plus->SetPosition({118, 0});
  flowui::MakeSprite(&plus->Object(), "Icon", "icon_plus", ui::theme::kText, {0, 0}, {26, 26});
  manager.btnBirthMinus = minus;
  manager.btnBirthPlus = plus;

  manager.btnConfirm =
      flowui::MakeButton(p, "BtnConfirm", "I AGREE", {0, -160}, {300, ui::theme::kButtonHeight}, ui::theme::kAccent);
  // Empty until ShowCountdown writes the first number.
  manager.lblCountdown = flowui::MakeLabel(p, "LblCountdown", "", {0, -232}, {680, 30}, ui::theme::kSmallSize);
  manager.lblCountdown->color = ui::theme::kTextMuted;

  LogoManager* m = &manager;
  // The handlers hold a raw pointer to the manager, which must therefore live as long as these
  // buttons.
  minus->onClick.Add([m] { m->OnBirthMinusClicked(); });
  plus->onClick.Add([m] { m->OnBirthPlusClicked(); });
  manager.btnConfirm->onClick.Add([m] { m->OnConfirmClicked(); });
}

}  // namespace

void BuildLogoScene() {
  flowui::MakeClearCamera(ui::theme::kBackdrop);
  ui::Canvas* canvas = flowui::MakeCanvas("LogoCanvas", ui::theme::kBackdrop);
  auto* backGlow = flowui::MakeSprite(&canvas->Object(), "Glow", "glow", Rgb(0xFF7A1A, 0.12f), {0, 40}, {1100, 1100});
  backGlow->safeArea = ui::SafeAreaMode::Ignore;
  // Created before the two builders run, because they store their widgets in it and Start then
  // works on those pointers.
  auto* manager = engine::CreateObject("LogoManager")->AddComponent<LogoManager>();
  BuildLogo(*manager, *canvas);
  BuildTerms(*manager, *canvas);
}
