/*
 * Feeds touches and keys through the fixture and checks which widget reacts: by depth, by finger,
 * through scroll views, alpha groups and masks, and by keyboard focus. Most tests place buttons
 * that count their press, release and click events, run a frame so that the layout is in place,
 * then inject input and compare the counters. The last tests read the draw list instead, for alpha
 * and for the allocations of a steady frame.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/runtime/AllocStats.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Label.h"

namespace {

using namespace engine::ui;
using uitest::UiFixture;

// Counted apart because a touch may end in a release without a click, as when the finger lifts
// elsewhere or a scroll takes over.
struct Counts {
  int press = 0, release = 0, click = 0;
};

// The callbacks hold c by reference, so the Counts must outlive all input that can reach the
// button.
Button* CountedButton(UiFixture& f, Button* b, Counts& c, glm::vec2 pos, glm::vec2 size = {120, 60}) {
  (void)f;
  b->size = size;
  b->SetPosition(pos);
  b->onPress.Add([&c] { ++c.press; });
  b->onRelease.Add([&c] { ++c.release; });
  b->onClick.Add([&c] { ++c.click; });
  return b;
}

class RoutingTest : public UiFixture {};

TEST_F(RoutingTest, TheTopmostWidgetTakesTheTouch) {
  Counts back, front;
  Button* a = CountedButton(*this, Add<Button>("Back"), back, {0, 0});
  Button* b = CountedButton(*this, Add<Button>("Front"), front, {20, 0});
  b->depth = 1;
  Add<Label>("Caption", &b->Object(), "over the front button");  // labels do not take touches
  Frame();
  // The back button spans x from -60 to 60 and the front one from -40 to 80. So 10 lies on both,
  // -50 only on the back one and 300 on neither.
  EXPECT_EQ(system.HitTest(Px({10, 0})), b);
  EXPECT_EQ(system.HitTest(Px({-50, 0})), a);
  EXPECT_EQ(system.HitTest(Px({300, 0})), nullptr);
  Tap({10, 0});
  EXPECT_EQ(front.click, 1);
  EXPECT_EQ(back.click, 0);

  b->depth = -1;  // now drawn first, so below
  Frame();
  Tap({10, 0});
  EXPECT_EQ(back.click, 1);
  EXPECT_EQ(front.click, 1);
}

// A touch belongs to the button it went down on until it lifts, whatever it passes over. A click
// also needs the lift to happen over that same button, so finger 0 gives a release alone and
// finger 1 gives both.
TEST_F(RoutingTest, TwoFingersHoldTwoButtonsAndEachKeepsItsTouch) {
  Counts brake, throttle;
  Button* left = CountedButton(*this, Add<Button>("Brake"), brake, {-300, -200}, {160, 160});
  Button* right = CountedButton(*this, Add<Button>("Throttle"), throttle, {300, -200}, {160, 160});
  Frame();
  Down(0, {-300, -200});
  Down(1, {300, -200});
  EXPECT_TRUE(left->IsPressed());
  EXPECT_TRUE(right->IsPressed());
  EXPECT_EQ(system.PressedBy(0), left);
  EXPECT_EQ(system.PressedBy(1), right);

  // Finger 0 slides onto the other button: the brake keeps it, the throttle is not pressed twice.
  Frame([&] { engine::Input::InjectTouch(0, Px({290, -190}), true); });
  EXPECT_TRUE(left->IsPressed());
  EXPECT_EQ(throttle.press, 1);

  Up(0, {290, -190});  // lifted away from where it pressed: a release but no click
  EXPECT_FALSE(left->IsPressed());
  EXPECT_EQ(brake.release, 1);
  EXPECT_EQ(brake.click, 0);
  EXPECT_TRUE(right->IsPressed());
  EXPECT_EQ(throttle.click, 0);

  Up(1, {300, -200});
  EXPECT_EQ(throttle.release, 1);
  EXPECT_EQ(throttle.click, 1);
}

TEST_F(RoutingTest, DraggingFromAButtonInAScrollViewScrollsAndCancelsThePress) {
  auto* view = Add<ScrollView>("View");
  view->size = {400, 200};
  auto* content = Add<Widget>("Content", &view->Object());
  // Anchors and pivot at the left edge make the content start at the view's left side, x = -200,
  // which puts an item at 100 on canvas x = -100.
  content->anchorMin = content->anchorMax = content->pivot = {0, 0.5f};
  content->size = {1200, 200};
  Counts c;
  Button* b = CountedButton(*this, Add<Button>("Item", &content->Object()), c, {0, 0});
  b->anchorMin = b->anchorMax = {0, 0.5f};
  b->SetPosition({100, 0});  // at x = -100 in canvas units
  Frame();
  const float before = content->Position().x;
  Down(0, {-100, 0});
  EXPECT_TRUE(b->IsPressed());
  // Four moves of 15 units take the finger from -100 to -160. The content has to follow by the
  // full 60, so the distance needed to recognise the drag is not lost.
  for (int i = 1; i <= 4; ++i) Frame([&] { engine::Input::InjectTouch(0, Px({-100.f - 15.f * i, 0}), true); });
  EXPECT_FALSE(b->IsPressed());
  // The cancelled press is released once, during the drag; the lift below must add neither a
  // second release nor a click.
  EXPECT_EQ(c.release, 1);
  EXPECT_NEAR(content->Position().x - before, -60.f, 0.5f);
  Up(0, {-160, 0});
  EXPECT_EQ(c.click, 0);
  EXPECT_EQ(c.release, 1);
}

TEST_F(RoutingTest, AlphaGroupsDecideWhetherTouchesReactBlockOrPass) {
  struct Case {
    bool interactable, blocks;
    int frontClicks, backClicks;
  };
  // A group that blocks without being interactable swallows the touch, so neither button clicks.
  // One that does not block lets the touch through to the button beneath, even when it is
  // interactable.
  for (const Case k : {Case{true, true, 1, 0}, Case{false, true, 0, 0}, Case{false, false, 0, 1},
                       Case{true, false, 0, 1}}) {
    Counts back, front;
    Button* under = CountedButton(*this, Add<Button>("Under"), back, {0, 0});
    auto* group = Add<AlphaGroup>("Group");
    group->interactable = k.interactable;
    group->blocksTouches = k.blocks;
    Button* over = CountedButton(*this, Add<Button>("Over", &group->Object()), front, {0, 0});
    over->anchorMin = over->anchorMax = {0.5f, 0.5f};
    Frame();
    Tap({0, 0});
    EXPECT_EQ(front.click, k.frontClicks) << k.interactable << k.blocks;
    EXPECT_EQ(back.click, k.backClicks) << k.interactable << k.blocks;
    EXPECT_EQ(over->IsInteractable(), k.interactable);
    // Both go before the next round, because their callbacks point at this round's Counts and they
    // would lie under the next pair of buttons.
    engine::Destroy(&under->Object());
    engine::Destroy(&group->Object());
    Frame();
  }
}

TEST_F(RoutingTest, AMaskHidesAndUntouchesWhatLiesOutsideIt) {
  auto* mask = Add<RectMask>("Mask");
  mask->size = {200, 200};
  mask->SetInsets({0, 0, 100, 0});  // only the left half shows
  Counts c;
  // At 180 wide the button spans -90 to 90, so both taps below land on it and only the mask can
  // tell them apart.
  CountedButton(*this, Add<Button>("Button", &mask->Object()), c, {0, 0}, {180, 60});
  Frame();
  Tap({50, 0});  // on the button, in the hidden half
  EXPECT_EQ(c.click, 0);
  Tap({-50, 0});
  EXPECT_EQ(c.click, 1);
  ASSERT_FALSE(engine::Draw2D::Quads().empty());
  EXPECT_NEAR(engine::Draw2D::Quads().back().clip.z, 100.f, 0.5f);
}

TEST_F(RoutingTest, ArrowsMoveTheFocusEnterPressesEscapeGoesBack) {
  Counts c[3], back;
  Button* buttons[3];
  for (int i = 0; i < 3; ++i) buttons[i] = CountedButton(*this, Add<Button>("B"), c[i], {-200.f + 200.f * i, 0});
  Button* backButton = CountedButton(*this, Add<Button>("Back"), back, {-500, 300}, {60, 60});
  backButton->isBackButton = true;
  Frame();
  EXPECT_FALSE(system.FocusVisible());
  Key(engine::Key::Right);  // the first key only shows the focus, on the first control in reading order
  EXPECT_TRUE(system.FocusVisible());
  // Reading order starts at the top, and the back button at y = 300 is above the row of three at y
  // = 0.
  EXPECT_EQ(system.Focused(), backButton);
  Key(engine::Key::Down);
  EXPECT_EQ(system.Focused(), buttons[0]);
  Key(engine::Key::Right);
  Key(engine::Key::Right);
  EXPECT_EQ(system.Focused(), buttons[2]);
  Key(engine::Key::Right);  // nothing further right: the focus stays
  EXPECT_EQ(system.Focused(), buttons[2]);
  Key(engine::Key::Enter);
  EXPECT_EQ(c[2].click, 1);
  // The focus is still on the last button here, so Escape finds the back button by its flag and
  // not through the focus.
  Key(engine::Key::Escape);
  EXPECT_EQ(back.click, 1);
  Tap({300, 300});  // a touch hides the focus again
  EXPECT_FALSE(system.FocusVisible());
}

TEST_F(RoutingTest, AlphaMultipliesDownTheHierarchy) {
  auto* outer = Add<Widget>("Outer");
  outer->alpha = 0.5f;
  auto* group = Add<AlphaGroup>("Group", &outer->Object());
  group->alpha = 0.5f;
  auto* sprite = Add<Sprite>("Sprite", &group->Object(), "white", glm::vec4(1, 1, 1, 0.8f));
  sprite->size = {50, 50};
  Frame();
  // 0.5 from the outer widget times 0.5 from the group. The sprite's own colour alpha of 0.8 is
  // not part of WorldAlpha; it comes in at drawing, where 0.25 × 0.8 gives 0.2.
  EXPECT_NEAR(sprite->WorldAlpha(), 0.25f, 1e-6f);
  ASSERT_EQ(engine::Draw2D::Quads().size(), 1u);
  EXPECT_NEAR(engine::Draw2D::Quads()[0].color.a, 0.2f, 1e-6f);
  outer->alpha = 0;
  Frame();
  // At zero alpha the sprite adds no quad at all, not a transparent one.
  EXPECT_TRUE(engine::Draw2D::Quads().empty());
}

TEST_F(RoutingTest, ASteadyFrameAllocatesNothing) {
  // Without the allocation hook the count would stay at zero and the test would pass without
  // measuring anything.
  ASSERT_TRUE(engine::AllocStats::Hooked());
  auto* view = Add<ScrollView>("View");
  view->size = {600, 200};
  auto* grid = Add<GridLayout>("Grid", &view->Object());
  grid->constraint = GridConstraint::FixedRows;
  grid->count = 1;
  grid->fitContent = true;
  grid->anchorMin = grid->anchorMax = grid->pivot = {0, 0.5f};
  for (int i = 0; i < 12; ++i) {
    auto* b = Add<Button>("Item", &grid->Object());
    auto* l = Add<Label>("Text", &b->Object(), "Item ünïcødé 漢字");
    l->SetStretch();
    l->effect = TextEffect::Outline;
  }
  auto* gauge = Add<Sprite>("Gauge", nullptr, "ring");
  gauge->fillMethod = FillMethod::Radial360;
  gauge->fillAmount = 0.4f;
  // A few frames first, so that work done once, such as the first layout and glyphs, falls outside
  // the measured Render.
  Frames(3);
  engine::Draw2D::Clear();
  engine::AllocStats::Scope scope;
  system.Render();
  EXPECT_EQ(scope.Taken(), 0u);
  // Shows that the measured Render drew the twelve items, as an empty one would also allocate
  // nothing.
  EXPECT_GT(system.LastStats().quads, 24);
}

}  // namespace
