// CPU-side pictures and the texture registry shared by the 2D and 3D passes. Everything
// visual is made in code (procedural sprites, font atlases) or loaded from PNG; the
// renderer uploads a texture when its version changes, so CPU edits show next frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width × height × 4, rows top to bottom

  Image() = default;
  Image(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0) {}
  bool Empty() const { return width <= 0 || height <= 0; }
  uint8_t* Pixel(int x, int y) { return &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4]; }
  const uint8_t* Pixel(int x, int y) const {
    return &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
  }
};

using TextureId = uint32_t;  // 0 is "no texture" (plain white)

struct TextureInfo {
  Image image;
  uint32_t version = 0;  // bumped by Update; the GL back-end re-uploads when it changes
  bool filter = true;    // linear filtering (false: nearest, for pixel-exact atlases)
  bool repeat = false;
};

class Textures {
 public:
  static TextureId Create(Image image, bool filter = true, bool repeat = false);
  static void Update(TextureId id, Image image);
  static const TextureInfo* Get(TextureId id);
  static TextureInfo* GetMutable(TextureId id);  // edit in place, then call Touch
  static void Touch(TextureId id);
  static void Release(TextureId id);
  static size_t Count();
};

// PNG files through stb_image. A missing or corrupt file logs one line and gives an empty image.
Image LoadPng(const std::string& path);
// Writes 8-bit RGBA; returns false (with a log line) when the file cannot be written.
bool SavePng(const std::string& path, const Image& image);

}  // namespace engine
