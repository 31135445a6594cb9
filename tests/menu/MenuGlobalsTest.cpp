#include <gtest/gtest.h>

#include <limits>

#include "menu/MenuGlobals.h"

namespace {

class MenuGlobalsTest : public ::testing::Test {
 protected:
  void SetUp() override { MenuGlobals::RestoreInitialValues(); }
  void TearDown() override { MenuGlobals::RestoreInitialValues(); }

  // Frames of the given real length, as the process-wide manager sends them.
  static void Frames(int count, float seconds) {
    for (int i = 0; i < count; ++i) MenuGlobals::UpdateButtonBlock(seconds);
  }
};

TEST_F(MenuGlobalsTest, ABlockLastsTheAnimationDuration) {
  EXPECT_TRUE(MenuGlobals::IsButtonsReady());
  MenuGlobals::BlockButtons();
  EXPECT_FALSE(MenuGlobals::IsButtonsReady());
  EXPECT_FLOAT_EQ(MenuGlobals::animationTimer, 0.3f);
  Frames(29, 0.01f);
  EXPECT_FALSE(MenuGlobals::IsButtonsReady());
  Frames(2, 0.01f);  // the timer has now dropped below zero
  EXPECT_TRUE(MenuGlobals::IsButtonsReady());
}

TEST_F(MenuGlobalsTest, BlockingAgainRestartsTheWait) {
  MenuGlobals::BlockButtons();
  Frames(25, 0.01f);  // 0.05 s left of the first block
  MenuGlobals::BlockButtons();
  Frames(10, 0.01f);  // the first block would have ended here
  EXPECT_FALSE(MenuGlobals::IsButtonsReady());
  Frames(19, 0.01f);
  EXPECT_FALSE(MenuGlobals::IsButtonsReady());
  Frames(2, 0.01f);
  EXPECT_TRUE(MenuGlobals::IsButtonsReady());
}

TEST_F(MenuGlobalsTest, BadFrameTimesDoNotShortenOrFreezeTheBlock) {
  MenuGlobals::BlockButtons();
  for (const float bad : {-1.f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    MenuGlobals::UpdateButtonBlock(bad);
    EXPECT_FALSE(MenuGlobals::IsButtonsReady()) << bad;
  }
  EXPECT_FLOAT_EQ(MenuGlobals::animationTimer, 0.3f);
  Frames(1, 0.31f);
  EXPECT_TRUE(MenuGlobals::IsButtonsReady());
}

TEST_F(MenuGlobalsTest, UnblockingEndsTheBlockAtOnce) {
  MenuGlobals::BlockButtons();
  MenuGlobals::UnblockButtons();
  EXPECT_TRUE(MenuGlobals::IsButtonsReady());
  Frames(1, 0.01f);  // a later frame does not block again
  EXPECT_TRUE(MenuGlobals::IsButtonsReady());
}

}  // namespace
