// Fonts for the UI: TrueType faces from Debian's font packages, chained so that a code point
// missing from the main face is drawn by the next one (the CJK face last). Glyphs are rasterised
// on demand into shared atlas textures, once per (face, glyph, pixel size, outline); text layout
// (TextLayout.h) asks for them and caches the result, so unchanged text costs nothing per frame.
//
//   Text:    Roboto -> DejaVu Sans -> Droid Sans Fallback (Chinese, Japanese) -> Nanum Barun Gothic (Korean)
//   Bold:    Roboto Bold -> DejaVu Sans Bold -> Droid Sans Fallback, emboldened -> Nanum Barun Gothic Bold
//   Display: Roboto Condensed Bold -> Roboto Bold -> DejaVu Sans Bold -> Droid, emboldened -> Nanum Square Bold
//
// The font folders searched are those in LANESPLIT_FONTS (colon separated), then "fonts" under
// each XDG data folder. Missing files are reported once with the package that provides them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/render/Image.h"

namespace engine::ui {

enum class FontStyle : uint8_t { Text, Bold, Display, Count };

// A rasterised glyph: where it sits in an atlas page and how it is placed on the pen.
struct Glyph {
  TextureId texture = 0;
  glm::vec4 uv{0.f};     // u0, v0, u1, v1
  glm::vec2 offset{0.f}; // pixels from the pen (on the baseline) to the bitmap's top-left, y down
  glm::vec2 size{0.f};   // bitmap size, pixels
  float advance = 0;     // pixels
  bool visible = false;  // false for blanks (space)
};

struct FontMetrics {
  float ascent = 0;      // pixels above the baseline
  float descent = 0;     // pixels below it (positive)
  float lineHeight = 0;  // baseline to baseline
};

class FontFace;

// The faces of one style, in fallback order.
class FontChain {
 public:
  // A code point resolved to a face of the chain and a glyph of that face.
  struct Resolved {
    int face = -1;  // -1: no face has it (drawn as the main face's missing-glyph box)
    int glyph = 0;
  };

  Resolved Resolve(char32_t cp) const;
  bool HasGlyph(char32_t cp) const { return Resolve(cp).face >= 0; }
  // outlinePx > 0 gives the glyph grown by that many pixels, for outlined text.
  const Glyph& GetGlyph(Resolved r, int pixelSize, int outlinePx) const;
  float Kerning(Resolved a, Resolved b, int pixelSize) const;
  FontMetrics Metrics(int pixelSize) const;
  bool Empty() const { return faces_.empty(); }
  size_t FaceCount() const { return faces_.size(); }

 private:
  friend class Fonts;
  struct Member {
    FontFace* face = nullptr;
    int faceId = 0;       // index in the face store, part of glyph keys
    bool embolden = false;
  };
  std::vector<Member> faces_;
  mutable std::unordered_map<char32_t, Resolved> resolved_;
};

class Fonts {
 public:
  // Loads the faces (once). False, with a log line naming the missing packages, when a style has
  // no face at all; text of that style then draws nothing.
  static bool Init();
  static bool Ready();
  static const FontChain& Get(FontStyle style);

  // Pushes the atlas pages changed since the last call to the renderer. With allowClear, a full
  // atlas is also emptied here (call it so before any text is laid out in a frame).
  static void Flush(bool allowClear = true);
  // Changes when the atlas is cleared to make room; glyphs kept from before are then stale.
  static uint32_t Generation();
  static size_t AtlasPageCount();
  static size_t GlyphCount();
  // Files that were looked for and not found, with their packages ("" when all were found).
  static std::string MissingReport();
};

}  // namespace engine::ui
