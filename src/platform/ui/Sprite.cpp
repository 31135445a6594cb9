/*
 * Draws a named sprite with an optional soft shadow, whole or partly filled. Draw paints the
 * shadow first and hands the frame to DrawSprite, which resolves the sprite, fits its aspect and
 * picks the fill method. Straight fills crop the rectangle, while a partial radial fill goes
 * through DrawRadial, which writes a masked copy into a texture owned by the widget. That texture
 * and its per-pixel angles stay in radial_ between frames and are redone only when their inputs
 * change.
 */
#include "platform/ui/Sprite.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

Sprite::Sprite() = default;

Sprite::Sprite(std::string spriteName, glm::vec4 tint) : color(tint) { SetSprite(spriteName); }

Sprite::~Sprite() {
  if (radial_.texture) Textures::Release(radial_.texture);
}

void Sprite::SetSprite(std::string_view name) {
  // A name that has not been resolved yet is looked up again even if it is unchanged, because the
  // sprite may have been registered since.
  if (name == spriteName_ && def_) return;
  spriteName_ = std::string(name);
  def_ = name.empty() ? nullptr : Sprites::Find(name);
}

glm::vec2 Sprite::NativeSize() const { return def_ ? def_->NativeSize() : size; }

void Sprite::SetNativeSize() { size = NativeSize(); }

void Sprite::Draw(DrawContext& ctx) {
  DrawShadow(ctx, Frame().rect);
  DrawSprite(ctx, Frame().rect, color);
}

void Sprite::DrawShadow(DrawContext& ctx, const ui::Rect& r) const {
  if (shadow <= 0) return;
  // Round sprites (pills, circles, rings) cast a round shadow; everything else a rounded box.
  const bool round = spriteName_.rfind("pill", 0) == 0 || spriteName_.rfind("circle", 0) == 0 ||
                     spriteName_.rfind("ring", 0) == 0;
  if (const SpriteDef* s = Sprites::Find(round ? "shadow_pill" : "shadow")) {
    const glm::vec2 grow(shadow, shadow);
    const glm::vec2 drop(0, shadow * 0.4f);
    const float scale = round ? 1.f : std::max(0.25f, shadow / 27.f);
    // The box grows by `shadow` on each side and drops by 0.4 of it: a shadow of 10 reaches 14
    // units below the sprite and 6 above. Its opacity is half the sprite's own, so both fade
    // together.
    ctx.Sprite(*s, ui::Rect{r.min - grow - drop, r.max + grow - drop}, glm::vec4(0, 0, 0, 0.5f * color.a), scale);
  }
}

void Sprite::DrawSprite(DrawContext& ctx, const ui::Rect& rect, const glm::vec4& tint) {
  if (!def_ && !spriteName_.empty()) def_ = Sprites::Find(spriteName_);  // registered after us
  const SpriteDef& def = def_ ? *def_ : Sprites::White();
  ui::Rect r = rect;
  if (preserveAspect && def.pixelSize.x > 0 && def.pixelSize.y > 0) {
    const glm::vec2 s = r.Size();
    const float aspect = def.pixelSize.x / def.pixelSize.y;
    // The side that runs out first sets the size: a 200 by 100 sprite in a 100 by 100 rectangle
    // has aspect 2 and becomes 100 by 50, centred.
    glm::vec2 fit = s.x / s.y > aspect ? glm::vec2(s.y * aspect, s.y) : glm::vec2(s.x, s.x / aspect);
    const glm::vec2 c = r.Center();
    r = ui::Rect{c - fit * 0.5f, c + fit * 0.5f};
  }
  const float f = std::clamp(fillAmount, 0.f, 1.f);
  switch (fillMethod) {
    case FillMethod::None:
      ctx.Sprite(def, r, tint, borderScale);
      return;
    case FillMethod::Radial360:
      if (f <= 0) return;
      // The empty and full cases need no mask, so they return without building or touching the
      // private texture.
      if (f >= 1) {
        ctx.Sprite(def, r, tint, borderScale);
      } else {
        DrawRadial(ctx, r, tint);
      }
      return;
    case FillMethod::Horizontal:
    case FillMethod::Vertical: {
      if (f <= 0) return;
      const int axis = fillMethod == FillMethod::Horizontal ? 0 : 1;
      const bool fromEnd = fillOrigin == 1;  // right or top
      const float len = r.max[axis] - r.min[axis];
      ui::Rect part = r;
      // With a length of 200 and a fill of 0.25, the part covers 0 to 50 from the start or 150 to
      // 200 from the end.
      if (fromEnd) {
        part.min[axis] = r.max[axis] - len * f;
      } else {
        part.max[axis] = r.min[axis] + len * f;
      }
      if (def.Sliced()) {
        ctx.Sprite(def, part, tint, borderScale);  // the bar shrinks and keeps its ends
        return;
      }
      // The texture is cropped by the same fraction as the rectangle, so the image is cut off and
      // not squeezed. For v from 0 to 1 and a fill of 0.25, a fill from the bottom keeps 0.75 to
      // 1.
      glm::vec4 uv = def.uv;
      if (axis == 0) {
        const float du = (def.uv.z - def.uv.x) * f;
        if (fromEnd) uv.x = def.uv.z - du; else uv.z = def.uv.x + du;
      } else {
        const float dv = (def.uv.w - def.uv.y) * f;  // v runs from the top
        if (fromEnd) uv.w = def.uv.y + dv; else uv.y = def.uv.w - dv;
      }
      ctx.Rect(part, tint, def.texture, uv);
      return;
    }
  }
}

