#include "platform/ui/TextLayout.h"

#include <algorithm>

#include "platform/ui/Utf8.h"

namespace engine::ui {
namespace {

// Scripts written without spaces: a line may break before or after any of these.
bool IsCjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
         (c >= 0x20000 && c <= 0x2FFFF);
}

// Marks that must not start a line (closing punctuation, small kana, the long-vowel mark).
bool NoLineStart(char32_t c) {
  switch (c) {
    case U'、': case U'。': case U'，': case U'．': case U'！': case U'？': case U'）': case U'」': case U'』':
    case U'】': case U'〕': case U'》': case U'〉': case U'ー': case U'…': case U'：': case U'；': case U'ぁ':
    case U'ぃ': case U'ぅ': case U'ぇ': case U'ぉ': case U'っ': case U'ゃ': case U'ゅ': case U'ょ': case U'ァ':
    case U'ィ': case U'ゥ': case U'ェ': case U'ォ': case U'ッ': case U'ャ': case U'ュ': case U'ョ': case U'!':
    case U'?': case U'.': case U',': case U':': case U';': case U')': case U'%':
      return true;
    default:
      return false;
  }
}

}  // namespace

void TextLayout::Clear() {
  pending_.clear();
  lineWidths_.clear();
  glyphs_.clear();
  size_ = {0, 0};
  lineCount_ = 0;
}

void TextLayout::Build(std::string_view text, const LayoutParams& params) {
  Clear();
  generation_ = Fonts::Generation();
  const FontChain& chain = Fonts::Get(params.style);
  metrics_ = chain.Metrics(params.pixelSize);
  if (chain.Empty()) return;
  const bool wrap = params.maxWidth > 0;

  int line = 0;
  float penX = 0;
  size_t lineStart = 0;   // index in pending_ of the line's first glyph
  long breakAt = -1;      // index in pending_ where the line may be broken (the glyph that would start the next)
  FontChain::Resolved prev{-1, 0};
  char32_t prevCp = 0;

  auto moveToNextLine = [&](size_t from) {
    // Glyphs from `from` on go to a new line; leading spaces of that line are dropped from the width.
    ++line;
    const float shift = from < pending_.size() ? pending_[from].x : penX;
    for (size_t i = from; i < pending_.size(); ++i) {
      pending_[i].x -= shift;
      pending_[i].right -= shift;
      pending_[i].line = line;
    }
    penX -= shift;
    lineStart = from;
    breakAt = -1;
  };

  for (size_t pos = 0; pos < text.size();) {
    char32_t cp = DecodeUtf8(text, pos);
    if (cp == '\r') continue;
    if (cp == '\n') {
      ++line;
      penX = 0;
      lineStart = pending_.size();
      breakAt = -1;
      prev = {-1, 0};
      prevCp = 0;
      continue;
    }
    if (cp == '\t') cp = ' ';
    const FontChain::Resolved r = chain.Resolve(cp);
    const Glyph& g = chain.GetGlyph(r, params.pixelSize, 0);
    const Glyph* outline = params.outlinePx > 0 ? &chain.GetGlyph(r, params.pixelSize, params.outlinePx) : nullptr;
    const bool space = cp == ' ' || cp == 0x3000;
    if (prev.face >= 0) penX += chain.Kerning(prev, r, params.pixelSize);

    // A break is allowed before a CJK character (unless it is closing punctuation) and after one.
    if (pending_.size() > lineStart && !space && !NoLineStart(cp) && (IsCjk(cp) || IsCjk(prevCp))) {
      breakAt = static_cast<long>(pending_.size());
    }
    if (wrap && !space && pending_.size() > lineStart && penX + g.advance > params.maxWidth) {
      if (breakAt > static_cast<long>(lineStart)) {
        moveToNextLine(static_cast<size_t>(breakAt));
      } else {
        moveToNextLine(pending_.size());  // one word wider than the line: cut it here
      }
    }
    pending_.push_back(Pending{&g, outline, penX, penX + g.advance, line, space});
    penX += g.advance;
    if (space) breakAt = static_cast<long>(pending_.size());
    if (cp == '-' || cp == '/') breakAt = static_cast<long>(pending_.size());
    prev = r;
    prevCp = cp;
  }
  lineCount_ = line + 1;

  // Line widths ignore trailing spaces.
  lineWidths_.assign(static_cast<size_t>(lineCount_), 0.f);
  for (const Pending& p : pending_) {
    if (!p.space) {
      auto& w = lineWidths_[static_cast<size_t>(p.line)];
      w = std::max(w, p.right);
    }
  }
  float widest = 0;
  for (float w : lineWidths_) widest = std::max(widest, w);
  const float lineStep = metrics_.lineHeight * params.lineSpacing;
  size_ = {widest, metrics_.lineHeight + lineStep * static_cast<float>(lineCount_ - 1)};

  const float alignFactor = params.align == HAlign::Left ? 0.f : (params.align == HAlign::Center ? 0.5f : 1.f);
  glyphs_.reserve(pending_.size());
  for (const Pending& p : pending_) {
    if (!p.glyph->visible) continue;  // blanks take room but draw nothing
    const float lineOffset = (widest - lineWidths_[static_cast<size_t>(p.line)]) * alignFactor;
    const float baseline = metrics_.ascent + lineStep * static_cast<float>(p.line);
    glyphs_.push_back(PlacedGlyph{p.glyph, p.outline, {lineOffset + p.x, baseline}});
  }
}

glm::vec2 MeasureText(std::string_view text, const LayoutParams& params) {
  TextLayout layout;
  layout.Build(text, params);
  return layout.Size();
}

}  // namespace engine::ui
