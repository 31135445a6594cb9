/*
 * Follows text from bytes to quads: UTF-8 decoding, line breaking and measuring, the glyph atlas,
 * and labels that show the result. The layout tests need the fonts, which their fixture loads
 * first, and work without a scene. The label tests run on the UI fixture with a small English and
 * German table, and step a frame where a label has to take up a new language or size. The atlas
 * and the text table are shared static state, which is why the label fixture resets the table
 * before and after each test.
 */
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Localization.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/Utf8.h"

namespace {

using namespace engine::ui;
using engine::Localization;

TEST(Utf8Test, DecodesTextAndReplacesBrokenBytes) {
  struct Case {
    std::string text;
    std::u32string expected;
  };
  // The literal with the FF byte is split before b because b is a hex digit and would be read as
  // part of the escape. A cut off or overlong sequence gives one replacement character for all its
  // bytes, while a byte that does not continue the sequence is decoded anew.
  const Case cases[] = {
      {"Go!", U"Go!"},
      {"Ölçü ş", U"Ölçü ş"},
      {"ガレージ", U"ガレージ"},
      {"\xF0\x9F\x8F\x8D", U"\U0001F3CD"},
      {"a\xFF" "b", U"a\uFFFDb"},           // not a lead byte
      {"\xC3", U"\uFFFD"},                  // cut off
      {"\xC0\xAF", U"\uFFFD"},              // overlong '/'
      {"\xE3\x82" "x", U"\uFFFDx"},       // bad continuation: the x survives
  };
  for (const Case& c : cases) {
    std::u32string got;
    // DecodeUtf8 moves pos forward itself, so this loop ends only if broken input moves it too.
    for (size_t pos = 0; pos < c.text.size();) got += DecodeUtf8(c.text, pos);
    EXPECT_EQ(got, c.expected) << c.text;
    std::string back;
    for (char32_t cp : c.expected) AppendUtf8(back, cp);
    // Encoding can give back the original bytes only where nothing was replaced.
    if (c.expected.find(kReplacementChar) == std::u32string::npos) {
      EXPECT_EQ(back, c.text);
    }
  }
}

class TextLayoutTest : public ::testing::Test {
 protected:
  // A fatal failure here makes GoogleTest skip the test body, so no test lays out text without its
  // fonts.
  void SetUp() override { ASSERT_TRUE(Fonts::Init()) << Fonts::MissingReport(); }
  // A maxWidth of 0 means no wrapping, so text measured this way has its natural width.
  static LayoutParams Params(float maxWidth = 0) {
    LayoutParams p;
    p.pixelSize = 24;
    p.maxWidth = maxWidth;
    return p;
  }
};

TEST_F(TextLayoutTest, WrapsAtSpacesAndBetweenCjkCharactersWithinTheWidth) {
  // Equal heights show that the long text stayed on a single line.
  EXPECT_EQ(MeasureText("Overtake twenty five cars", Params()).y, MeasureText("Go", Params()).y);
  TextLayout broken;
  broken.Build("Line one\nLine two", Params());
  EXPECT_EQ(broken.LineCount(), 2);
  for (const char* text : {"Overtake twenty five cars in sixty seconds", "ロック解除にはカギが必要です。",
                           "Unbreakablewordthatgoesonandon", "잠금을 해제하려면 열쇠가 필요해요."}) {
    const float natural = MeasureText(text, Params()).x;
    for (const float width : {100.f, 160.f, 260.f}) {
      TextLayout layout;
      layout.Build(text, Params(width));
      // No layout can use fewer lines than this: a natural width of 400 in 160 needs at least 3.
      // Breaking at word ends leaves gaps, so up to two more are allowed. The long word without
      // spaces must keep to the width as well, so it has to break inside.
      const int least = static_cast<int>(std::ceil(natural / width));
      EXPECT_GE(layout.LineCount(), least) << text << " in " << width;
      EXPECT_LE(layout.LineCount(), least + 2) << text << " in " << width;  // breaks fall at word ends
      EXPECT_LE(layout.Size().x, width + 0.5f) << text << " in " << width;
      EXPECT_NEAR(layout.Size().y, layout.Metrics().lineHeight * static_cast<float>(layout.LineCount()), 0.01f);
    }
  }
}

TEST_F(TextLayoutTest, KerningPullsPairsTogetherAndMeasuringMatchesTheLayout) {
  const FontChain& chain = Fonts::Get(FontStyle::Text);
  EXPECT_LT(chain.Kerning(chain.Resolve(U'A'), chain.Resolve(U'V'), 48), 0.f);
  const glm::vec2 av = MeasureText("AV", Params());
  const glm::vec2 a = MeasureText("A", Params()), v = MeasureText("V", Params());
  EXPECT_LT(av.x, a.x + v.x);
  const glm::vec2 twice = MeasureText("Go Go", Params());
  // The space between the words makes it wider than two single measurements.
  EXPECT_GT(twice.x, MeasureText("Go", Params()).x * 2);
}

TEST_F(TextLayoutTest, AFullAtlasStartsAfreshWithoutLosingText) {
  // Many sizes of many glyphs overflow the atlas; the next flush clears it and text lays out again.
  const uint32_t before = Fonts::Generation();
  LayoutParams p = Params();
  // Tries at most 60 sizes, from 20 to 197, and stops as soon as the generation changes; the check
  // after the loop fails if that never happens.
  for (int size = 20; size < 200 && Fonts::Generation() == before; size += 3) {
    p.pixelSize = size;
    TextLayout layout;
    layout.Build("The quick brown fox jumps over the lazy dog 0123456789 ÀÉÎÕÜ", p);
    Fonts::Flush(true);
  }
  EXPECT_NE(Fonts::Generation(), before);
  TextLayout layout;
  layout.Build("Again", Params());
  // A layout records the generation it was built in, so one made before the atlas was cleared can
  // be told from one made after.
  EXPECT_EQ(layout.Generation(), Fonts::Generation());
  EXPECT_EQ(layout.Glyphs().size(), 5u);
}

class LabelTest : public uitest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    Localization::Reset();
    // "Bye" has no German text, which the test of the language switch uses for the fallback.
    ASSERT_TRUE(Localization::LoadFromText("Key,English,German\nHello,Hello,Hallo\nBye,Goodbye,\n", "test"));
  }
  void TearDown() override {
    Localization::Reset();
    UiFixture::TearDown();
  }
};

