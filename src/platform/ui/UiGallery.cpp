/*
 * Builds one scene entirely in code: RegisterUiGallery hands the runtime a builder, and
 * BuildGallery makes a canvas object, puts a GalleryDirector on it and lets a row of Build
 * functions hang their widgets below that root. Small helpers create one child object with one
 * component and set the fields many widgets share. Builders whose widgets move or show text with
 * numbers store raw pointers to them in the director, which writes to them later from Start and
 * Update. Order of creation matters, since siblings of equal depth are drawn in the order they
 * were added and later ones cover earlier ones.
 */
#include "platform/ui/UiGallery.h"

#include <cmath>
#include <string>
#include <vector>

#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ColorPicker.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Label.h"
#include "platform/ui/Localization.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Theme.h"
#include "platform/ui/UiTween.h"

namespace engine::ui {
namespace {

using theme::Rgb;

template <typename T, typename... Args>
T* Make(GameObject* parent, const char* name, Args&&... args) {
  return CreateObject(name, parent)->AddComponent<T>(std::forward<Args>(args)...);
}

// The icon name serves twice: "gear" names the object and, with the prefix, the sprite
// "icon_gear". Callers that need another anchor set it on the result and then set the position
// again.
Sprite* Icon(GameObject* parent, const char* icon, glm::vec2 pos, float side, glm::vec4 tint) {
  auto* s = Make<Sprite>(parent, icon, std::string("icon_") + icon, tint);
  s->size = {side, side};
  s->SetPosition(pos);
  return s;
}

// Leaves the label empty: the caller sets a fixed text, Keyed sets a key, or the director fills it
// in later. The box is fixed while translations vary in length, hence the one overflow mode for
// labels made here.
Label* Text(GameObject* parent, const char* name, glm::vec2 pos, glm::vec2 box, float fontSize,
            FontStyle font = FontStyle::Text, HAlign align = HAlign::Left) {
  auto* l = Make<Label>(parent, name);
  l->SetPosition(pos);
  l->size = box;
  l->fontSize = fontSize;
  l->font = font;
  l->align = align;
  l->overflow = TextOverflow::Shrink;
  return l;
}

// The key doubles as the object's name. The director's Refresh does not touch these labels; only
// texts that have numbers put into them are handed to it.
Label* Keyed(GameObject* parent, const char* key, glm::vec2 pos, glm::vec2 box, float fontSize,
             FontStyle font = FontStyle::Text, HAlign align = HAlign::Left) {
  Label* l = Text(parent, key, pos, box, fontSize, font, align);
  l->SetKey(key);
  return l;
}

// A card: a rounded panel with a soft shadow and a faint rim.
Sprite* Card(GameObject* parent, const char* name, glm::vec2 size, glm::vec4 tint = theme::kPanel) {
  auto* card = Make<Sprite>(parent, name, "panel", tint);
  card->size = size;
  card->shadow = 18;
  auto* rim = Make<Sprite>(&card->Object(), "Rim", "panel_outline", glm::vec4(1, 1, 1, 0.07f));
  rim->SetStretch();
  rim->borderScale = 0.5f;
  return card;
}

Button* RoundButton(GameObject* parent, const char* name, const char* icon, float side, glm::vec4 tint) {
  auto* b = Make<Button>(parent, name, "circle", tint);
  b->size = {side, side};
  b->shadow = 6;
  Icon(&b->Object(), icon, {0, 0}, side * 0.5f, theme::kText);
  return b;
}

// A pill with an icon and an amount (the currencies in the top bar).
void CurrencyPill(GameObject* parent, const char* name, const char* icon, glm::vec4 iconTint, const char* amount,
                  float x) {
  auto* pill = Make<Sprite>(parent, name, "pill", Rgb(0x0E1629, 0.85f));
  pill->SetAnchor(Anchor::Right);
  pill->size = {190, 48};
  pill->SetPosition({x, 0});
  auto* rim = Make<Sprite>(&pill->Object(), "Rim", "pill_outline", glm::vec4(1, 1, 1, 0.08f));
  rim->SetStretch();
  rim->borderScale = 0.5f;
  Icon(&pill->Object(), icon, {-70, 0}, 40, iconTint);
  Label* l = Text(&pill->Object(), "Amount", {6, 1}, {110, 40}, 26, FontStyle::Display, HAlign::Left);
  l->SetText(amount);
  auto* plus = Make<Button>(&pill->Object(), "Add", "circle", theme::kSuccess);
  plus->size = {34, 34};
  plus->SetPosition({74, 0});
  Icon(&plus->Object(), "plus", {0, 0}, 20, theme::kText);
}

struct BikeInfo {
  const char* name;
  float power;  // 0…1 of the strongest
  const char* price;
  int level;    // > 0: locked until this level
  unsigned color;
};

// Table order is the order of the cards in the strip, and the second entry is the one BuildBikes
// draws as chosen. Nomad 750 has level 8, so its card shows a lock and a level text, and its price
// stays unused.
const BikeInfo kBikes[] = {
    {"Sparrow 125", 0.18f, "0", 0, 0xFF7A1A},        {"Viper 300", 0.34f, "12,500", 0, 0x2F80ED},
    {"Raptor 600", 0.52f, "48,000", 0, 0xE5484D},    {"Nomad 750", 0.61f, "95,000", 8, 0x27C26C},
    {"Tempest 900", 0.74f, "160,000", 12, 0xB36BFF}, {"Comet 1000", 0.86f, "240,000", 18, 0xFFC83D},
    {"Phantom RR", 1.00f, "420,000", 25, 0x56CCF2},
};

// Formats the texts with numbers again whenever the language changes, and keeps a few things moving.
class GalleryDirector : public Component {
 public:
  // The Build functions fill in these pointers to widgets that belong to the scene. Each may stay
  // null, and Start, Refresh and Update test it before use, so a section can be left out of the
  // gallery.
  Label* mission = nullptr;
  Label* missionText = nullptr;
  Label* reward = nullptr;
  // A label and the level to print in it, one pair for each locked bike. Unlike the single
  // pointers these are not tested for null, so only real labels may be added.
  std::vector<std::pair<Label*, int>> levelLocks;
  Sprite* gauge = nullptr;
  Label* gaugeText = nullptr;
  Button* play = nullptr;
  Widget* toast = nullptr;

