/*
 * Keeps one table of textures for the whole program and moves pixels between PNG files and memory.
 * Create hands out an id that the other texture calls look up; Update raises the version itself,
 * while an edit through GetMutable needs Touch afterwards. An id that is not in the table gives
 * null from Get and is ignored by Update, Touch and Release.
 */
#include "platform/render/Image.h"

#include <cstring>
#include <memory>
#include <unordered_map>

#include <stb_image.h>
#include <stb_image_write.h>

#include "platform/runtime/Log.h"

namespace engine {
namespace {
struct Registry {
  std::unordered_map<TextureId, std::unique_ptr<TextureInfo>> textures;
  TextureId next = 1;
};
Registry& Reg() {
  static Registry r;
  return r;
}
}  // namespace

TextureId Textures::Create(Image image, bool filter, bool repeat) {
  auto info = std::make_unique<TextureInfo>();
  info->image = std::move(image);
  info->filter = filter;
  info->repeat = repeat;
  info->version = 1;
  const TextureId id = Reg().next++;
  Reg().textures[id] = std::move(info);
  return id;
}

void Textures::Update(TextureId id, Image image) {
  if (auto* t = GetMutable(id)) {
    t->image = std::move(image);
    ++t->version;
  }
}

const TextureInfo* Textures::Get(TextureId id) { return GetMutable(id); }

TextureInfo* Textures::GetMutable(TextureId id) {
  auto it = Reg().textures.find(id);
  return it == Reg().textures.end() ? nullptr : it->second.get();
}

void Textures::Touch(TextureId id) {
  if (auto* t = GetMutable(id)) ++t->version;
}

// Pointers got from Get or GetMutable for this id dangle from here on.
void Textures::Release(TextureId id) { Reg().textures.erase(id); }
size_t Textures::Count() { return Reg().textures.size(); }

Image LoadPng(const std::string& path) {
  int w = 0, h = 0, channels = 0;
  // The 4 asks for RGBA whatever the file holds, so the buffer is w × h × 4 bytes, exactly what
  // Image allocates.
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (!data) {
    const char* why = stbi_failure_reason();
    Log::Warn("image '{}' could not be loaded ({}); using an empty image", path, why ? why : "unknown reason");
    return {};
  }
  Image img(w, h);
  std::memcpy(img.rgba.data(), data, img.rgba.size());
  stbi_image_free(data);
  return img;
}

bool SavePng(const std::string& path, const Image& image) {
  // Empty is tested first, so the casts never see a negative size.
  if (image.Empty() || image.rgba.size() < static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
    Log::Warn("PNG '{}' not written: the image is empty", path);
    return false;
  }
  // This flag is global to stb, so it is set before each write to keep rows top to bottom.
  stbi_flip_vertically_on_write(0);
  if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
    Log::Warn("PNG '{}' could not be written", path);
    return false;
  }
  return true;
}

}  // namespace engine
