/*
 * Finds font files, loads them with stb_truetype and rasterises glyphs on demand into shared atlas
 * pages. Fonts::Init fills one chain per style from a table; a code point then goes through
 * Resolve to GetGlyph, which returns a cached glyph or draws a new one into a page and marks that
 * page dirty. Fonts::Flush hands dirty pages on and is the one place that empties the atlas, so
 * glyph references hold until a Flush that clears. It all shares one State without a lock, so
 * calls must not overlap across threads.
 */
#include "platform/ui/Font.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <stb_truetype.h>  // the implementation is in libstb

#include "platform/runtime/Log.h"

namespace engine::ui {

class FontFace {
 public:
  std::string path;
  // info keeps pointers into this buffer, so it must not be changed, resized or freed while the
  // face is in use.
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  float ascentUnits = 0, descentUnits = 0, lineGapUnits = 0;
};

namespace {

constexpr int kPageSize = 1024;
constexpr int kMaxPages = 8;
constexpr int kPadding = 1;  // empty pixels around each glyph so filtering does not bleed

struct FaceSpec {
  const char* relativePath;  // under a fonts folder
  const char* package;       // the Debian package that installs it
};

constexpr FaceSpec kRobotoRegular{"truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf", "fonts-roboto-unhinted"};
constexpr FaceSpec kRobotoBold{"truetype/roboto/unhinted/RobotoTTF/Roboto-Bold.ttf", "fonts-roboto-unhinted"};
constexpr FaceSpec kRobotoCondensedBold{"truetype/roboto/unhinted/RobotoCondensed-Bold.ttf", "fonts-roboto-unhinted"};
constexpr FaceSpec kDejaVuSans{"truetype/dejavu/DejaVuSans.ttf", "fonts-dejavu-core"};
constexpr FaceSpec kDejaVuSansBold{"truetype/dejavu/DejaVuSans-Bold.ttf", "fonts-dejavu-core"};
constexpr FaceSpec kDroidFallback{"truetype/droid/DroidSansFallbackFull.ttf", "fonts-droid-fallback"};
// The Droid fallback has Chinese and Japanese but no Hangul syllables; Korean comes from Nanum.
constexpr FaceSpec kNanum{"truetype/nanum/NanumBarunGothic.ttf", "fonts-nanum"};
constexpr FaceSpec kNanumBold{"truetype/nanum/NanumBarunGothicBold.ttf", "fonts-nanum"};
constexpr FaceSpec kNanumSquareBold{"truetype/nanum/NanumSquareB.ttf", "fonts-nanum"};

// faces is in fallback order and embolden runs parallel to it by index; null entries are padding
// that Init skips. The rows of kChains must follow the order of FontStyle, because the style is
// used as the index.
struct ChainSpec {
  std::array<const FaceSpec*, 6> faces;
  std::array<bool, 6> embolden;
};

const std::array<ChainSpec, static_cast<size_t>(FontStyle::Count)> kChains = {{
    {{&kRobotoRegular, &kDejaVuSans, &kDroidFallback, &kNanum, nullptr, nullptr},
     {false, false, false, false, false, false}},
    {{&kRobotoBold, &kDejaVuSansBold, &kDroidFallback, &kNanumBold, nullptr, nullptr},
     {false, false, true, false, false, false}},
    {{&kRobotoCondensedBold, &kRobotoBold, &kDejaVuSansBold, &kDroidFallback, &kNanumSquareBold, &kNanumBold},
     {false, false, false, true, false, false}},
}};

// A horizontal strip of a page, filled from left to right, with x as the next free column. Space
// comes back only when the whole atlas is cleared.
struct Shelf {
  int y = 0, height = 0, x = 0;
};

struct Page {
  TextureId texture = 0;
  std::vector<Shelf> shelves;
  // First free row below the lowest shelf.
  int nextY = 0;
  bool dirty = false;
};

struct State {
  bool initTried = false;
  bool ready = false;
  // Held by pointer so that a face keeps its address when the vector grows; the chains store raw
  // pointers to these.
  std::vector<std::unique_ptr<FontFace>> faces;
  std::array<FontChain, static_cast<size_t>(FontStyle::Count)> chains;
  std::vector<std::string> missing;
  std::vector<Page> pages;
  // An unordered_map does not move its values when it grows, which lets GetGlyph return references
  // while more glyphs are added.
  std::unordered_map<uint64_t, Glyph> glyphs;
  uint32_t generation = 1;
  bool clearPending = false;
  std::vector<unsigned char> scratch, grown;
  Glyph blank;
};

State& S() {
  static State s;
  return s;
}

std::vector<std::string> FontFolders() {
  std::vector<std::string> dirs;
  // Splits a colon-separated list and skips empty entries: "/a::/b" with the suffix "/fonts" gives
  // "/a/fonts" and "/b/fonts". For the last entry find returns npos, which min turns into the
  // list's length, so start then passes the end and the loop stops.
  auto addList = [&](const char* list, const char* suffix) {
    std::string all = list;
    size_t start = 0;
    while (start <= all.size()) {
      const size_t end = std::min(all.find(':', start), all.size());
      if (end > start) dirs.push_back(all.substr(start, end - start) + suffix);
      start = end + 1;
    }
  };
  if (const char* env = std::getenv("LANESPLIT_FONTS"); env && *env) addList(env, "");
  if (const char* home = std::getenv("XDG_DATA_HOME"); home && *home) {
    addList(home, "/fonts");
  } else if (const char* h = std::getenv("HOME"); h && *h) {
    dirs.push_back(std::string(h) + "/.local/share/fonts");
  }
  const char* data = std::getenv("XDG_DATA_DIRS");
  addList((data && *data) ? data : "/usr/local/share:/usr/share", "/fonts");
  return dirs;
}

// Tries the exact relative path in every folder before the much slower recursive search, so a file
// in its expected place wins over one of the same name elsewhere. The error_code overloads report
// file system errors without throwing. An empty result means not found.
std::string FindFontFile(const FaceSpec& spec) {
  namespace fs = std::filesystem;
  const auto folders = FontFolders();
  std::error_code ec;
  for (const auto& dir : folders) {
    fs::path p = fs::path(dir) / spec.relativePath;
    if (fs::is_regular_file(p, ec)) return p.string();
  }
  // Some installs lay fonts out differently: look for the file name anywhere in the folders.
  const std::string name = fs::path(spec.relativePath).filename().string();
  for (const auto& dir : folders) {
    if (!fs::is_directory(dir, ec)) continue;
    for (auto it = fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (ec) break;
      if (it->path().filename() == name) return it->path().string();
    }
  }
  return {};
}

// Returns the face's index in State::faces, or -1 after noting the file as missing. Faces are only
// ever appended, so an index stays valid as part of the glyph keys.
int LoadFace(const FaceSpec& spec) {
  State& s = S();
  const std::string path = FindFontFile(spec);
  if (path.empty()) {
    const std::string what = Format("{} (package {})", spec.relativePath, spec.package);
    if (std::find(s.missing.begin(), s.missing.end(), what) == s.missing.end()) s.missing.push_back(what);
    return -1;
  }
  // Chains share faces: Roboto Bold is in two of them but is read once, and its glyphs share one
  // set of atlas entries.
  for (size_t i = 0; i < s.faces.size(); ++i) {
    if (s.faces[i]->path == path) return static_cast<int>(i);
  }
  auto face = std::make_unique<FontFace>();
  face->path = path;
  std::ifstream in(path, std::ios::binary);
  face->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  const int offset = face->data.empty() ? -1 : stbtt_GetFontOffsetForIndex(face->data.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&face->info, face->data.data(), offset)) {
    Log::Error("Fonts: {} is not a font file stb_truetype can read", path);
    s.missing.push_back(Format("{} (unreadable)", path));
    return -1;
  }
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&face->info, &ascent, &descent, &gap);
  face->ascentUnits = static_cast<float>(ascent);
  // stb_truetype gives the descent as a negative number; FontMetrics wants it positive.
  face->descentUnits = static_cast<float>(-descent);
  face->lineGapUnits = static_cast<float>(gap);
  s.faces.push_back(std::move(face));
  return static_cast<int>(s.faces.size()) - 1;
}

