/*
 * Turns a label's text, literal or looked up by key, into placed glyphs and draws them as quads.
 * Measuring, PreLayout and Draw all go through EnsureLayout, which refreshes localised text and
 * rebuilds the layout only when something it depends on has changed. This happens inside const
 * methods, so the text and layout fields serve as a cache. Layouts are in pixels and widget sizes
 * in UI units, with the canvas scale converting between them.
 */
#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Canvas.h"
#include "platform/ui/Localization.h"

namespace engine::ui {

Label::Label() { size = {200, 40}; }

Label::Label(std::string_view text, float fontSize_, FontStyle font_) : font(font_), fontSize(fontSize_) {
  size = {200, 40};
  SetText(text);
}

// On a label that has a key, this text lasts only until the localisation version changes; Relabel
// then puts the key's text back.
void Label::SetText(std::string_view text) {
  if (text == text_) return;
  text_.assign(text.data(), text.size());
  textDirty_ = true;
}

void Label::SetKey(std::string_view key) {
  key_ = std::string(key);
  // Forgets the version last seen, so that Relabel looks up the new key although the language is
  // the same.
  localeVersion_ = 0;
  Relabel();
}

void Label::Relabel() const {
  if (key_.empty()) return;
  Localization::EnsureLoaded();
  const uint32_t v = Localization::Version();
  if (v == localeVersion_) return;
  localeVersion_ = v;
  const std::string_view t = Localization::GetView(key_);
  if (t != text_) {
    text_.assign(t.data(), t.size());
    textDirty_ = true;
  }
}

const std::string& Label::Text() const {
  Relabel();
  return text_;
}

float Label::PixelScale() const {
  const Canvas* c = GetCanvas();
  return c ? c->Scale() : 1.f;
}

void Label::EnsureLayout(float pixelScale, float rectWidth, float rectHeight) const {
  Relabel();
  pixelScale = std::max(pixelScale, 1e-3f);
  const int wanted = std::clamp(static_cast<int>(std::lround(fontSize * pixelScale)), 4, 400);
  // ResizeHeight wraps whatever the wrap flag says, as its width is fixed; ResizeWidth never
  // wraps.
  const bool wraps = (wrap && overflow != TextOverflow::ResizeWidth) || overflow == TextOverflow::ResizeHeight;
  LayoutKey key;
  key.style = font;
  key.pixelSize = wanted;
  // Whole pixels, so a width change of a fraction of a pixel does not force a rebuild; -1 marks
  // unwrapped text.
  key.maxWidth = wraps ? std::max(1, static_cast<int>(rectWidth * pixelScale)) : -1;
  key.spacing = lineSpacing;
  key.outline = effect == TextEffect::Outline
                    ? std::clamp(static_cast<int>(std::lround(effectDistance * pixelScale)), 1, 15)
                    : 0;
  key.align = align;
  key.generation = Fonts::Generation();
  if (overflow == TextOverflow::Shrink) {  // the box matters only when shrinking into it
    key.boxW = static_cast<int>(rectWidth * pixelScale);
    key.boxH = static_cast<int>(rectHeight * pixelScale);
  }
  // The key holds the wanted size, not the shrunk one, so a shrunk label does not repeat its
  // search each frame. The generation check matters most: after an atlas clear the layout's glyph
  // pointers are stale.
  if (!textDirty_ && key == layoutKey_ && layout_.Generation() == key.generation) return;
  textDirty_ = false;
  layoutKey_ = key;
  layoutScale_ = pixelScale;

  LayoutParams p;
  p.style = font;
  p.pixelSize = wanted;
  p.maxWidth = wraps ? rectWidth * pixelScale : 0;
  p.lineSpacing = lineSpacing;
  p.outlinePx = key.outline;
  p.align = align;
  layout_.Build(text_, p);
  if (overflow == TextOverflow::Shrink && !text_.empty()) {
    const float boxW = rectWidth * pixelScale, boxH = rectHeight * pixelScale;
    for (int i = 0; i < 8 && p.pixelSize > 6; ++i) {
      const glm::vec2 s = layout_.Size();
      const float kx = s.x > boxW + 0.5f ? boxW / s.x : 1.f;
      const float ky = (wraps || layout_.LineCount() > 1) && s.y > boxH + 0.5f ? boxH / s.y : 1.f;
      const float k = std::min(kx, ky);
      if (k >= 1.f) break;
      // Wrapped text reflows as it shrinks, so step down gently.
      const int next = static_cast<int>(static_cast<float>(p.pixelSize) * (wraps ? std::max(k, 0.9f) : k));
      p.pixelSize = std::max(6, std::min(next, p.pixelSize - 1));
      layout_.Build(text_, p);
    }
  }
  usedPixelSize_ = p.pixelSize;
}

glm::vec2 Label::PrintedSize() const {
  const float s = PixelScale();
  const glm::vec2 r = (overflow == TextOverflow::ResizeWidth) ? glm::vec2(0) : ResolvedSize();
  EnsureLayout(s, r.x, r.y);
  return layout_.Size() / s;
}

float Label::EffectiveFontSize() const {
  // Called for its side effect: it brings usedPixelSize_ and layoutScale_ up to date. Text shrunk
  // to 26 pixels at scale 2 reports 13.
  PrintedSize();
  return static_cast<float>(usedPixelSize_) / std::max(layoutScale_, 1e-3f);
}

void Label::PreLayout() {
  if (overflow != TextOverflow::ResizeWidth && overflow != TextOverflow::ResizeHeight) return;
  const float s = PixelScale();
  if (overflow == TextOverflow::ResizeWidth) {
    EnsureLayout(s, 0, 0);
    const glm::vec2 printed = layout_.Size() / s;
    // Size is written only on an axis whose anchors coincide, and is rounded up so the box is
    // never smaller than the text.
    if (anchorMin.x == anchorMax.x) size.x = std::ceil(printed.x);
    if (anchorMin.y == anchorMax.y) size.y = std::ceil(printed.y);
  } else {
    const glm::vec2 r = ResolvedSize();
    EnsureLayout(s, r.x, r.y);
    if (anchorMin.y == anchorMax.y) size.y = std::ceil(layout_.Size().y / s);
  }
}

void Label::Draw(DrawContext& ctx) {
  const ui::Rect& rect = Frame().rect;
  const float cs = ctx.CanvasScale();
  EnsureLayout(cs, rect.Size().x, rect.Size().y);
  const auto& glyphs = layout_.Glyphs();
  if (glyphs.empty()) return;

  const glm::vec2 block = layout_.Size() / cs;  // UI units
  const float ax = align == HAlign::Left ? 0.f : (align == HAlign::Center ? 0.5f : 1.f);
  // With the box from x 100 to 300 and a centred block 80 wide, left is 160. Here y points up, so
  // top is the block's upper edge.
  const float left = rect.min.x + (rect.Size().x - block.x) * ax;
  float top = rect.max.y;
  if (valign == VAlign::Middle) top = rect.Center().y + block.y * 0.5f;
  if (valign == VAlign::Bottom) top = rect.min.y + block.y;

  const Affine2& m = ctx.ToScreen();
  // Unrotated at the canvas's own scale: place glyphs on whole pixels so text stays sharp.
  const bool crisp = std::abs(m.c0.y) < 1e-4f && std::abs(m.c1.x) < 1e-4f && std::abs(m.c0.x - cs) < 1e-3f * cs &&
                     std::abs(m.c1.y + cs) < 1e-3f * cs && !italic;
  glm::vec2 originPx = m.Apply({left, top});
  if (crisp) originPx = glm::round(originPx);
  const float slant = italic ? 0.2f : 0.f;

  auto emit = [&](const Glyph& g, glm::vec2 pen, glm::vec2 shiftPx, const glm::vec4& col) {
    const glm::vec2 tl = pen + g.offset;  // pixels from the block's top-left, y down
    glm::vec2 c[4];
    if (crisp) {
      // Origin and offset are rounded separately, so a glyph's atlas pixels land exactly on screen
      // pixels.
      const glm::vec2 p = originPx + glm::round(tl) + shiftPx;
      c[0] = p;
      c[1] = p + glm::vec2(g.size.x, 0);
      c[2] = p + g.size;
      c[3] = p + glm::vec2(0, g.size.y);
    } else {
      // Through the widget's map: own units are pixels / cs with y flipped.
      const float topY = tl.y, bottomY = tl.y + g.size.y;
      // The slant pivots on the baseline: a point 20 pixels above it moves 4 to the right, and
      // points below it move left.
      const float shearTop = (pen.y - topY) * slant, shearBottom = (pen.y - bottomY) * slant;
      auto at = [&](float x, float y, float shear) {
        return m.Apply({left + (x + shear + shiftPx.x) / cs, top - (y + shiftPx.y) / cs});
      };
      c[0] = at(tl.x, topY, shearTop);
      c[1] = at(tl.x + g.size.x, topY, shearTop);
      c[2] = at(tl.x + g.size.x, bottomY, shearBottom);
      c[3] = at(tl.x, bottomY, shearBottom);
    }
    ctx.ScreenQuad(c, col, g.texture, g.uv);
  };

  if (effect == TextEffect::Shadow) {
    const float d = std::max(1.f, std::round(effectDistance * cs));
    // All shadows are drawn before any face, and outlines likewise, so that one glyph's effect
    // does not cover its neighbour.
    for (const PlacedGlyph& pg : glyphs) emit(*pg.glyph, pg.pen, {d, d}, effectColor);
  } else if (effect == TextEffect::Outline) {
    for (const PlacedGlyph& pg : glyphs) {
      if (pg.outline) emit(*pg.outline, pg.pen, {0, 0}, effectColor);
    }
  }
  for (const PlacedGlyph& pg : glyphs) emit(*pg.glyph, pg.pen, {0, 0}, color);
}

}  // namespace engine::ui
