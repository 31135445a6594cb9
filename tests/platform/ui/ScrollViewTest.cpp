/*
 * Tests how a scroll view moves its content: by normalized position, by a dragging finger, by its
 * own momentum and by a spring. The fixture lays out a view 400 wide over content 1000 wide, which
 * leaves 600 units of travel. The tests move it, step frames and read the place back through
 * ContentLeft or the normalized position, where 0 shows the left end and 1 the right end.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/Containers.h"

namespace {

using namespace engine::ui;

// A 400×200 viewport at the canvas centre over content 1000 wide, its left edge at the viewport's.
class ScrollViewTest : public uitest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    view = Add<ScrollView>("View");
    view->size = {400, 200};
    content = Add<Widget>("Content", &view->Object());
    content->anchorMin = content->anchorMax = content->pivot = {0, 0.5f};
    content->size = {1000, 200};
    Frame();
  }
  // Takes half of the fixed 1000 from the centre, so it holds only while the content keeps that
  // width.
  float ContentLeft() const { return content->CanvasCenter().x - 500.f; }  // canvas units
  // Takes steps + 2 frames. The last step already reaches the end point, so the lift adds no
  // movement, and fewer steps over the same distance make a faster drag.
  void Drag(glm::vec2 from, glm::vec2 by, int steps) {
    Down(0, from);
    for (int i = 1; i <= steps; ++i) {
      const glm::vec2 at = from + by * (static_cast<float>(i) / static_cast<float>(steps));
      Frame([&] { engine::Input::InjectTouch(0, Px(at), true); });
    }
    Up(0, from + by);
  }

  ScrollView* view = nullptr;
  Widget* content = nullptr;
};

TEST_F(ScrollViewTest, NormalizedPositionMapsToTheContentsPlace) {
  EXPECT_NEAR(view->HorizontalNormalizedPosition(), 0.f, 1e-5f);
  for (const float n : {0.25f, 1.f, 0.5f, 0.f}) {
    view->SetHorizontalNormalizedPosition(n);
    // For n = 0.25 the left edge stands at -200 - 150 = -350.
    EXPECT_NEAR(ContentLeft(), -200.f - 600.f * n, 1e-3f) << n;  // 600 = content − viewport
    EXPECT_NEAR(view->HorizontalNormalizedPosition(), n, 1e-5f);
  }
}

TEST_F(ScrollViewTest, PulledPastTheEdgeItStretchesThenSpringsBack) {
  Down(0, {0, 0});
  for (int i = 1; i <= 5; ++i) Frame([&] { engine::Input::InjectTouch(0, Px({30.f * i, 0}), true); });
  const float stretched = ContentLeft() + 200.f;  // how far the content's edge is past the viewport's
  EXPECT_GT(stretched, 10.f);
  EXPECT_LT(stretched, 150.f);  // resisted: less than the finger moved
  Up(0, {150, 0});
  // 60 frames are one second, the time the spring has to bring the edge back.
  Frames(60);
  EXPECT_NEAR(ContentLeft(), -200.f, 0.1f);
  EXPECT_NEAR(view->HorizontalNormalizedPosition(), 0.f, 1e-3f);
  EXPECT_EQ(view->Velocity().x, 0.f);
}

TEST_F(ScrollViewTest, ReleasedMovingItGlidesOnThenStops) {
  // Starting in the middle leaves 300 units on either side, so the flick has room to glide on.
  view->SetHorizontalNormalizedPosition(0.5f);
  Drag({100, 0}, {-150, 0}, 3);  // a flick to the left
  const float atRelease = ContentLeft();
  Frames(10);
  const float later = ContentLeft();
  EXPECT_LT(later, atRelease - 20.f);
  Frames(300);
  EXPECT_EQ(view->Velocity().x, 0.f);
  const float settled = ContentLeft();
  Frames(5);
  // Compared exactly: once the velocity is zero the content must not creep.
  EXPECT_EQ(ContentLeft(), settled);
  EXPECT_GE(view->HorizontalNormalizedPosition(), 0.f);
  EXPECT_LE(view->HorizontalNormalizedPosition(), 1.f + 1e-4f);
}

TEST_F(ScrollViewTest, SpringToItemCentresItAndADragCancelsTheSpring) {
  auto* item = Add<Widget>("Item", &content->Object());
  item->anchorMin = item->anchorMax = {0, 0.5f};
  item->size = {100, 100};
  item->SetPosition({650, 0});
  view->SpringToItem(*item, 6.f);
  EXPECT_TRUE(view->IsSpringing());
  Frames(180);
  EXPECT_FALSE(view->IsSpringing());
  EXPECT_NEAR(item->CanvasCenter().x, 0.f, 0.5f);
  // The item's centre is 650 from the content's left edge and the view's centre is 200 from its
  // own, so the content moves by 450 of 600, which is 0.75.
  EXPECT_NEAR(view->HorizontalNormalizedPosition(), (650.f - 200.f) / 600.f, 1e-3f);

  view->SpringTo({0, 0}, 6.f);
  // One frame lets the spring start moving before the drag interrupts it.
  Frame();
  Drag({0, 0}, {-40, 0}, 2);
  EXPECT_FALSE(view->IsSpringing());
}

TEST_F(ScrollViewTest, FocusingContentNarrowerThanTheViewKeepsThePosition) {
  content->size = {300, 200};
  Frame();
  const float before = view->HorizontalNormalizedPosition();
  // Content of 300 in a view of 400 has no travel to divide by, so the present position comes
  // back.
  EXPECT_FLOAT_EQ(view->FocusedNormalizedPosition({250, 100}).x, before);
  content->size = {1000, 200};
  // No frame runs after the size change, so the answer has to come from the new size at once.
  EXPECT_NEAR(view->FocusedNormalizedPosition({500, 100}).x, 0.5f, 1e-5f);   // (500 − 200) / 600
  // (50 - 200) / 600 is -0.25, which is limited to 0.
  EXPECT_NEAR(view->FocusedNormalizedPosition({50, 100}).x, 0.f, 1e-5f);     // clamped
}

}  // namespace