// Grows coverage by `radius` pixels (a soft-edged disc), for outlines and faux bold.
void Dilate(const unsigned char* src, unsigned char* dst, int w, int h, float radius) {
  const int r = static_cast<int>(std::ceil(radius));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // The strongest weighted neighbour wins. Neighbours are read from src after earlier pixels
      // were written, so src and dst must be different buffers.
      float best = 0;
      for (int dy = -r; dy <= r; ++dy) {
        const int sy = y + dy;
        if (sy < 0 || sy >= h) continue;
        for (int dx = -r; dx <= r; ++dx) {
          const int sx = x + dx;
          if (sx < 0 || sx >= w) continue;
          const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
          // Full weight up to radius - 0.5, fading to none at radius + 0.5. With radius 1.5, a
          // direct neighbour (distance 1) counts fully, a diagonal one (1.41) at about 0.59 and
          // one two pixels away not at all.
          const float weight = std::clamp(radius + 0.5f - d, 0.f, 1.f);
          if (weight <= 0) continue;
          best = std::max(best, weight * src[sy * w + sx]);
        }
      }
      dst[y * w + x] = static_cast<unsigned char>(std::min(255.f, best + 0.5f));
    }
  }
}

// Colour is set to white once here; GetGlyph and Flush later write only alpha, which carries the
// coverage. The returned reference points into s.pages and is lost when another page is added.
Page& NewPage() {
  State& s = S();
  Image img(kPageSize, kPageSize);
  for (size_t i = 0; i < img.rgba.size(); i += 4) img.rgba[i] = img.rgba[i + 1] = img.rgba[i + 2] = 255;
  Page page;
  page.texture = Textures::Create(std::move(img), true, false);
  page.shelves.reserve(64);
  s.pages.push_back(std::move(page));
  return s.pages.back();
}