  // Has to run after the Build functions have stored their pointers. Run earlier, it would find
  // only nulls but still record the language version, and the texts would stay empty until the
  // next language change.
  void Start() override {
    Refresh();
    if (toast) {
      // Starts 90 units above the anchor on the top edge and slides down to 104 below it, after a
      // wait of 0.2 seconds.
      toast->SetPosition({0, 90});
      tween::MoveY(toast, -104, 0.6f, ease::kOvershoot).SetDelay(0.2f);
    }
  }

  void Update() override {
    if (Localization::Version() != version_) Refresh();
    // Unscaled time keeps the gauge and the button moving when the game's time scale is zero.
    timer_ += Time::UnscaledDeltaTime();
    if (gauge) {
      // A slow breathing of the mission gauge shows the radial fill redrawing.
      const float f = 0.68f + 0.04f * std::sin(timer_ * 1.5f);
      // The value swings between 0.64 and 0.72 and takes about 4.2 seconds (2π / 1.5) for one
      // round.
      gauge->fillAmount = f;
      // Adding 0.5 before the cast rounds to the nearest whole percent: 0.716 becomes 72.1 and
      // shows 72%, where a plain cast would show 71%.
      if (gaugeText) gaugeText->SetText(std::to_string(static_cast<int>(f * 100 + 0.5f)) + "%");
    }
    if (play && timer_ - lastPunch_ > 2.5f) {
      // Restarting from the current time instead of adding 2.5 means a long stall leads to one
      // punch, not a burst to catch up.
      lastPunch_ = timer_;
      tween::Punch(play, 0.06f, 0.3f);
    }
  }

