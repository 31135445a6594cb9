/*
 * Paints small radial sprites on the CPU and uploads each as a texture on first request. A falloff
 * function maps distance from the centre to alpha, RadialImage samples it for each pixel, and a
 * function-local static keeps the resulting id.
 */
#include "platform/render/Sprites.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
// Adding 0.5 rounds to nearest: 0.5 gives 128, and 1 gives 255.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }

float SoftDot(float r) {
  const float t = std::clamp(1.f - r, 0.f, 1.f);
  return t * t * (3.f - 2.f * t);
}
// The sum reaches 1.55 at the centre, hence the cap at 1.
float Glow(float r) {
  const float core = std::exp(-r * r * 30.f);
  const float halo = std::pow(std::max(0.f, 1.f - r), 2.5f) * 0.55f;
  return std::min(1.f, core + halo);
}
// Peaks at r = 0.78; 0.12 sets the band's width.
float Ring(float r) {
  const float d = (r - 0.78f) / 0.12f;
  return std::exp(-d * d) * 0.8f + std::pow(std::max(0.f, 1.f - r), 3.f) * 0.15f;
}
float Shadow(float r) {
  const float t = std::clamp(1.f - r, 0.f, 1.f);
  return t * t * (3.f - 2.f * t);
}
}  // namespace

Image RadialImage(int size, float (*falloff)(float r)) {
  Image img(size, size);
  const float half = static_cast<float>(size) * 0.5f;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Samples pixel centres: at size 32, x = 0 gives -0.97 and x = 31 gives 0.97. Corners reach
      // r of about 1.37, so a falloff must accept values above 1.
      const float dx = (static_cast<float>(x) + 0.5f - half) / half;
      const float dy = (static_cast<float>(y) + 0.5f - half) / half;
      uint8_t* p = img.Pixel(x, y);
      p[0] = p[1] = p[2] = 255;
      p[3] = ToByte(falloff(std::sqrt(dx * dx + dy * dy)));
    }
  }
  return img;
}

TextureId SoftDotTexture() {
  static const TextureId id = Textures::Create(RadialImage(32, SoftDot));
  return id;
}

TextureId GlowTexture() {
  static const TextureId id = Textures::Create(RadialImage(64, Glow));
  return id;
}

TextureId RingTexture() {
  static const TextureId id = Textures::Create(RadialImage(64, Ring));
  return id;
}

TextureId ShadowTexture() {
  static const TextureId id = [] {
    Image img = RadialImage(32, Shadow);
    // Blackens the colour channels and leaves the alpha falloff intact.
    for (size_t i = 0; i < img.rgba.size(); i += 4) img.rgba[i] = img.rgba[i + 1] = img.rgba[i + 2] = 0;
    return Textures::Create(std::move(img));
  }();
  return id;
}

}  // namespace engine
