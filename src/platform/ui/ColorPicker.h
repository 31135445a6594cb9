// Colour picking for the paint shop: a colour spectrum made in code and kept readable on the CPU
// (hue across, white at the top through the pure hue to black at the bottom), and a picker widget
// whose thumb follows a press or a drag and reads the spectrum under it.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/render/Image.h"
#include "platform/ui/Sprite.h"

namespace engine::ui {

class ColorSpectrum {
 public:
  static const Image& Get();
  static TextureId Texture();
  // Bilinear sample at (u, v) in 0…1, v = 0 the bottom row (as UI space has y up).
  static glm::vec4 Sample(float u, float v);
  static glm::vec4 SampleBilinear(const Image& image, float u, float v);
};

class ColorPicker : public Sprite {
 public:
  ColorPicker();

  Event<glm::vec4> onChange;

  const glm::vec4& Value() const { return value_; }
  // Stores a different colour and, when the picker is active and has handlers, fires onChange.
  void SetValue(const glm::vec4& c);
  // The thumb, in own space (the centre is 0,0 for the default pivot).
  glm::vec2 Thumb() const { return thumb_; }
  void SetThumb(glm::vec2 local);  // clamps to the rectangle and picks the colour there

  bool WantsPress() const override { return true; }
  bool WantsDrag() const override { return true; }
  void OnPointerDown(const PointerEvent& e) override { SetThumb(e.local); }
  void OnDrag(const PointerEvent& e) override { SetThumb(e.local); }
  void Start() override;
  void Draw(DrawContext& ctx) override;

 private:
  glm::vec2 thumb_{0};
  glm::vec4 value_{1};
};

}  // namespace engine::ui
