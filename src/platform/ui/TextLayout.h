// Lays a UTF-8 string out in pixels: glyphs on lines, kerning, wrapping to a width (at spaces,
// and between CJK characters), explicit line breaks, per-line alignment. A layout keeps its
// buffers between builds, so re-laying a label allocates nothing once it has grown.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/ui/Font.h"

namespace engine::ui {

enum class HAlign : uint8_t { Left, Center, Right };

struct LayoutParams {
  FontStyle style = FontStyle::Text;
  int pixelSize = 24;
  float maxWidth = 0;       // pixels; <= 0: no wrapping
  float lineSpacing = 1.f;  // times the font's line height
  int outlinePx = 0;        // also lay out the grown glyphs for an outline
  HAlign align = HAlign::Left;
};

struct PlacedGlyph {
  const Glyph* glyph = nullptr;
  const Glyph* outline = nullptr;  // set when outlinePx > 0
  glm::vec2 pen{0.f};              // pen position on the baseline, pixels from the block's top-left
};

class TextLayout {
 public:
  void Build(std::string_view text, const LayoutParams& params);
  void Clear();

  // Block size in pixels: the widest line × the lines' height.
  glm::vec2 Size() const { return size_; }
  int LineCount() const { return lineCount_; }
  const std::vector<PlacedGlyph>& Glyphs() const { return glyphs_; }
  const FontMetrics& Metrics() const { return metrics_; }
  uint32_t Generation() const { return generation_; }

 private:
  struct Pending {
    const Glyph* glyph;
    const Glyph* outline;
    float x;      // pen x within its line
    float right;  // x + advance
    int line;
    bool space;
  };
  std::vector<Pending> pending_;
  std::vector<float> lineWidths_;
  std::vector<PlacedGlyph> glyphs_;
  glm::vec2 size_{0.f};
  int lineCount_ = 0;
  FontMetrics metrics_;
  uint32_t generation_ = 0;
};

// Size in pixels of a text laid out with the given parameters (allocates; for tools and set-up).
glm::vec2 MeasureText(std::string_view text, const LayoutParams& params);

}  // namespace engine::ui