// Finds room for a w×h bitmap; returns the page index or -1.
int Allocate(int w, int h, int& outX, int& outY) {
  State& s = S();
  // The padding is reserved here and left out of outX and outY, which give the bitmap's own
  // top-left corner.
  const int pw = w + kPadding * 2, ph = h + kPadding * 2;
  if (pw > kPageSize || ph > kPageSize) return -1;
  for (size_t p = 0; p < s.pages.size(); ++p) {
    Page& page = s.pages[p];
    for (Shelf& shelf : page.shelves) {
      // The shelf must be tall enough but not wastefully so: a padded height of 30 accepts shelves
      // from 30 to 42 (30 + 10 + 2). Otherwise small glyphs would use up the tall shelves.
      if (shelf.height >= ph && shelf.height <= ph + ph / 3 + 2 && shelf.x + pw <= kPageSize) {
        outX = shelf.x + kPadding;
        outY = shelf.y + kPadding;
        shelf.x += pw;
        return static_cast<int>(p);
      }
    }
    if (page.nextY + ph <= kPageSize) {
      page.shelves.push_back(Shelf{page.nextY, ph, pw});
      outX = kPadding;
      outY = page.nextY + kPadding;
      page.nextY += ph;
      return static_cast<int>(p);
    }
  }
  if (s.pages.size() >= static_cast<size_t>(kMaxPages)) {
    // Full: keep going on a spare page this frame, start afresh next frame.
    s.clearPending = true;
    // Two spare pages are allowed beyond kMaxPages. Once all ten are full, new glyphs get no room
    // until Flush clears the atlas.
    if (s.pages.size() >= static_cast<size_t>(kMaxPages) + 2) return -1;
  }
  Page& page = NewPage();
  page.shelves.push_back(Shelf{0, ph, pw});
  page.nextY = ph;
  outX = kPadding;
  outY = kPadding;
  return static_cast<int>(s.pages.size()) - 1;
}

}  // namespace

// The first face in chain order that has the code point wins; glyph index 0 is the font's missing
// glyph, so it counts as not found. Misses are cached too. The cache survives an atlas clear,
// since it holds only face and glyph numbers.
FontChain::Resolved FontChain::Resolve(char32_t cp) const {
  auto it = resolved_.find(cp);
  if (it != resolved_.end()) return it->second;
  Resolved r;
  for (size_t i = 0; i < faces_.size(); ++i) {
    const int g = stbtt_FindGlyphIndex(&faces_[i].face->info, static_cast<int>(cp));
    if (g != 0) {
      r.face = static_cast<int>(i);
      r.glyph = g;
      break;
    }
  }
  resolved_.emplace(cp, r);
  return r;
}