void Sprite::DrawRadial(DrawContext& ctx, const ui::Rect& r, const glm::vec4& tint) {
  const SpriteDef& def = def_ ? *def_ : Sprites::White();
  const TextureInfo* src = Textures::Get(def.texture);
  if (!src || src->image.Empty()) return;
  Radial& rc = radial_;
  const int w = std::max(1, static_cast<int>(def.pixelSize.x + 0.5f));
  const int h = std::max(1, static_cast<int>(def.pixelSize.y + 0.5f));
  // The cached angles hold for one sprite at one pixel size; a texture that no longer exists also
  // forces a rebuild.
  if (rc.source != &def || rc.width != w || rc.height != h || !Textures::Get(rc.texture)) {
    // Per-pixel angles are computed once per sprite; each new fill only compares against them.
    rc.source = &def;
    rc.width = w;
    rc.height = h;
    rc.turn.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    rc.radius.resize(rc.turn.size());
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // Pixel centres map to -1…1 on both axes, with y flipped because row 0 is the top. Angles
        // are therefore measured in the stretched square, not in the sprite's real proportions.
        const float sx = (static_cast<float>(x) + 0.5f) / static_cast<float>(w) * 2.f - 1.f;
        const float sy = 1.f - (static_cast<float>(y) + 0.5f) / static_cast<float>(h) * 2.f;
        float t = std::atan2(sy, sx) / 6.2831853f;
        // atan2 gives -0.5 to 0.5 turns; adding 1 to the negative ones makes straight down 0.75,
        // as in kOriginTurn.
        if (t < 0) t += 1;
        const size_t i = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
        rc.turn[i] = t;
        rc.radius[i] = std::sqrt(sx * sx + sy * sy) * 0.5f * static_cast<float>(std::max(w, h));
      }
    }
    if (rc.texture) Textures::Release(rc.texture);
    rc.texture = Textures::Create(Image(w, h), true, false);
    // No clamped fill lies near -1, so the mask is written again below.
    rc.fill = -1;
  }
  const float f = std::clamp(fillAmount, 0.f, 1.f);
  // The fill is compared with the last one masked, not the last one asked for, so tiny steps add
  // up until they pass the threshold. From 0.5, a move to 0.5005 keeps the old mask.
  if (std::abs(f - rc.fill) > 1.f / 1024.f || fillOrigin != rc.origin || fillClockwise != rc.clockwise) {
    rc.fill = f;
    rc.origin = fillOrigin;
    rc.clockwise = fillClockwise;
    TextureInfo* out = Textures::GetMutable(rc.texture);
    if (!out) return;
    static constexpr float kOriginTurn[4] = {0.75f, 0.f, 0.25f, 0.5f};  // bottom, right, top, left
    const float o = kOriginTurn[std::clamp(fillOrigin, 0, 3)];
    const int sx0 = static_cast<int>(def.uv.x * static_cast<float>(src->image.width) + 0.5f);
    const int sy0 = static_cast<int>(def.uv.y * static_cast<float>(src->image.height) + 0.5f);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const size_t i = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
        // Turns from the start edge in the sweep direction, wrapped into 0…1. Clockwise from the
        // top (0.25), a pixel on the right (0) gives 0.25 and one on the left (0.5) gives -0.25,
        // wrapped to 0.75.
        float t = fillClockwise ? o - rc.turn[i] : rc.turn[i] - o;
        t -= std::floor(t);
        // Signed distance in pixels to the swept wedge's two edges, for a smooth boundary.
        const float arc = 6.2831853f * std::max(rc.radius[i], 0.5f);
        const float toEnd = (f - t) * arc;
        const float toStart = (t < 0.5f ? t : t - 1.f) * arc;
        const float coverage = std::clamp(0.5f + std::min(toEnd, toStart), 0.f, 1.f);
        // Clamped because rounding the origin and size can step past the image's edge.
        const int px = std::clamp(sx0 + x, 0, src->image.width - 1);
        const int py = std::clamp(sy0 + y, 0, src->image.height - 1);
        const uint8_t* s = src->image.Pixel(px, py);
        uint8_t* d = out->image.Pixel(x, y);
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
        d[3] = static_cast<uint8_t>(static_cast<float>(s[3]) * coverage + 0.5f);
      }
    }
    Textures::Touch(rc.texture);
  }
  // The copy holds this sprite alone, so its full 0…1 range is used in place of def.uv.
  ctx.Rect(r, tint, rc.texture, glm::vec4(0, 0, 1, 1));
}

}  // namespace engine::ui
