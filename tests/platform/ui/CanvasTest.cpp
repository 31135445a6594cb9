/*
 * Checks how a canvas of 720 units in height is fitted to a screen and how widgets are placed on
 * it. Geometry is tested as a plain calculation, while the other tests add sprites, run a frame
 * and read the resolved centres and sizes. Canvas coordinates have their origin in the middle with
 * y upwards; screen pixels start at the top left with y downwards.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/Sprite.h"

namespace {

using namespace engine::ui;

TEST(CanvasGeometryTest, HeightIs720UnitsAndWidthFollowsTheAspectWithinItsRange) {
  struct Case {
    glm::vec2 screen;
    float scale;
    glm::vec2 size;
    glm::vec2 offset;
  };
  // 2340x1080 gives a scale of 1080 / 720 = 1.5 and a width of 1560. 3440x1440 would be 1720 wide,
  // so it is held at 1680 and the spare 80 pixels are split into 40 on each side. 1280x1024 would
  // be only 900 wide, so the scale comes from 1280 / 960 and 64 spare pixels are split above and
  // below.
  for (const Case& c : {Case{{1280, 720}, 1.f, {1280, 720}, {0, 0}},
                        Case{{2340, 1080}, 1.5f, {1560, 720}, {0, 0}},
                        Case{{1024, 768}, 768.f / 720.f, {960, 720}, {0, 0}},
                        Case{{3440, 1440}, 2.f, {1680, 720}, {40, 0}},      // wider than 21:9: pillarboxed
                        Case{{1280, 1024}, 1280.f / 960.f, {960, 720}, {0, 32}}}) {  // narrower than 4:3
    const Canvas::Geometry g = Canvas::GeometryFor(c.screen, {0, 0, c.screen.x, c.screen.y});
    EXPECT_FLOAT_EQ(g.scale, c.scale) << c.screen.x;
    EXPECT_NEAR(g.size.x, c.size.x, 1e-3f) << c.screen.x;
    EXPECT_FLOAT_EQ(g.size.y, c.size.y);
    EXPECT_NEAR(g.offset.x, c.offset.x, 1e-3f);
    EXPECT_NEAR(g.offset.y, c.offset.y, 1e-3f);
  }
}

class CanvasTest : public uitest::UiFixture {};

TEST_F(CanvasTest, ScreenAndCanvasCoordinatesConvertBothWays) {
  engine::Draw2D::SetScreenSize({2340, 1080});
  EXPECT_EQ(canvas->CanvasToScreen({0, 0}), glm::vec2(1170, 540));
  EXPECT_EQ(canvas->CanvasToScreen({-780, 360}), glm::vec2(0, 0));
  for (const glm::vec2 p : {glm::vec2(0, 0), glm::vec2(123, 456), glm::vec2(2339, 1079)}) {
    const glm::vec2 back = canvas->CanvasToScreen(canvas->ScreenToCanvas(p));
    EXPECT_NEAR(back.x, p.x, 1e-3f);
    EXPECT_NEAR(back.y, p.y, 1e-3f);
  }
}

TEST_F(CanvasTest, AnchorsFollowEdgesAndKeepOutOfTheNotch) {
  auto* corner = Add<Sprite>("Corner");
  corner->SetAnchor(Anchor::TopLeft);
  corner->size = {100, 50};
  corner->SetPosition({10, -10});
  auto* backdrop = Add<Sprite>("Backdrop");
  backdrop->SetStretch();
  auto* right = Add<Sprite>("Right");
  right->SetAnchor(Anchor::Right);
  right->size = {40, 40};
  Frame();
  // Edge plus offset plus half the size: x is -640 + 10 + 50 = -580 and y is 360 - 10 - 25 = 325.
  EXPECT_EQ(corner->CanvasCenter(), glm::vec2(-640 + 10 + 50, 360 - 10 - 25));
  EXPECT_EQ(right->CanvasCenter(), glm::vec2(640 - 20, 0));
  EXPECT_EQ(backdrop->ResolvedSize(), glm::vec2(1280, 720));

  // A notch of 60 pixels on the left: corner widgets move in, backgrounds still fill the screen.
  Canvas::SetSafeAreaOverride(glm::vec4(60, 0, 1220, 720));
  Frame();
  EXPECT_EQ(corner->CanvasCenter(), glm::vec2(-640 + 60 + 10 + 50, 360 - 10 - 25));
  EXPECT_EQ(right->CanvasCenter(), glm::vec2(640 - 20, 0));
  EXPECT_EQ(backdrop->ResolvedSize(), glm::vec2(1280, 720));
  backdrop->safeArea = SafeAreaMode::Use;
  // Read without another frame, so the size has to follow the mode at once: 1280 - 60 = 1220.
  EXPECT_EQ(backdrop->ResolvedSize(), glm::vec2(1220, 720));
  // The override is set on the class and not on this canvas, so it is cleared for later tests.
  Canvas::SetSafeAreaOverride(std::nullopt);
}

TEST_F(CanvasTest, ScaleAndRotationApplyAboutThePivotAndReachTheChildren) {
  auto* panel = Add<Sprite>("Panel");
  panel->size = {200, 100};
  auto* child = Add<Sprite>("Child", &panel->Object());
  child->SetAnchor(Anchor::Right);
  child->size = {20, 20};
  Frame();
  // The panel's right edge is at 100 and the child is 20 wide, so its centre is at 90. Doubling
  // the panel gives 180, and a quarter turn moves (90, 0) to (0, 90).
  EXPECT_EQ(child->CanvasCenter(), glm::vec2(90, 0));
  panel->SetScale(2.f);
  Frame();
  EXPECT_EQ(child->CanvasCenter(), glm::vec2(180, 0));
  panel->SetScale(1.f);
  panel->transform().SetLocalEulerAngles({0, 0, 90});
  Frame();
  EXPECT_NEAR(child->CanvasCenter().x, 0.f, 1e-3f);
  EXPECT_NEAR(child->CanvasCenter().y, 90.f, 1e-3f);
}

}  // namespace