// r must come from this same chain, because its face number indexes faces_.
const Glyph& FontChain::GetGlyph(Resolved r, int pixelSize, int outlinePx) const {
  State& s = S();
  if (faces_.empty()) return s.blank;
  if (r.face < 0) r = Resolved{0, 0};  // the main face's missing-glyph box
  pixelSize = std::clamp(pixelSize, 1, 512);
  outlinePx = std::clamp(outlinePx, 0, 15);
  const Member& m = faces_[static_cast<size_t>(r.face)];
  // Packs everything that changes the bitmap into one number: glyph in the low 32 bits, then pixel
  // size, embolden at bit 51, outline in bits 52 to 55 and the face from bit 56. The clamps above
  // keep size and outline inside their fields; without them two different glyphs could share a
  // key.
  const uint64_t key = (static_cast<uint64_t>(m.faceId) << 56) | (static_cast<uint64_t>(outlinePx) << 52) |
                       (static_cast<uint64_t>(m.embolden ? 1 : 0) << 51) |
                       (static_cast<uint64_t>(pixelSize) << 32) | static_cast<uint32_t>(r.glyph);
  auto found = s.glyphs.find(key);
  if (found != s.glyphs.end()) return found->second;

  const stbtt_fontinfo& info = m.face->info;
  const float scale = stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(pixelSize));
  Glyph g;
  int advance = 0, lsb = 0;
  stbtt_GetGlyphHMetrics(&info, r.glyph, &advance, &lsb);
  g.advance = static_cast<float>(advance) * scale;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBox(&info, r.glyph, scale, scale, &x0, &y0, &x1, &y1);
  const int w = x1 - x0, h = y1 - y0;
  if (w > 0 && h > 0 && !stbtt_IsGlyphEmpty(&info, r.glyph)) {
    // Faux bold grows with the size, one pixel per 30: at 45 pixels with an outline of 2, grow is
    // 3.5 and pad is 4.
    const float bold = m.embolden ? static_cast<float>(pixelSize) / 30.f : 0.f;
    const float grow = static_cast<float>(outlinePx) + bold;
    const int pad = static_cast<int>(std::ceil(grow));
    const int bw = w + pad * 2, bh = h + pad * 2;
    s.scratch.assign(static_cast<size_t>(bw) * static_cast<size_t>(bh), 0);
    // Drawn inset by pad on each side, with the enlarged width as stride, so that Dilate has room
    // to grow without being cut off.
    stbtt_MakeGlyphBitmap(&info, s.scratch.data() + pad * bw + pad, w, h, bw, scale, scale, r.glyph);
    const unsigned char* bitmap = s.scratch.data();
    if (grow > 0) {
      s.grown.resize(s.scratch.size());
      Dilate(s.scratch.data(), s.grown.data(), bw, bh, grow);
      bitmap = s.grown.data();
    }
    int ax = 0, ay = 0;
    const int page = Allocate(bw, bh, ax, ay);
    if (page >= 0) {
      Page& p = s.pages[static_cast<size_t>(page)];
      TextureInfo* tex = Textures::GetMutable(p.texture);
      if (tex) {
        for (int y = 0; y < bh; ++y) {
          for (int x = 0; x < bw; ++x) tex->image.Pixel(ax + x, ay + y)[3] = bitmap[y * bw + x];
        }
        p.dirty = true;
      }
      constexpr float inv = 1.f / static_cast<float>(kPageSize);
      g.texture = p.texture;
      g.uv = {static_cast<float>(ax) * inv, static_cast<float>(ay) * inv, static_cast<float>(ax + bw) * inv,
              static_cast<float>(ay + bh) * inv};
      // The box is relative to the pen with y down, so y0 is usually negative; taking off pad
      // keeps the grown glyph centred on the plain one.
      g.offset = {static_cast<float>(x0 - pad), static_cast<float>(y0 - pad)};
      g.size = {static_cast<float>(bw), static_cast<float>(bh)};
      g.visible = true;
    }
  }
  // Blanks and glyphs that found no room are stored as well, with visible false. Their advance
  // still moves the pen, and they are not rasterised again on each request.
  return s.glyphs.emplace(key, g).first->second;
}

float FontChain::Kerning(Resolved a, Resolved b, int pixelSize) const {
  // Kerning tables belong to one font, so a pair from two faces, or one whose first code point was
  // unresolved, gets none.
  if (a.face < 0 || a.face != b.face || faces_.empty()) return 0;
  const stbtt_fontinfo& info = faces_[static_cast<size_t>(a.face)].face->info;
  const int k = stbtt_GetGlyphKernAdvance(&info, a.glyph, b.glyph);
  if (k == 0) return 0;
  return static_cast<float>(k) * stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(pixelSize));
}

