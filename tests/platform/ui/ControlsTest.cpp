/*
 * Checks the interactive widgets, a radial fill, a grid layout and widget tweens on a test canvas.
 * Input is injected as taps or touches at canvas positions, frames are run to let widgets start
 * and lay themselves out, and the resulting values and callbacks are compared. Controls offer the
 * sender through a static Current that is valid during a callback, so handlers read it there.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/render/Image.h"
#include "platform/ui/ColorPicker.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Controls.h"
#include "platform/ui/UiTween.h"

namespace {

using namespace engine::ui;

class ControlsTest : public uitest::UiFixture {};

TEST_F(ControlsTest, APopupListReportsItsValueWhileTheScreenIsSetUpAndWhenChosen) {
  auto* list = Add<PopupList>("Quality");
  list->items = {"High", "Medium", "Low"};
  std::vector<std::string> seen;
  std::vector<PopupList*> fired;
  list->onChange.Add([&] {
    // Current points at the list while its handlers run and is null again afterwards, as checked
    // below.
    seen.push_back(PopupList::Current()->Value());
    fired.push_back(PopupList::Current());
  });
  list->SetValue("Medium");  // set up before the first frame, as a settings screen does
  Frame();
  // Once for the set-up value, once more when the list starts (the settings guard exists for this).
  EXPECT_EQ(seen, (std::vector<std::string>{"Medium", "Medium"}));
  EXPECT_EQ(fired.back(), list);
  EXPECT_EQ(PopupList::Current(), nullptr);
  // Setting the value it already has must not call the handlers again.
  list->SetValue("Medium");
  EXPECT_EQ(seen.size(), 2u);

  Tap({0, 0});
  EXPECT_TRUE(list->IsOpen());
  Frame();
  // The list opens below the button: item 3 ("Low") is the third row of 52 units.
  const float panelTop = -26.f - 6.f - 8.f;
  // The panel starts at y = -40, and two and a half rows of 52 further down is y = -170, the
  // middle of the third row.
  Tap({0, panelTop - 52.f * 2.5f});
  Frame();
  EXPECT_FALSE(list->IsOpen());
  EXPECT_EQ(list->Value(), "Low");
  EXPECT_EQ(list->Index(), 2);
  EXPECT_EQ(seen.back(), "Low");
}

TEST_F(ControlsTest, ATapOutsideAnOpenListClosesItWithoutAChange) {
  auto* list = Add<PopupList>("Unit");
  list->items = {"Kmh", "Mph"};
  int changes = 0;
  list->onChange.Add([&] { ++changes; });
  Frame();
  Tap({0, 0});
  ASSERT_TRUE(list->IsOpen());
  Tap({500, 300});
  Frame();
  EXPECT_FALSE(list->IsOpen());
  // No value was set, so the first item is the current one.
  EXPECT_EQ(list->Value(), "Kmh");
  EXPECT_EQ(changes, 1);  // only the start-up one
}

TEST_F(ControlsTest, TogglesFlipAndRadioGroupsKeepOneOn) {
  auto* a = Add<Toggle>("A");
  auto* b = Add<Toggle>("B");
  a->SetPosition({-100, 0});
  b->SetPosition({100, 0});
  // Sharing a nonzero group makes the two exclusive: turning b on turns a off.
  a->group = b->group = 1;
  a->SetOn(true, false);
  std::vector<bool> changes;
  b->onChange.Add([&](bool on) {
    EXPECT_EQ(Toggle::Current(), b);
    changes.push_back(on);
  });
  Frame();
  Tap({100, 0});
  EXPECT_TRUE(b->IsOn());
  EXPECT_FALSE(a->IsOn());
  Tap({100, 0});  // a radio button stays on when tapped again
  EXPECT_TRUE(b->IsOn());
  EXPECT_EQ(changes, std::vector<bool>{true});
  // Group 0 makes b an independent toggle, so the same tap that had no effect before now turns it
  // off.
  b->group = 0;
  Tap({100, 0});
  EXPECT_FALSE(b->IsOn());
}

TEST_F(ControlsTest, ASliderFollowsTheFingerAndItsSteps) {
  auto* s = Add<Slider>("Volume");
  s->size = {336, 36};  // the thumb's travel: 300 units from x = -150 to 150
  float last = -1;
  s->onChange.Add([&](float v) {
    EXPECT_EQ(Slider::Current(), s);
    last = v;
  });
  Frame();
  Down(0, {75, 0});
  // (75 + 150) / 300 = 0.75.
  EXPECT_NEAR(s->Value(), 0.75f, 1e-4f);
  // The finger is still down from before and is now off the slider in both directions, yet the
  // slider keeps following it.
  Frame([&] { engine::Input::InjectTouch(0, Px({-300, 40}), true); });  // past the end: clamped
  EXPECT_EQ(s->Value(), 0.f);
  Up(0, {-300, 40});
  // Five steps allow 0, 0.25, 0.5, 0.75 and 1, so 0.3 snaps to 0.25. The handler gets the snapped
  // value.
  s->numberOfSteps = 5;
  s->SetValue(0.3f);
  EXPECT_FLOAT_EQ(s->Value(), 0.25f);
  EXPECT_FLOAT_EQ(last, 0.25f);
}

TEST_F(ControlsTest, TheColourPickerReadsTheSpectrumUnderItsThumb) {
  auto* picker = Add<ColorPicker>("Picker");
  picker->size = {256, 128};
  struct Case {
    glm::vec2 at;
    glm::vec4 expected;
  };
  // Thumb positions are measured from the centre, so x runs from -128 to 128 and y from -64 to 64.
  // Down the left edge the colour goes from white through red to black. The last case lies outside
  // and is pulled to the top right corner.
  for (const Case& c : {Case{{-128, 64}, {1, 1, 1, 1}}, Case{{-128, -64}, {0, 0, 0, 1}},
                        Case{{-128, 0}, {1, 0, 0, 1}}, Case{{500, 500}, {1, 1, 1, 1}}}) {
    picker->SetThumb(c.at);
    const glm::vec4 got = picker->Value();
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], c.expected[i], 0.02f) << c.at.x << "," << c.at.y << " ch " << i;
  }
  EXPECT_EQ(picker->Thumb(), glm::vec2(128, 64));  // clamped to the rectangle
}

TEST_F(ControlsTest, ARadialFillShowsOnlyTheSweptPart) {
  auto* ring = Add<Sprite>("Ring", nullptr, "circle");
  ring->size = {128, 128};
  ring->fillMethod = FillMethod::Radial360;
  ring->fillOrigin = 2;  // from the top
  ring->fillClockwise = true;
  ring->fillAmount = 0.25f;
  Frame();
  ASSERT_EQ(engine::Draw2D::Quads().size(), 1u);
  const engine::TextureInfo* tex = engine::Textures::Get(engine::Draw2D::Quads()[0].texture);
  ASSERT_NE(tex, nullptr);
  const engine::Image& img = tex->image;
  // Takes fractions of the image with v counted from the top. The image is held by reference, so
  // the checks after the second frame read what the same texture holds by then.
  auto alphaAt = [&](float u, float v) {
    return img.Pixel(static_cast<int>(u * (img.width - 1)), static_cast<int>(v * (img.height - 1)))[3];
  };
  EXPECT_GT(alphaAt(0.7f, 0.3f), 200);  // top right: swept
  EXPECT_EQ(alphaAt(0.3f, 0.3f), 0);    // top left
  EXPECT_EQ(alphaAt(0.7f, 0.7f), 0);    // bottom right
  // Three quarters clockwise from the top leave just the top left quarter empty.
  ring->fillAmount = 0.75f;
  Frame();
  EXPECT_GT(alphaAt(0.7f, 0.7f), 200);
  EXPECT_EQ(alphaAt(0.3f, 0.3f), 0);
}

TEST_F(ControlsTest, AGridPlacesItsShownCellsInReadingOrder) {
  auto* grid = Add<GridLayout>("Grid");
  grid->anchorMin = grid->anchorMax = grid->pivot = {0, 1};
  grid->cellSize = {100, 50};
  grid->spacing = {10, 5};
  grid->constraint = GridConstraint::FixedColumns;
  grid->count = 2;
  grid->fitContent = true;
  std::vector<Widget*> cells;
  for (int i = 0; i < 5; ++i) cells.push_back(Add<Widget>("Cell", &grid->Object()));
  Frame();
  // Five cells in two columns make three rows: 2 * 100 + 10 = 210 wide and 3 * 50 + 2 * 5 = 160
  // high.
  EXPECT_EQ(grid->size, glm::vec2(210, 160));
  const glm::vec2 origin = grid->LocalToCanvas().Apply({0, 0});  // the grid's top-left
  // Index 3 is the second column of the second row: x is 110 + 50 = 160 and y is -(55 + 25) = -80.
  EXPECT_EQ(cells[3]->CanvasCenter() - origin, glm::vec2(160, -80));
  cells[0]->Object().SetActive(false);
  Frame();
  // A hidden cell leaves no gap: the next one takes the first place, and four cells need just two
  // rows, 105 high.
  EXPECT_EQ(cells[1]->CanvasCenter() - origin, glm::vec2(50, -25));
  EXPECT_EQ(grid->size, glm::vec2(210, 105));
}

TEST_F(ControlsTest, WidgetTweensMoveScaleAndFade) {
  auto* w = Add<Sprite>("Panel", nullptr, "panel");
  tween::Move(w, {100, 50}, 0.3f);
  tween::Scale(w, 2.f, 0.3f, ease::kOvershoot);
  tween::Alpha(w, 0.f, 0.3f, ease::kIn);
  // Ten frames have to end inside the 0.3 s tweens and the next fifteen have to pass their end.
  // The scale must then be exactly 2 in spite of its overshoot.
  Frames(10);
  EXPECT_GT(w->Position().x, 0.f);
  EXPECT_LT(w->Position().x, 100.f);
  Frames(15);
  EXPECT_EQ(w->Position(), glm::vec2(100, 50));
  EXPECT_FLOAT_EQ(w->transform().localScale.x, 2.f);
  EXPECT_FLOAT_EQ(w->GetAlpha(), 0.f);
}

}  // namespace