TEST_F(LabelTest, ALanguageSwitchRelabelsKeyedLabels) {
  auto* keyed = Add<Label>("Keyed");
  keyed->SetKey("Hello");
  auto* plain = Add<Label>("Plain", nullptr, "Hello");
  auto* empty = Add<Label>("Empty");
  empty->SetKey("Bye");
  Frame();
  EXPECT_EQ(keyed->Text(), "Hello");
  Localization::SetLanguage("German");
  // The labels are read after a frame has passed since the switch.
  Frame();
  EXPECT_EQ(keyed->Text(), "Hallo");
  EXPECT_EQ(plain->Text(), "Hello");
  EXPECT_EQ(empty->Text(), "Goodbye");  // an empty cell shows the first language
  keyed->SetKey("NotThere");
  // SetKey shows without a frame in between, and a key missing from the table is printed as it
  // stands.
  EXPECT_EQ(keyed->Text(), "NotThere");
}

TEST_F(LabelTest, LabelsMeasureShrinkAndSizeThemselvesToTheirText) {
  auto* l = Add<Label>("Label", nullptr, "Short");
  const float shortWidth = l->PreferredWidth();
  l->SetText("A much longer text for the same label");
  EXPECT_GT(l->PreferredWidth(), shortWidth * 3);

  l->size = {120, 40};
  l->overflow = TextOverflow::Shrink;
  // Shrinking lowers only the effective size; fontSize keeps the requested value and serves as the
  // measure here.
  EXPECT_LT(l->EffectiveFontSize(), l->fontSize * 0.6f);
  EXPECT_LE(l->PrintedSize().x, 120.5f);

  auto* grow = Add<Label>("Grow", nullptr, "Play");
  grow->overflow = TextOverflow::ResizeWidth;
  Frame();
  const float playWidth = grow->size.x;
  grow->SetText("Play again");
  // The size field is read only after a frame, which is when the label has fitted it to the new
  // text.
  Frame();
  EXPECT_GT(grow->size.x, playWidth * 1.8f);
  EXPECT_NEAR(grow->size.x, grow->PreferredWidth(), 1.f);

  auto* wrapped = Add<Label>("Wrapped", nullptr, "one two three four five six seven eight nine ten");
  wrapped->size = {150, 10};
  wrapped->overflow = TextOverflow::ResizeHeight;
  Frame();
  // The height starts at 10, so passing three font sizes shows that the label grew to hold several
  // wrapped lines.
  EXPECT_GT(wrapped->size.y, 3 * wrapped->fontSize);
}

TEST_F(LabelTest, OutlinesAndShadowsDrawUnderTheText) {
  auto* l = Add<Label>("Label", nullptr, "GO");
  Frame();
  const size_t plain = engine::Draw2D::Quads().size();
  // One quad for each of the two letters.
  EXPECT_EQ(plain, 2u);
  l->effect = TextEffect::Outline;
  Frame();
  ASSERT_EQ(engine::Draw2D::Quads().size(), 4u);
  // The outline glyph is larger and drawn first, in the effect colour.
  const auto& q = engine::Draw2D::Quads();
  // Both effect quads come before both text quads, so 0 and 2 are the same letter G, first as
  // outline and then as text.
  EXPECT_GT(q[0].corners[2].x - q[0].corners[0].x, q[2].corners[2].x - q[2].corners[0].x);
  EXPECT_EQ(q[0].color.r, l->effectColor.r);
  l->effect = TextEffect::Shadow;
  Frame();
  ASSERT_EQ(engine::Draw2D::Quads().size(), 4u);
  EXPECT_GT(engine::Draw2D::Quads()[0].corners[0].y, engine::Draw2D::Quads()[2].corners[0].y);
}

}  // namespace