FontMetrics FontChain::Metrics(int pixelSize) const {
  FontMetrics m;
  // Without a face, made-up proportions keep layout working: 20 pixels gives an ascent of 18, a
  // descent of 5 and a line height of 23.
  if (faces_.empty()) {
    m.ascent = static_cast<float>(pixelSize) * 0.9f;
    m.descent = static_cast<float>(pixelSize) * 0.25f;
    m.lineHeight = m.ascent + m.descent;
    return m;
  }
  // Only the main face counts, so line height stays the same when fallback glyphs appear in the
  // text.
  const FontFace& f = *faces_.front().face;
  const float scale = stbtt_ScaleForMappingEmToPixels(&f.info, static_cast<float>(pixelSize));
  m.ascent = f.ascentUnits * scale;
  m.descent = f.descentUnits * scale;
  m.lineHeight = (f.ascentUnits + f.descentUnits + f.lineGapUnits) * scale;
  return m;
}

bool Fonts::Init() {
  State& s = S();
  if (s.initTried) return s.ready;
  // Set before loading, so a failed attempt is not repeated and its errors are not logged again on
  // later calls.
  s.initTried = true;
  bool allStyles = true;
  for (size_t c = 0; c < kChains.size(); ++c) {
    FontChain& chain = s.chains[c];
    for (size_t i = 0; i < kChains[c].faces.size(); ++i) {
      const FaceSpec* spec = kChains[c].faces[i];
      if (!spec) continue;
      const int id = LoadFace(*spec);
      if (id < 0) continue;
      chain.faces_.push_back(FontChain::Member{s.faces[static_cast<size_t>(id)].get(), id, kChains[c].embolden[i]});
    }
    if (chain.faces_.empty()) allStyles = false;
  }
  if (!s.missing.empty()) {
    Log::Error("Fonts: missing {}; install the packages with scripts/deps.sh", MissingReport());
  }
  // Missing fallback faces are logged but do not matter here; ready needs just one face in each
  // style.
  s.ready = allStyles;
  return s.ready;
}

bool Fonts::Ready() {
  Init();
  return S().ready;
}

const FontChain& Fonts::Get(FontStyle style) {
  Init();
  // An out-of-range style falls back to the last one, Display.
  const auto i = std::min(static_cast<size_t>(style), static_cast<size_t>(FontStyle::Count) - 1);
  return S().chains[i];
}

void Fonts::Flush(bool allowClear) {
  State& s = S();
  if (s.clearPending && allowClear) {
    // Start the atlas afresh; every layout notices the new generation and asks again.
    s.clearPending = false;
    s.glyphs.clear();
    // The first page is kept and reused, which saves creating a texture again. The others are
    // released, and their dirty marks go with them.
    while (s.pages.size() > 1) {
      Textures::Release(s.pages.back().texture);
      s.pages.pop_back();
    }
    if (!s.pages.empty()) {
      Page& p = s.pages.front();
      p.shelves.clear();
      p.nextY = 0;
      if (TextureInfo* tex = Textures::GetMutable(p.texture)) {
        // Starts at index 3 and steps by 4 to wipe alpha alone; the white colour stays as NewPage
        // set it.
        for (size_t i = 3; i < tex->image.rgba.size(); i += 4) tex->image.rgba[i] = 0;
      }
      p.dirty = true;
    }
    // Layouts built earlier point at glyphs that were just erased; a changed generation tells them
    // to rebuild before drawing.
    ++s.generation;
    Log::Info("Fonts: glyph atlas was full and has been cleared");
  }
  for (Page& p : s.pages) {
    // However many glyphs were added to a page, it is touched once per Flush.
    if (p.dirty) {
      Textures::Touch(p.texture);
      p.dirty = false;
    }
  }
}

uint32_t Fonts::Generation() { return S().generation; }
size_t Fonts::AtlasPageCount() { return S().pages.size(); }
size_t Fonts::GlyphCount() { return S().glyphs.size(); }

std::string Fonts::MissingReport() {
  std::string out;
  for (const auto& m : S().missing) {
    if (!out.empty()) out += ", ";
    out += m;
  }
  return out;
}

}  // namespace engine::ui
