// A text widget: UTF-8 text in one of the UI fonts, coloured, aligned inside its rectangle,
// optionally wrapped to its width, shrunk to fit, sized to its text, outlined or shadowed, and
// optionally bound to a localisation key so that it relabels itself when the language changes.
// The layout is cached and rebuilt only when the text or a setting that shapes it changes.
#pragma once

#include <string>
#include <string_view>

#include <glm/vec4.hpp>

#include "platform/ui/Font.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/Theme.h"
#include "platform/ui/Widget.h"

namespace engine::ui {

enum class VAlign : uint8_t { Top, Middle, Bottom };
enum class TextEffect : uint8_t { None, Outline, Shadow };
// What a label does with text larger than its rectangle.
enum class TextOverflow : uint8_t {
  Overflow,      // draw past the rectangle
  Shrink,        // lower the font size until it fits
  ResizeWidth,   // the rectangle's width follows the text (and its height, unless wrapping)
  ResizeHeight,  // wrap to the width; the height follows the text
};

class Label : public Widget {
 public:
  Label();
  explicit Label(std::string_view text, float fontSize = theme::kBodySize, FontStyle font = FontStyle::Text);

  FontStyle font = FontStyle::Text;
  float fontSize = theme::kBodySize;  // UI units (the em size)
  glm::vec4 color = theme::kText;
  HAlign align = HAlign::Center;
  VAlign valign = VAlign::Middle;
  bool wrap = false;
  float lineSpacing = 1.f;
  TextEffect effect = TextEffect::None;
  glm::vec4 effectColor{0, 0, 0, 0.6f};
  float effectDistance = 1.5f;  // UI units: outline thickness or shadow offset
  bool italic = false;          // slanted, for sporty headings and numbers
  TextOverflow overflow = TextOverflow::Overflow;

  void SetText(std::string_view text);
  const std::string& Text() const;
  // Binds the label to a key of the localisation table ("" unbinds); the text follows the language.
  void SetKey(std::string_view key);
  const std::string& Key() const { return key_; }

  // The text's size in UI units at the current font size (the width wraps when wrapping is on).
  glm::vec2 PrintedSize() const;
  float PreferredWidth() const { return PrintedSize().x; }
  // The font size actually used after shrinking to fit.
  float EffectiveFontSize() const;

  void PreLayout() override;
  void Draw(DrawContext& ctx) override;

 private:
  struct LayoutKey {
    FontStyle style = FontStyle::Text;
    int pixelSize = 0;
    int maxWidth = -1;
    float spacing = 1;
    int outline = 0;
    HAlign align = HAlign::Left;
    int boxW = 0, boxH = 0;  // pixels, when shrinking to fit
    uint32_t generation = 0;
    bool operator==(const LayoutKey&) const = default;
  };
  void Relabel() const;
  float PixelScale() const;
  void EnsureLayout(float pixelScale, float rectWidth, float rectHeight) const;

  mutable std::string text_;
  std::string key_;
  mutable uint32_t localeVersion_ = 0;
  mutable bool textDirty_ = true;
  mutable LayoutKey layoutKey_;
  mutable TextLayout layout_;
  mutable int usedPixelSize_ = 0;
  mutable float layoutScale_ = 1;
};

}  // namespace engine::ui
