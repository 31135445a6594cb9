/*
 * Shows a colour spectrum and turns a thumb position on it into a colour. The spectrum is built
 * once, on first use, and its pixels serve both the drawn texture and the sampling, so the two
 * agree. SetThumb clamps the point, samples there and hands the colour to SetValue, which raises
 * onChange; calling SetValue directly leaves the thumb where it was.
 */
#include "platform/ui/ColorPicker.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Theme.h"

namespace engine::ui {
namespace {

struct Spectrum {
  Image image;
  TextureId texture = 0;
};

// Each channel is a clamped triangle wave over h from 0 to 1. At h = 1/3, r is |2 - 3| - 1 = 0, g
// is 2 - 0, clamped to 1, and b is 2 - 2 = 0: pure green. Both ends are red.
glm::vec3 Hue(float h) {
  const float r = std::clamp(std::abs(h * 6.f - 3.f) - 1.f, 0.f, 1.f);
  const float g = std::clamp(2.f - std::abs(h * 6.f - 2.f), 0.f, 1.f);
  const float b = std::clamp(2.f - std::abs(h * 6.f - 4.f), 0.f, 1.f);
  return {r, g, b};
}

Spectrum& S() {
  static Spectrum s = [] {
    Spectrum sp;
    constexpr int w = 256, h = 128;
    sp.image = Image(w, h);
    for (int y = 0; y < h; ++y) {
      const float t = static_cast<float>(y) / static_cast<float>(h - 1);  // 0 top … 1 bottom
      for (int x = 0; x < w; ++x) {
        const glm::vec3 hue = Hue(static_cast<float>(x) / static_cast<float>(w - 1));
        // Top half: white to the pure hue; bottom half: the hue to black.
        const glm::vec3 c = t < 0.5f ? glm::mix(glm::vec3(1), hue, t * 2.f) : hue * (1.f - (t - 0.5f) * 2.f);
        uint8_t* p = sp.image.Pixel(x, y);
        // Adding 0.5 makes the truncating cast round to the nearest step.
        p[0] = static_cast<uint8_t>(c.r * 255.f + 0.5f);
        p[1] = static_cast<uint8_t>(c.g * 255.f + 0.5f);
        p[2] = static_cast<uint8_t>(c.b * 255.f + 0.5f);
        p[3] = 255;
      }
    }
    sp.texture = Textures::Create(sp.image, true, false);
    return sp;
  }();
  return s;
}

}  // namespace

const Image& ColorSpectrum::Get() { return S().image; }
TextureId ColorSpectrum::Texture() { return S().texture; }
glm::vec4 ColorSpectrum::Sample(float u, float v) { return SampleBilinear(S().image, u, v); }

glm::vec4 ColorSpectrum::SampleBilinear(const Image& img, float u, float v) {
  if (img.Empty()) return glm::vec4(0);
  // NaN would pass through the clamps, and converting it to int is undefined.
  if (!std::isfinite(u) || !std::isfinite(v)) return glm::vec4(0);
  const float fx = std::clamp(u, 0.f, 1.f) * static_cast<float>(img.width - 1);
  // v points up while image rows run down, so v = 1 reads row 0, the white edge.
  const float fy = (1.f - std::clamp(v, 0.f, 1.f)) * static_cast<float>(img.height - 1);
  const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
  const int x1 = std::min(x0 + 1, img.width - 1), y1 = std::min(y0 + 1, img.height - 1);
  const float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
  auto px = [&](int x, int y) {
    const uint8_t* p = img.Pixel(x, y);
    return glm::vec4(p[0], p[1], p[2], p[3]) / 255.f;
  };
  return glm::mix(glm::mix(px(x0, y0), px(x1, y0), tx), glm::mix(px(x0, y1), px(x1, y1), tx), ty);
}

ColorPicker::ColorPicker() {
  raycastTarget = true;
  size = {320, 160};
  SetSprite("white");
}

void ColorPicker::SetValue(const glm::vec4& c) {
  // An unchanged colour raises no event, so a listener may set the same value back without
  // looping.
  if (c == value_) return;
  value_ = c;
  // An inactive picker still stores the colour; only the event is withheld.
  if (IsActiveAndEnabled() && !onChange.Empty()) onChange.Invoke(value_);
}

void ColorPicker::SetThumb(glm::vec2 local) {
  const ui::Rect r = LocalRect();
  thumb_ = glm::clamp(local, r.min, r.max);
  // The lower bound avoids dividing by zero when the rectangle has no size.
  const glm::vec2 s = glm::max(r.Size(), glm::vec2(1e-3f));
  SetValue(ColorSpectrum::Sample((thumb_.x - r.min.x) / s.x, (thumb_.y - r.min.y) / s.y));
}

// Brings value_ in line with the initial thumb position, which can already raise onChange.
void ColorPicker::Start() { SetThumb(thumb_); }

void ColorPicker::Draw(DrawContext& ctx) {
  const ui::Rect r = Frame().rect;
  ctx.Rect(r, glm::vec4(1, 1, 1, color.a), ColorSpectrum::Texture(), glm::vec4(0, 0, 1, 1));
  if (const SpriteDef* ring = Sprites::Find("ring")) {
    const float d = 30;
    const ui::Rect t{thumb_ - glm::vec2(d * 0.5f), thumb_ + glm::vec2(d * 0.5f)};
    if (const SpriteDef* disc = Sprites::Find("circle")) ctx.Rect(t, value_, disc->texture, disc->uv);
    // Drawn 2 units larger on each side, as a dark outline that keeps the thumb visible on pale
    // colours.
    ctx.Rect(ui::Rect{t.min - glm::vec2(2), t.max + glm::vec2(2)}, glm::vec4(0, 0, 0, 0.5f), ring->texture, ring->uv);
    ctx.Rect(t, theme::kText, ring->texture, ring->uv);
  }
}

}  // namespace engine::ui