 private:
  // Puts a in place of each "%1" and b in place of each "%2", so a translation may order the
  // numbers as it likes: "%2 s: %1" with 60 and 25 becomes "25 s: 60". With b empty, "%2" is left
  // standing. Each search starts again at the front of the text, so a must not contain "%1" and b
  // must not contain "%2", or the loop would not end.
  static std::string Fill(std::string text, const std::string& a, const std::string& b = {}) {
    for (size_t at; (at = text.find("%1")) != std::string::npos;) text.replace(at, 2, a);
    for (size_t at; !b.empty() && (at = text.find("%2")) != std::string::npos;) text.replace(at, 2, b);
    return text;
  }
  void Refresh() {
    // Recorded here, not in Update, so the call from Start counts too and the first Update does
    // not repeat the work.
    version_ = Localization::Version();
    if (mission) mission->SetText(Fill(Localization::Get("MissionX"), "12"));
    if (missionText) missionText->SetText(Fill(Localization::Get("Y_Overtakes_in_X_Secs"), "60", "25"));
    if (reward) reward->SetText(Fill(Localization::Get("AwardCash"), "1,500"));
    for (auto& [label, level] : levelLocks) label->SetText(Fill(Localization::Get("RequireLevel"), std::to_string(level)));
  }
  uint32_t version_ = 0;
  float timer_ = 0;
  float lastPunch_ = 0;
};

void BuildBackdrop(GameObject* root) {
  auto* back = Make<Sprite>(root, "Backdrop", "white", theme::kBackdrop);
  back->SetStretch();
  back->safeArea = SafeAreaMode::Ignore;
  auto* shade = Make<Sprite>(root, "Shade", "gradient_v", Rgb(0x1B2B4D, 0.9f));
  shade->SetStretch();
  shade->safeArea = SafeAreaMode::Ignore;
  auto* glowA = Make<Sprite>(root, "GlowA", "glow", Rgb(0xFF7A1A, 0.16f));
  glowA->SetAnchor(Anchor::TopLeft);
  glowA->size = {900, 900};
  glowA->SetPosition({-250, 300});
  auto* glowB = Make<Sprite>(root, "GlowB", "glow", Rgb(0x2F80ED, 0.18f));
  glowB->SetAnchor(Anchor::BottomRight);
  glowB->size = {1000, 1000};
  glowB->SetPosition({300, -350});
  // Speed lines across the background.
  for (int i = 0; i < 7; ++i) {
    auto* line = Make<Sprite>(root, "SpeedLine", "white", glm::vec4(1, 1, 1, 0.025f + 0.01f * static_cast<float>(i % 3)));
    line->size = {1400, 6.f + static_cast<float>(i % 3) * 5.f};
    line->SetPosition({static_cast<float>(i * 90 - 300), static_cast<float>(i * 110 - 330)});
    line->transform().SetLocalEulerAngles({0, 0, 22});
  }
}

void BuildTopBar(GameObject* root, GalleryDirector& director) {
  auto* bar = Make<Widget>(root, "TopBar");
  bar->anchorMin = {0, 1};
  bar->anchorMax = {1, 1};
  bar->pivot = {0.5f, 1};
  // The anchors span the parent's width, so the x size is added to that width: -48 leaves 24 free
  // on each side.
  bar->size = {-48, 88};
  bar->SetPosition({0, -12});
  bar->safeArea = SafeAreaMode::Use;

  Button* back = RoundButton(&bar->Object(), "Back", "arrow_left", 60, theme::kPanelRaised);
  // UiSystem::Back looks for this flag, so the Cancel input clicks this button as a tap would.
  back->isBackButton = true;
  back->SetAnchor(Anchor::Left);
  back->SetPosition({0, 0});
  Label* title = Keyed(&bar->Object(), "Garage", {76, 2}, {300, 56}, theme::kTitleSize, FontStyle::Display);
  title->SetAnchor(Anchor::Left);
  // Set again after the anchor, so this offset holds whatever SetAnchor did to the position. The
  // other builders repeat this pattern.
  title->SetPosition({76, 2});
  title->italic = true;
  title->effect = TextEffect::Shadow;
  title->effectColor = glm::vec4(0, 0, 0, 0.45f);
  title->effectDistance = 2;

  // Level badge: a ring that fills with the experience towards the next level.
  auto* badge = Make<Widget>(&bar->Object(), "Level");
  badge->SetAnchor(Anchor::Left);
  badge->size = {64, 64};
  badge->SetPosition({330, 0});
  auto* track = Make<Sprite>(&badge->Object(), "Track", "ring", Rgb(0x0E1629));
  track->SetStretch();
  auto* xp = Make<Sprite>(&badge->Object(), "Xp", "ring", theme::kAccent);
  xp->SetStretch();
  xp->fillMethod = FillMethod::Radial360;
  xp->fillOrigin = 2;
  xp->fillAmount = 0.65f;
  auto* core = Make<Sprite>(&badge->Object(), "Core", "circle", theme::kPanelRaised);
  core->size = {46, 46};
  Label* lvl = Text(&badge->Object(), "Number", {0, 1}, {46, 40}, 26, FontStyle::Display, HAlign::Center);
  lvl->SetText("12");
  Label* lvlCaption = Keyed(&badge->Object(), "Level", {44, 0}, {120, 30}, theme::kSmallSize, FontStyle::Bold);
  lvlCaption->pivot = {0, 0.5f};
  lvlCaption->color = theme::kTextMuted;

  Button* settings = RoundButton(&bar->Object(), "Settings", "gear", 60, theme::kPanelRaised);
  settings->SetAnchor(Anchor::Right);
  // The two offsets differ by 206, which for pills 190 wide leaves a gap of 16.
  CurrencyPill(&bar->Object(), "Gold", "gem", theme::kGold, "1,250", -80);
  CurrencyPill(&bar->Object(), "Cash", "coin", theme::kCash, "25,000", -286);
  (void)director;
}

// Adds a row across the card and returns it, for the caller to put its control on the right. y is
// measured from the card's top and hence negative; callers step by 66, which with a height of 58
// leaves 8 between rows. labelWidth has to leave room for the control: in a 392 card the row is
// 360 wide, and 52 for the icon plus 124 for the label leave 184, enough for a popup of 164.
Widget* SettingRow(GameObject* parent, const char* key, const char* icon, float y, float labelWidth = 124) {
  auto* row = Make<Sprite>(parent, key, "panel_sm", theme::kPanelRaised);
  row->anchorMin = {0, 1};
  row->anchorMax = {1, 1};
  row->pivot = {0.5f, 1};
  row->size = {-32, 58};
  row->SetPosition({0, y});
  Icon(&row->Object(), icon, {0, 0}, 28, theme::kTextMuted)->SetAnchor(Anchor::Left);
  // The icon is the last child at this point, so back() finds it. This has to stay ahead of the
  // label, which becomes the last child next.
  row->Object().Children().back()->GetComponent<Widget>()->SetPosition({14, 0});
  Label* l = Keyed(&row->Object(), key, {52, 0}, {labelWidth, 40}, theme::kBodySize, FontStyle::Bold);
  l->SetAnchor(Anchor::Left);
  l->SetPosition({52, 0});
  return row;
}

void BuildSettings(GameObject* root) {
  Sprite* card = Card(root, "SettingsCard", {392, 500});
  card->SetAnchor(Anchor::Left);
  card->SetPosition({24, -16});
  card->safeArea = SafeAreaMode::Use;
  GameObject* c = &card->Object();
  Label* head = Keyed(c, "Settings", {0, 0}, {300, 48}, theme::kHeadingSize, FontStyle::Display);
  head->SetAnchor(Anchor::TopLeft);
  head->SetPosition({22, -14});
  head->italic = true;

  Widget* music = SettingRow(c, "Music", "music", -70, 120);
  auto* volume = Make<Slider>(&music->Object(), "Volume");
  volume->SetAnchor(Anchor::Right);
  volume->size = {150, 40};
  volume->SetPosition({-14, 0});
  volume->SetValue(0.7f, false);

  Widget* sound = SettingRow(c, "Sound", "sound", -136, 190);
  auto* soundToggle = Make<Toggle>(&sound->Object(), "On");
  soundToggle->SetAnchor(Anchor::Right);
  soundToggle->SetPosition({-14, 0});
  soundToggle->SetOn(true, false);

  Widget* weather = SettingRow(c, "WeatherEffects", "cloud", -202, 230);
  auto* weatherToggle = Make<Toggle>(&weather->Object(), "On");
  weatherToggle->style = ToggleStyle::Checkbox;
  weatherToggle->size = {40, 40};
  weatherToggle->SetAnchor(Anchor::Right);
  weatherToggle->SetPosition({-18, 0});
  weatherToggle->SetOn(true, false);

  Widget* graphics = SettingRow(c, "Graphics", "speed", -268);
  auto* quality = Make<PopupList>(&graphics->Object(), "Quality");
  quality->items = {"High", "Medium", "Low"};
  quality->localizeItems = true;
  quality->SetAnchor(Anchor::Right);
  quality->size = {164, 44};
  quality->SetPosition({-12, 0});
  quality->SetValue("High");

  Widget* units = SettingRow(c, "SpeedUnit", "flag", -334, 164);
  auto* unit = Make<PopupList>(&units->Object(), "Unit");
  unit->items = {"Kmh", "Mph"};
  unit->localizeItems = true;
  unit->SetAnchor(Anchor::Right);
  unit->size = {120, 44};
  unit->SetPosition({-12, 0});

  Widget* language = SettingRow(c, "Language", "globe", -400);
  auto* lang = Make<PopupList>(&language->Object(), "Choice");
  // The names come from Localization and are added as they are, without localizeItems, so the
  // chosen item can be handed back to SetLanguage unchanged.
  for (const auto& name : Localization::Languages()) lang->items.push_back(name);
  lang->SetAnchor(Anchor::Right);
  lang->size = {160, 44};
  lang->SetPosition({-12, 0});
  lang->SetValue(Localization::Language());
  PopupList* langRef = lang;
  // The handler hangs on the same list it points to, so the raw pointer is valid whenever it runs.
  // It updates no label itself: the director notices the new version in its next Update.
  lang->onChange.Add([langRef] {
    // The list also reports its value once while the screen is set up: only a real change counts.
    if (langRef->Value() != Localization::Language()) Localization::SetLanguage(langRef->Value());
  });
}

void BuildBikes(GameObject* root, GalleryDirector& director) {
  auto* view = Make<ScrollView>(root, "Bikes");
  view->anchorMin = {0, 0.5f};
  view->anchorMax = {1, 0.5f};
  // Each side card takes a 24 margin, 392 of width and an 18 gap, 434 in all, so the view is 868
  // narrower than the area it is anchored to: 732 wide in one of 1600.
  view->size = {-(2 * (24 + 392 + 18)), 292};
  view->SetPosition({0, 70});
  view->safeArea = SafeAreaMode::Use;
  view->horizontal = true;
  view->vertical = false;
  view->contentPadding = {6, 0};
  auto* grid = Make<GridLayout>(&view->Object(), "Strip");
  grid->anchorMin = grid->anchorMax = {0, 0.5f};
  grid->pivot = {0, 0.5f};
  grid->cellSize = {196, 262};
  grid->spacing = {14, 0};
  grid->constraint = GridConstraint::FixedRows;
  grid->count = 1;
  // The grid sizes itself from its cells at layout time, so cards can be added after SetContent.
  // Seven cards of 196 and six gaps of 14 make 1456.
  grid->fitContent = true;
  view->SetContent(grid);

  ScrollView* viewRef = view;
  for (const BikeInfo& bike : kBikes) {
    auto* card = Make<Button>(&grid->Object(), bike.name, "panel", theme::kPanelRaised);
    card->pressedScale = 0.97f;
    card->pressedDarken = 0.9f;
    GameObject* c = &card->Object();
    auto* stage = Make<Sprite>(c, "Stage", "panel", Rgb(bike.color, 0.22f));
    stage->anchorMin = {0, 1};
    stage->anchorMax = {1, 1};
    stage->pivot = {0.5f, 1};
    stage->size = {-16, 128};
    stage->SetPosition({0, -8});
    stage->borderScale = 0.6f;
    auto* glow = Make<Sprite>(&stage->Object(), "Glow", "glow", Rgb(bike.color, 0.35f));
    glow->size = {170, 120};
    Icon(&stage->Object(), "bike", {0, -2}, 112, Rgb(bike.color));
    Label* name = Text(c, "Name", {0, -10}, {176, 34}, 24, FontStyle::Display, HAlign::Left);
    name->SetText(bike.name);
    name->italic = true;
    name->SetAnchor(Anchor::Left);
    name->SetPosition({12, -6});
    Label* power = Keyed(c, "Power", {12, -42}, {90, 24}, theme::kSmallSize, FontStyle::Bold);
    power->SetAnchor(Anchor::Left);
    power->SetPosition({12, -38});
    power->color = theme::kTextMuted;
    auto* bar = Make<Sprite>(c, "Bar", "pill", theme::kTrack);
    bar->SetAnchor(Anchor::Left);
    bar->size = {172, 10};
    bar->SetPosition({12, -60});
    // The fill covers the whole track and fillAmount cuts it off: a power of 0.52 shows about 89
    // of the 172 units.
    auto* fill = Make<Sprite>(&bar->Object(), "Fill", "pill", theme::kAccent);
    fill->SetStretch();
    fill->fillMethod = FillMethod::Horizontal;
    fill->fillAmount = bike.power;
    if (bike.level > 0) {
      Icon(c, "lock", {0, 0}, 24, theme::kTextMuted)->SetAnchor(Anchor::BottomLeft);
      c->Children().back()->GetComponent<Widget>()->SetPosition({12, 14});
      Label* req = Text(c, "Locked", {0, 0}, {140, 28}, theme::kSmallSize, FontStyle::Bold);
      req->SetAnchor(Anchor::BottomLeft);
      req->SetPosition({42, 12});
      req->color = theme::kTextMuted;
      // The label has no text yet; the director writes it in Refresh, because the level goes into
      // a translated pattern.
      director.levelLocks.emplace_back(req, bike.level);
    } else {
      Icon(c, "coin", {0, 0}, 26, theme::kCash)->SetAnchor(Anchor::BottomLeft);
      c->Children().back()->GetComponent<Widget>()->SetPosition({12, 14});
      Label* price = Text(c, "Price", {0, 0}, {140, 30}, 22, FontStyle::Display);
      price->SetAnchor(Anchor::BottomLeft);
      price->SetPosition({44, 12});
      price->SetText(bike.price);
    }
    Button* cardRef = card;
    // The card lives inside the view, so both pointers are valid while a click can reach this
    // handler.
    card->onClick.Add([viewRef, cardRef] { viewRef->SpringToItem(*cardRef, 6.f); });
  }
  // The chosen bike: a bright rim around the second card.
  if (GameObject* second = grid->Object().Children().size() > 1 ? grid->Object().Children()[1] : nullptr) {
    auto* ring = Make<Sprite>(second, "Selected", "panel_outline", theme::kAccent);
    ring->SetStretch({-4, -4, -4, -4});
  }
}

void BuildActions(GameObject* root, GalleryDirector& director) {
  auto* play = Make<Button>(root, "Play", "pill", theme::kAccent);
  play->size = {300, 84};
  play->SetPosition({0, -132});
  play->raise = 7;
  play->shadow = 14;
  Label* text = Keyed(&play->Object(), "Play", {14, 2}, {200, 64}, 40, FontStyle::Display, HAlign::Center);
  text->italic = true;
  text->effect = TextEffect::Outline;
  text->effectColor = Rgb(0x8A3300, 0.55f);
  text->effectDistance = 1.5f;
  Icon(&play->Object(), "play", {-104, 0}, 40, theme::kText);
  director.play = play;

  auto* shop = Make<Button>(root, "Shop", "pill", theme::kSecondary);
  shop->size = {190, 58};
  shop->SetPosition({-104, -236});
  shop->raise = 5;
  shop->shadow = 10;
  Icon(&shop->Object(), "cart", {-62, 0}, 30, theme::kText);
  Keyed(&shop->Object(), "Shop", {18, 1}, {118, 44}, 26, FontStyle::Display, HAlign::Center)->italic = true;

  // Not yet unlocked: an alpha group that greys the button out and ignores taps.
  auto* locked = Make<AlphaGroup>(root, "Locked");
  locked->anchorMin = locked->anchorMax = {0.5f, 0.5f};
  locked->size = {190, 58};
  locked->SetPosition({104, -236});
  // UiSystem passes this flag down to the button inside. The button can still be hit, so a tap on
  // it is swallowed and does not reach what lies behind.
  locked->interactable = false;
  locked->alpha = 0.55f;
  auto* garage = Make<Button>(&locked->Object(), "Upgrade", "pill", theme::kSuccess);
  garage->SetStretch();
  garage->raise = 5;
  Icon(&garage->Object(), "lock", {-62, 0}, 28, theme::kText);
  Keyed(&garage->Object(), "Unlock", {18, 1}, {118, 44}, 26, FontStyle::Display, HAlign::Center)->italic = true;
}

void BuildMission(GameObject* root, GalleryDirector& director) {
  Sprite* card = Card(root, "MissionCard", {392, 500});
  card->SetAnchor(Anchor::Right);
  card->SetPosition({-24, -16});
  card->safeArea = SafeAreaMode::Use;
  GameObject* c = &card->Object();
  Icon(c, "flag", {0, 0}, 34, theme::kAccent)->SetAnchor(Anchor::TopLeft);
  c->Children().back()->GetComponent<Widget>()->SetPosition({22, -20});
  director.mission = Text(c, "Title", {0, 0}, {280, 48}, theme::kHeadingSize, FontStyle::Display);
  director.mission->SetAnchor(Anchor::TopLeft);
  director.mission->SetPosition({64, -14});
  director.mission->italic = true;

  director.missionText = Text(c, "Goal", {0, 0}, {210, 110}, theme::kBodySize, FontStyle::Text);
  director.missionText->SetAnchor(Anchor::TopLeft);
  director.missionText->SetPosition({22, -76});
  director.missionText->wrap = true;
  director.missionText->valign = VAlign::Top;
  director.missionText->color = theme::kText;

  // Progress gauge: a ring filled round from the top.
  auto* gauge = Make<Widget>(c, "Gauge");
  gauge->SetAnchor(Anchor::TopRight);
  gauge->size = {128, 128};
  gauge->SetPosition({-20, -70});
  auto* ringTrack = Make<Sprite>(&gauge->Object(), "Track", "ring", theme::kTrack);
  ringTrack->SetStretch();
  auto* ring = Make<Sprite>(&gauge->Object(), "Fill", "ring", theme::kAccent);
  ring->SetStretch();
  ring->fillMethod = FillMethod::Radial360;
  ring->fillOrigin = 2;
  // No fillAmount or percent text is set here, since the first Update writes both.
  director.gauge = ring;
  director.gaugeText = Text(&gauge->Object(), "Percent", {0, 4}, {100, 44}, 32, FontStyle::Display, HAlign::Center);
  Label* progress = Keyed(&gauge->Object(), "Progress", {0, -26}, {96, 22}, 14, FontStyle::Bold, HAlign::Center);
  progress->color = theme::kTextMuted;

  // Reward line.
  auto* rewardRow = Make<Sprite>(c, "Reward", "panel_sm", theme::kPanelRaised);
  rewardRow->anchorMin = {0, 1};
  rewardRow->anchorMax = {1, 1};
  rewardRow->pivot = {0.5f, 1};
  rewardRow->size = {-32, 54};
  rewardRow->SetPosition({0, -214});
  Icon(&rewardRow->Object(), "coin", {0, 0}, 32, theme::kCash)->SetAnchor(Anchor::Left);
  rewardRow->Object().Children().back()->GetComponent<Widget>()->SetPosition({14, 0});
  director.reward = Text(&rewardRow->Object(), "Amount", {0, 0}, {220, 40}, 24, FontStyle::Display);
  director.reward->SetAnchor(Anchor::Left);
  director.reward->SetPosition({56, 1});
  for (int i = 0; i < 3; ++i) {
    auto* star = Icon(&rewardRow->Object(), "star", {0, 0}, 28, i < 2 ? theme::kGold : theme::kTrack);
    star->SetAnchor(Anchor::Right);
    // Counts from the right edge: the stars land at -78, -46 and -14, which leaves 4 between icons
    // of 28.
    star->SetPosition({-14.f - static_cast<float>(2 - i) * 32.f, 0});
  }

  // Paint: the colour picker and a swatch of the chosen colour.
  Label* paint = Keyed(c, "Garage", {0, 0}, {200, 28}, theme::kSmallSize, FontStyle::Bold);
  paint->SetAnchor(Anchor::TopLeft);
  paint->SetPosition({22, -284});
  paint->color = theme::kTextMuted;
  paint->SetKey("MessageApplyColor");
  paint->size = {348, 28};
  auto* picker = Make<ColorPicker>(c, "Picker");
  picker->SetAnchor(Anchor::TopLeft);
  picker->size = {268, 86};
  picker->SetPosition({22, -318});
  auto* frame = Make<Sprite>(&picker->Object(), "Frame", "panel_outline", glm::vec4(1, 1, 1, 0.15f));
  frame->SetStretch({-2, -2, -2, -2});
  frame->borderScale = 0.35f;
  auto* swatch = Make<Sprite>(c, "Swatch", "panel_sm", theme::kAccent);
  swatch->SetAnchor(Anchor::TopRight);
  swatch->size = {66, 86};
  swatch->SetPosition({-22, -318});
  Sprite* swatchRef = swatch;
  picker->onChange.Add([swatchRef](glm::vec4 col) { swatchRef->color = col; });
  picker->SetThumb({196, -30});
  // Copies the starting colour by hand, so the swatch matches the picker whether or not SetThumb
  // reports a change.
  swatch->color = picker->Value();

  // A masked ribbon: stripes clipped to a strip at the bottom of the card.
  auto* mask = Make<RectMask>(c, "Soon");
  mask->anchorMin = {0, 0};
  mask->anchorMax = {1, 0};
  mask->pivot = {0.5f, 0};
  mask->size = {-32, 44};
  mask->SetPosition({0, 16});
  auto* band = Make<Sprite>(&mask->Object(), "Band", "panel_sm", Rgb(0x0E1629));
  band->SetStretch();
  for (int i = 0; i < 14; ++i) {
    auto* stripe = Make<Sprite>(&mask->Object(), "Stripe", "white", Rgb(0xFFC83D, 0.16f));
    // Turned by 35 degrees, a stripe of 90 still reaches about 74 in height, more than the 44 of
    // the strip, so the mask cuts off its ends and they do not show.
    stripe->size = {14, 90};
    stripe->SetPosition({-180.f + static_cast<float>(i) * 28.f, 0});
    stripe->transform().SetLocalEulerAngles({0, 0, -35});
  }
  Label* soon = Keyed(&mask->Object(), "ComingSoon", {0, 1}, {300, 36}, 20, FontStyle::Display, HAlign::Center);
  soon->italic = true;
  soon->color = theme::kGold;
}

void BuildToast(GameObject* root, GalleryDirector& director) {
  auto* toast = Make<Sprite>(root, "Toast", "pill", Rgb(0x0E1629, 0.92f));
  toast->SetAnchor(Anchor::Top);
  toast->size = {420, 50};
  toast->shadow = 10;
  // Sorts the toast above its siblings whatever the order of creation; no other child of the root
  // is given a depth here.
  toast->depth = 10;
  Icon(&toast->Object(), "star", {-184, 0}, 30, theme::kGold);
  Label* l = Keyed(&toast->Object(), "FeatureUnlocked", {16, 1}, {340, 40}, theme::kBodySize, FontStyle::Bold,
                   HAlign::Center);
  l->overflow = TextOverflow::Shrink;
  director.toast = toast;
}

// The texts and the list of languages must be loaded before the builders ask for them. The
// director is created before the builders run, because they store their widgets in it, and the
// backdrop goes first because it must lie behind everything.
void BuildGallery() {
  Localization::EnsureLoaded();
  GameObject* root = CreateObject("GalleryCanvas");
  root->AddComponent<Canvas>();
  auto* director = root->AddComponent<GalleryDirector>();
  BuildBackdrop(root);
  BuildTopBar(root, *director);
  BuildSettings(root);
  BuildBikes(root, *director);
  BuildActions(root, *director);
  BuildMission(root, *director);
  BuildToast(root, *director);
}

}  // namespace

// Only registers the builder under its name; the widgets are created when the runtime calls it.
void RegisterUiGallery(engine::Runtime& rt) { rt.RegisterScene("uiGallery", [] { BuildGallery(); }); }

}  // namespace engine::ui
