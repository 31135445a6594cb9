// The OpenGL 3.3 core / ES 3.0 back-end: static buffers per mesh, one streamed buffer each
// for instances, particles and 2D quads per frame, and the shader family of Shaders.cpp.
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <unordered_map>

#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include "platform/render/Camera.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shaders.h"
#include "platform/render/Window.h"
#include "platform/runtime/Log.h"

namespace engine {
namespace {

// One corner of a 2D quad as the GPU reads it: 32 bytes, with pos at 0, uv at 8 and color at 16.
// SetUiPointers reads the position from offset 0, so pos has to stay the first member.
struct Vertex2D {
  glm::vec2 pos;
  glm::vec2 uv;
  glm::vec4 color;
};

// Uniform locations of one program (−1 where a variant lacks one).
struct Program {
  GLuint id = 0;
  GLint viewProj = -1, invViewProj = -1, scroll = -1;
  GLint ambient = -1, sunDir = -1, sunColor = -1, fogColor = -1, fogParams = -1, fog = -1, time = -1, quality = -1;
  GLint color = -1, emission = -1, fresnelColor = -1, tint = -1, fresnelPower = -1, specular = -1, blend = -1;
  GLint lightCount = -1, lightPos = -1, lightDir = -1, lightColor = -1;
  GLint skyTop = -1, skyHorizon = -1, skyBottom = -1, sunDisc = -1, sunSize = -1, clouds = -1, cloudColor = -1,
        stars = -1, horizonFog = -1;
  // DrawProbes and DrawQuadBatches set these two on ui_ directly, outside the per-pass uniforms.
  GLint screen = -1, depth = -1;
  // Starts at 0 while DrawPass numbers its passes from 1, so a fresh program gets its uniforms on
  // first use.
  uint32_t passSerial = 0;  // the pass whose uniforms it holds
};

// Returns the shader name, which the caller must delete, or 0 after logging the compiler's message
// and deleting the failed shader.
GLuint Compile(GLenum type, const std::string& source, const char* what) {
  GLuint s = glCreateShader(type);
  const char* src = source.c_str();
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof(log) - 1, nullptr, log);
    Log::Error("renderer: {} shader failed to compile: {}", what, log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// Builds one program from two sources under a common prefix and looks up its uniform locations
// once, so drawing needs no lookups by name. On failure it returns false with p.id at 0, and
// Release then skips the program.
bool Link(Program& p, const std::string& header, const char* defines, const char* vs, const char* fs,
          const char* what) {
  // GLSL accepts a #version line only ahead of other code, so the header has to come before the
  // defines.
  const std::string prefix = header + defines;
  GLuint v = Compile(GL_VERTEX_SHADER, prefix + vs, what);
  GLuint f = Compile(GL_FRAGMENT_SHADER, prefix + fs, what);
  // One stage may have compiled although the other failed, so each is checked before it is
  // deleted.
  if (!v || !f) {
    if (v) glDeleteShader(v);
    if (f) glDeleteShader(f);
    return false;
  }
  p.id = glCreateProgram();
  glAttachShader(p.id, v);
  glAttachShader(p.id, f);
  glLinkProgram(p.id);
  // An attached shader is only marked for deletion here; GL frees it once the program that holds
  // it is gone.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p.id, sizeof(log) - 1, nullptr, log);
    Log::Error("renderer: {} program failed to link: {}", what, log);
    glDeleteProgram(p.id);
    p.id = 0;
    return false;
  }
  // GL answers −1 for a name the program lacks or the linker dropped as unused, which the setters
  // below treat as nothing to do.
  auto loc = [&](const char* name) { return glGetUniformLocation(p.id, name); };
  p.viewProj = loc("uViewProj");
  p.invViewProj = loc("uInvViewProj");
  p.scroll = loc("uScroll");
  p.ambient = loc("uAmbient");
  p.sunDir = loc("uSunDir");
  p.sunColor = loc("uSunColor");
  p.fogColor = loc("uFogColor");
  p.fogParams = loc("uFogParams");
  p.fog = loc("uFog");
  p.time = loc("uTime");
  p.quality = loc("uQuality");
  p.color = loc("uColor");
  p.emission = loc("uEmission");
  p.fresnelColor = loc("uFresnelColor");
  p.tint = loc("uTint");
  p.fresnelPower = loc("uFresnelPower");
  p.specular = loc("uSpecular");
  p.blend = loc("uBlend");
  p.lightCount = loc("uLightCount");
  p.lightPos = loc("uLightPos");
  p.lightDir = loc("uLightDir");
  p.lightColor = loc("uLightColor");
  p.skyTop = loc("uSkyTop");
  p.skyHorizon = loc("uSkyHorizon");
  p.skyBottom = loc("uSkyBottom");
  p.sunDisc = loc("uSunDisc");
  p.sunSize = loc("uSunSize");
  p.clouds = loc("uClouds");
  p.cloudColor = loc("uCloudColor");
  p.stars = loc("uStars");
  p.horizonFog = loc("uHorizonFog");
  p.screen = loc("uScreen");
  p.depth = loc("uDepth");
  // Sampler uniforms hold texture unit numbers and keep them as long as the program lives, so
  // setting them once is enough. DrawPass must bind the main texture to unit 0 and the decal to
  // unit 1 to match. glUniform1i acts on the program in use, hence the glUseProgram around it.
  glUseProgram(p.id);
  if (GLint t = loc("uMainTex"); t >= 0) glUniform1i(t, 0);
  if (GLint t = loc("uDecalTex"); t >= 0) glUniform1i(t, 1);
  if (GLint t = loc("uTex"); t >= 0) glUniform1i(t, 0);
  glUseProgram(0);
  return true;
}

// This and the setters below write to the program in use, so glUseProgram must have run first. GL
// ignores location −1 by itself; the test only saves the call.
void V4(GLint loc, const glm::vec4& v) {
  if (loc >= 0) glUniform4fv(loc, 1, glm::value_ptr(v));
}
void V3(GLint loc, const glm::vec3& v) {
  if (loc >= 0) glUniform3fv(loc, 1, glm::value_ptr(v));
}
void F1(GLint loc, float v) {
  if (loc >= 0) glUniform1f(loc, v);
}
void I1(GLint loc, int v) {
  if (loc >= 0) glUniform1i(loc, v);
}
// glm stores matrices column by column, as GL expects, so no transpose is asked for.
void M4(GLint loc, const glm::mat4& m) {
  if (loc >= 0) glUniformMatrix4fv(loc, 1, GL_FALSE, glm::value_ptr(m));
}

// Owns the GL objects of one context and draws whole frames with them. Init must succeed before
// Execute is called. Attribute slots are shared by convention: 0 to 3 hold a scene vertex, 4 to 7
// the model matrix, 8 the tint, while the 2D vertex array uses 0 to 2 for its own layout.
class GlBackend final : public RenderBackend {
 public:
  // Each back-end takes a new number from 1 up. Meshes store it beside their GL names, so names
  // made by an earlier back-end are not mistaken for this one's.
  explicit GlBackend(Window& window) : window_(window), context_(++contextCounter) {}
  ~GlBackend() override { Release(); }

  // Compiles the five programs, then creates the shared buffers, vertex arrays and fallback
  // textures. A program that fails to build ends it early with false; Release copes with that,
  // since names not yet created are still 0.
  bool Init() {
    const std::string header = window_.ShaderHeader();
    using namespace shaders;
    if (!Link(lit_, header, "#define LIT\n", kSceneVertex, kSceneFragment, "lit") ||
        !Link(unlit_, header, "#define UNLIT\n", kSceneVertex, kSceneFragment, "unlit") ||
        !Link(sky_, header, "#define SKY\n", kSceneVertex, kSceneFragment, "sky") ||
        !Link(skyFull_, header, "#define SKY\n", kSkyFullscreenVertex, kSceneFragment, "fullscreen sky") ||
        !Link(ui_, header, "", kUiVertex, kUiFragment, "2D")) {
      return false;
    }
    glGenBuffers(1, &instanceVbo_);
    glGenBuffers(1, &particleVbo_);
    glGenBuffers(1, &uiVbo_);
    glGenBuffers(1, &quadIbo_);
    glGenVertexArrays(1, &particleVao_);
    glGenVertexArrays(1, &uiVao_);
    glGenVertexArrays(1, &emptyVao_);
    // Needs uiVao_ and quadIbo_ to exist already, because it binds both to fill the index buffer.
    EnsureQuadIndices(4096);

    // A vertex array remembers the index buffer bound while it is current, so both get quadIbo_
    // once. When the buffer grows later it keeps its name, and both go on using it. The attribute
    // pointers are set at draw time, as they depend on where a draw starts in the stream.
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo_);
    for (GLuint a = 0; a < 4; ++a) glEnableVertexAttribArray(a);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo_);
    for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
    glBindVertexArray(0);

    // Single-texel fallbacks for materials and quads without a usable texture: white for the main
    // texture and 2D quads, fully transparent for the decal.
    const uint8_t white[4] = {255, 255, 255, 255}, clear[4] = {0, 0, 0, 0};
    white_ = MakeTexture(white, 1, 1, false, false);
    transparent_ = MakeTexture(clear, 1, 1, false, false);
    uiVertices_.reserve(4096 * 4);
    pendingProbes_.reserve(16);
    freeQueries_.reserve(16);
    textures_.reserve(256);
    // A GL error at this point is logged but does not fail the setup.
    const GLenum err = glGetError();
    if (err != GL_NO_ERROR) Log::Warn("renderer: GL error {} while setting up", static_cast<unsigned>(err));
    return true;
  }

  bool IsGpu() const override { return true; }

  // Draws one frame: first clean-up and old query results, then the uploads, then the passes in
  // order, and the UI last so that it lies on top. stats_ is valid only during this call, and
  // Stream, Texture and UploadMesh write through it without a check.
  void Execute(const FrameData& frame, RenderStats& stats) override {
    stats_ = &stats;
    FreeGarbage();
    // Runs before the passes so that queries finished by now can be used again by this frame's
    // DrawProbes.
    ResolveProbes();
    // Streams for the frame: one upload each.
    Stream(instanceVbo_, frame.instances.data(), frame.instances.size() * sizeof(InstanceData), instanceCapacity_);
    Stream(particleVbo_, frame.particleVertices.data(), frame.particleVertices.size() * sizeof(Vertex),
           particleCapacity_);
    // Indices start from 0 in each quad draw, since the attribute pointers are moved instead. The
    // index buffer therefore has to cover the largest single draw, not the whole stream.
    EnsureQuadIndices(MaxQuadsPerDraw(frame));
    // Also sets uiQuadBase_ and probeQuadBase_, which the passes and DrawUi need to find their
    // quads in the stream.
    FillUiVertices(frame);
    Stream(uiVbo_, uiVertices_.data(), uiVertices_.size() * sizeof(Vertex2D), uiCapacity_);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Scissoring limits glClear as well, so it has to be off for the clear below to reach the
    // whole screen.
    glDisable(GL_SCISSOR_TEST);
    if (frame.passes.empty()) {
      // No camera draws: a black screen rather than last frame's leftovers.
      glViewport(0, 0, frame.screen.x, frame.screen.y);
      glClearColor(0.f, 0.f, 0.f, 1.f);
      // glClear obeys the depth mask; with writes switched off the depth buffer would keep its old
      // contents.
      glDepthMask(GL_TRUE);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (size_t i = 0; i < frame.passes.size(); ++i) DrawPass(frame, frame.passes[i]);
    DrawUi(frame);
    glBindVertexArray(0);
    glUseProgram(0);
    stats_ = nullptr;
  }

  void Finish() override { glFinish(); }

  // Copies the default framebuffer into an image, top row first. Returns false for an empty window
  // or when GL reports an error; in the second case out has already been replaced by an image of
  // the window's size.
  bool ReadPixels(Image& out) override {
    const glm::ivec2 size = window_.DrawableSize();
    if (size.x <= 0 || size.y <= 0) return false;
    out = Image(size.x, size.y);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
    if (glGetError() != GL_NO_ERROR) return false;
    // GL rows run bottom-up; images run top-down. The window has no meaningful alpha.
    const size_t row = static_cast<size_t>(size.x) * 4;
    std::vector<uint8_t> tmp(row);
    // Swaps rows from the outside inwards. With a height of 5, row 0 trades with 4 and 1 with 3,
    // while the middle row 2 stays put.
    for (int y = 0; y < size.y / 2; ++y) {
      uint8_t* a = out.rgba.data() + static_cast<size_t>(y) * row;
      uint8_t* b = out.rgba.data() + static_cast<size_t>(size.y - 1 - y) * row;
      std::memcpy(tmp.data(), a, row);
      std::memcpy(a, b, row);
      std::memcpy(b, tmp.data(), row);
    }
    for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
    return true;
  }

 private:
  static constexpr float kProbeHalf = 2.f;  // pixels: a 4 × 4 patch
  // An occlusion query still waiting for its answer. The entry holds the query name until
  // ResolveProbes moves it to freeQueries_.
  struct PendingProbe {
    GLuint query = 0;
    Ref<LensFlare> flare;
    int age = 0;  // frames waited for the result
  };
  // The GL copy of a registry texture, with the version of the image it was last filled from.
  struct GlTexture {
    GLuint id = 0;
    uint32_t version = 0;
  };

  // Deletes the GL objects, which is possible only while the window still has its context. Zero
  // names are skipped, so this also works after an Init that stopped halfway.
  void Release() {
    if (!window_.HasContext()) return;
    for (Program* p : {&lit_, &unlit_, &sky_, &skyFull_, &ui_}) {
      if (p->id) glDeleteProgram(p->id);
    }
    for (GLuint b : {instanceVbo_, particleVbo_, uiVbo_, quadIbo_}) {
      if (b) glDeleteBuffers(1, &b);
    }
    for (GLuint v : {particleVao_, uiVao_, emptyVao_}) {
      if (v) glDeleteVertexArrays(1, &v);
    }
    for (auto& [id, t] : textures_) glDeleteTextures(1, &t.id);
    for (const PendingProbe& p : pendingProbes_) glDeleteQueries(1, &p.query);
    if (!freeQueries_.empty()) glDeleteQueries(static_cast<GLsizei>(freeQueries_.size()), freeQueries_.data());
    if (white_) glDeleteTextures(1, &white_);
    if (transparent_) glDeleteTextures(1, &transparent_);
    FreeGarbage();
  }

  // Deletes the buffers and vertex arrays of meshes waiting in the shared list. Runs at the start
  // of a frame and on release, when GL calls can be made.
  void FreeGarbage() {
    auto& pending = GpuGarbage::Pending();
    for (const Mesh::Gpu& g : pending) {
      if (g.context != context_) continue;  // died with its own context
      if (g.vao) glDeleteVertexArrays(1, &g.vao);
      if (g.vbo) glDeleteBuffers(1, &g.vbo);
      if (g.ibo) glDeleteBuffers(1, &g.ibo);
    }
    pending.clear();
  }

  // Replaces a buffer's contents for this frame. Capacity at least doubles when it is too small:
  // from 1000 bytes, a need of 1200 gives 2000 and a need of 5000 gives 5000. With no data the
  // buffer is left alone.
  void Stream(GLuint buffer, const void* data, size_t bytes, size_t& capacity) {
    if (bytes == 0) return;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    if (bytes > capacity) capacity = std::max(bytes, capacity * 2);
    // Fresh storage each frame (orphaning): the driver need not wait for last frame's draws.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
    ++stats_->bufferUploads;
  }

  // Finds the largest quad count of a single draw among particles, UI and flares. Probes need no
  // check, as each draws one quad and Init already made room for more.
  static size_t MaxQuadsPerDraw(const FrameData& frame) {
    size_t most = 0;
    for (const DrawItem& item : frame.items) {
      if (item.kind == DrawKind::Particles) most = std::max<size_t>(most, item.vertexCount / 4);
    }
    for (const Batch2D& b : frame.uiBatches) most = std::max<size_t>(most, b.count);
    for (const Batch2D& b : frame.flareBatches) most = std::max<size_t>(most, b.count);
    return most;
  }

  // Grows the shared index buffer to at least the given number of quads and never shrinks it. The
  // pattern is the same for any quad stream, so it is rebuilt only on growth.
  void EnsureQuadIndices(size_t quads) {
    if (quads <= quadCapacity_) return;
    size_t cap = std::max<size_t>(quadCapacity_ * 2, quads);
    std::vector<uint32_t> idx(cap * 6);
    for (size_t q = 0; q < cap; ++q) {
      const auto v = static_cast<uint32_t>(q * 4);
      // Two triangles sharing the diagonal from corner 0 to corner 2. Quad 2 starts at vertex 8
      // and gives 8, 9, 10 and 8, 10, 11, stored at indices 12 to 17.
      const uint32_t tri[6] = {v, v + 1, v + 2, v, v + 2, v + 3};
      std::copy(tri, tri + 6, idx.begin() + static_cast<std::ptrdiff_t>(q * 6));
    }
    // The element buffer binding belongs to a VAO: bind through one that uses it.
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);
    quadCapacity_ = cap;
    // Init calls this before there are any statistics to count in.
    if (stats_) ++stats_->bufferUploads;
  }

  GLuint MakeTexture(const uint8_t* rgba, int w, int h, bool filter, bool repeat) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    SetTextureParams(filter, repeat);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return id;
  }

  // Sets sampling for the texture bound at the moment. Only level 0 is ever uploaded, so the
  // minifying filter must be one without mipmaps; GL's default would leave the texture incomplete.
  static void SetTextureParams(bool filter, bool repeat) {
    const GLint f = filter ? GL_LINEAR : GL_NEAREST;
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  }

  // The GL name for a registry texture, uploading it when its version moved on.
  GLuint Texture(TextureId id, GLuint fallback) {
    // Id 0 means no texture. Uploading binds the texture to the active unit, so callers choose the
    // unit first and bind the returned name themselves.
    if (id == 0) return fallback;
    const TextureInfo* info = Textures::Get(id);
    auto it = textures_.find(id);
    // glTexImage2D reads width × height × 4 bytes, so an image with fewer is refused rather than
    // read past its end.
    const bool usable = info && !info->image.Empty() &&
                        info->image.rgba.size() >=
                            static_cast<size_t>(info->image.width) * static_cast<size_t>(info->image.height) * 4;
    if (!usable) {
      if (it != textures_.end() && !info) {  // released: free its GL copy too
        glDeleteTextures(1, &it->second.id);
        textures_.erase(it);
      }
      return fallback;
    }
    if (it == textures_.end()) it = textures_.emplace(id, GlTexture{}).first;
    GlTexture& t = it->second;
    // The test on t.id matters for a new entry: its version starts at 0 and could equal the
    // registry's before anything was uploaded.
    if (t.id && t.version == info->version) return t.id;
    if (!t.id) glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    SetTextureParams(info->filter, info->repeat);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, info->image.width, info->image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 info->image.rgba.data());
    t.version = info->version;
    ++stats_->textureUploads;
    return t.id;
  }

  // Makes the mesh's GL copy match its current version, creating the objects on first use. Does
  // nothing when the version is unchanged, so a static mesh is uploaded once.
  void UploadMesh(Mesh& mesh) {
    if (mesh.gpu.context != context_) mesh.gpu = {};  // made for another context: start over
    if (mesh.gpu.vao && mesh.gpu.uploadedVersion == mesh.Version()) return;
    if (!mesh.gpu.vao) {
      mesh.gpu.context = context_;
      glGenVertexArrays(1, &mesh.gpu.vao);
      glGenBuffers(1, &mesh.gpu.vbo);
      glGenBuffers(1, &mesh.gpu.ibo);
      glBindVertexArray(mesh.gpu.vao);
      glBindBuffer(GL_ARRAY_BUFFER, mesh.gpu.vbo);
      // An attribute pointer captures the vertex buffer bound at the time of the call, so the
      // mesh's own buffer must be bound here. The pointers then stay in the vertex array.
      SetVertexPointers(0);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.gpu.ibo);
      // Model matrix and tint advance once per instance instead of once per vertex. Their pointers
      // are left to SetInstancePointers, as they differ for each draw.
      for (GLuint a = 4; a <= 8; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
      }
    } else {
      glBindVertexArray(mesh.gpu.vao);
      glBindBuffer(GL_ARRAY_BUFFER, mesh.gpu.vbo);
    }
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(Vertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    // Goes to the mesh's own index buffer, because binding its vertex array above brought that
    // buffer back with it.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    mesh.gpu.uploadedVersion = mesh.Version();
    stats_->bufferUploads += 2;
  }

  // Points slots 0 to 3 at the buffer now bound, starting at firstVertex. Moving the start here
  // lets particle draws reuse indices that begin at 0.
  static void SetVertexPointers(size_t firstVertex) {
    const size_t base = firstVertex * sizeof(Vertex);
    auto at = [&](size_t offset) { return reinterpret_cast<const void*>(base + offset); };
    for (GLuint a = 0; a < 4; ++a) glEnableVertexAttribArray(a);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(offsetof(Vertex, position)));
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(offsetof(Vertex, normal)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(offsetof(Vertex, color)));
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(offsetof(Vertex, uv)));
  }

  // Points slots 4 to 8 of the current vertex array at the draw's first instance. GL 3.3 and ES
  // 3.0 have no draw call that takes a base instance, so the offset goes into the pointers.
  void SetInstancePointers(uint32_t firstInstance) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const size_t base = static_cast<size_t>(firstInstance) * sizeof(InstanceData);
    // A mat4 attribute takes four slots, one per column. An instance is 80 bytes, so for
    // firstInstance 3 the columns start at 240, 256, 272 and 288, and the tint at 304.
    for (GLuint k = 0; k < 4; ++k) {
      glVertexAttribPointer(4 + k, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                            reinterpret_cast<const void*>(base + k * sizeof(glm::vec4)));
    }
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                          reinterpret_cast<const void*>(base + offsetof(InstanceData, tint)));
  }

  // Makes the program current and fills in camera, lighting and fog values once per pass. Uniforms
  // stay with their program, so switching back to it within the same pass costs no more than
  // glUseProgram.
  void UsePassUniforms(Program& p, const FrameData& frame, const CameraPass& pass, uint32_t serial) {
    glUseProgram(p.id);
    if (p.passSerial == serial) return;
    p.passSerial = serial;
    M4(p.viewProj, pass.viewProj);
    M4(p.invViewProj, glm::inverse(pass.viewProj));
    V3(p.ambient, frame.ambient);
    V3(p.sunDir, frame.sunDirection);
    V3(p.sunColor, frame.sunColor);
    V4(p.fogColor, frame.fogColor);
    V4(p.fogParams, frame.fogParams);
    F1(p.time, frame.time);
    I1(p.quality, frame.quality);
  }

  void SetSkyUniforms(const Program& p, const FrameData& frame, const Material& m) {
    const MaterialParams& mp = m.Params();
    V4(p.skyTop, mp.skyTop);
    V4(p.skyHorizon, mp.skyHorizon);
    V4(p.skyBottom, mp.skyBottom);
    // The disc follows the sun light (without one there is none) unless the sky places it.
    const bool placed = mp.sunDirection.w > 0.f && glm::length(glm::vec3(mp.sunDirection)) > 0.f;
    if (placed) V3(p.sunDir, glm::normalize(glm::vec3(mp.sunDirection)));
    const float strength = (placed || glm::length(frame.sunColor) > 0.f) ? mp.sunColor.a : 0.f;
    V4(p.sunDisc, glm::vec4(glm::vec3(mp.sunColor), strength));
    F1(p.sunSize, mp.sunSize);
    F1(p.clouds, mp.clouds);
    V4(p.cloudColor, mp.cloudColor);
    F1(p.stars, mp.stars);
    F1(p.horizonFog, mp.horizonFog);
    // Fog needs both the scene and the material to ask for it.
    F1(p.fog, (frame.fog && m.fog) ? 1.f : 0.f);
  }

  // Sets blending and depth writes together. Blended draws leave the depth buffer alone so that
  // they do not hide what is drawn behind them later; particles ask for the same even with an
  // opaque material.
  void ApplyBlend(const Material& m, bool forceNoDepthWrite) {
    switch (m.blend) {
      case BlendMode::Opaque:
        glDisable(GL_BLEND);
        glDepthMask((m.depthWrite && !forceNoDepthWrite) ? GL_TRUE : GL_FALSE);
        break;
      case BlendMode::Transparent:
        glEnable(GL_BLEND);
        // Alpha has its own factors so that coverage adds up: alpha 0.5 over 1 gives 0.5 + 0.5 =
        // 1. With the colour factors it would be 0.25 + 0.5 = 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        break;
      case BlendMode::Additive:
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glDepthMask(GL_FALSE);
        break;
    }
  }

  // Draws one camera: clear, full-screen sky, the items in the order given, the flare probes, then
  // the flares. The probes must follow the items, because they test against the depth the scenery
  // has written.
  void DrawPass(const FrameData& frame, const CameraPass& pass) {
    const uint32_t serial = ++passSerial_;
    const glm::ivec4 vp = pass.viewport;
    glViewport(vp.x, vp.y, vp.z, vp.w);
    GLbitfield clear = 0;
    switch (pass.clear) {
      case CameraClear::Skybox:
      case CameraClear::SolidColor:
        clear = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
        break;
      case CameraClear::DepthOnly:
        clear = GL_DEPTH_BUFFER_BIT;
        break;
      case CameraClear::Nothing:
        break;
    }
    if (clear) {
      // glClear ignores the viewport, so the scissor box keeps one camera's clear from wiping
      // another's part of the screen.
      glEnable(GL_SCISSOR_TEST);
      glScissor(vp.x, vp.y, vp.z, vp.w);
      glClearColor(pass.background.r, pass.background.g, pass.background.b, 1.f);
      glDepthMask(GL_TRUE);
      // ES has only the float version of this call, while desktop GL 3.3 is sure to have only the
      // double one.
      if (epoxy_is_desktop_gl()) {
        glClearDepth(1.0);
      } else {
        glClearDepthf(1.f);
      }
      glClear(clear);
      glDisable(GL_SCISSOR_TEST);
    }
    if (pass.skybox) {
      UsePassUniforms(skyFull_, frame, pass, serial);
      SetSkyUniforms(skyFull_, frame, *pass.skybox);
      glDisable(GL_BLEND);
      glDisable(GL_CULL_FACE);
      // The sky leaves the depth buffer untouched, so scenery and probes still meet the cleared
      // depth where nothing else was drawn.
      glDepthMask(GL_FALSE);
      glDisable(GL_DEPTH_TEST);
      // The core profile refuses to draw without a vertex array bound, even when the vertices use
      // no attributes.
      glBindVertexArray(emptyVao_);
      glDrawArrays(GL_TRIANGLES, 0, 3);
      glEnable(GL_DEPTH_TEST);
    }

    for (uint32_t i = 0; i < pass.itemCount; ++i) {
      const DrawItem& item = frame.items[pass.firstItem + i];
      const Material& m = *item.material;
      Program& p = m.shader == ShaderKind::Lit ? lit_ : (m.shader == ShaderKind::Sky ? sky_ : unlit_);
      // Has to come before the material uniforms below, which go to the program in use.
      UsePassUniforms(p, frame, pass, serial);
      const MaterialParams& mp = m.Params();
      if (m.shader == ShaderKind::Sky) {
        SetSkyUniforms(p, frame, m);
      } else {
        V4(p.color, mp.color);
        V4(p.emission, mp.emission);
        V4(p.fresnelColor, mp.fresnelColor);
        V4(p.tint, mp.tint);
        F1(p.fresnelPower, mp.fresnelPower);
        F1(p.specular, mp.specular);
        V4(p.scroll, mp.scroll);
        I1(p.blend, static_cast<int>(m.blend));
        F1(p.fog, (frame.fog && m.fog) ? 1.f : 0.f);
        // The decal goes first so that unit 0 is the active one again afterwards.
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, Texture(mp.decalTex, transparent_));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, Texture(mp.mainTex, white_));
      }
      if (m.shader == ShaderKind::Lit) SetLights(p, frame, pass, item);
      ApplyBlend(m, item.kind == DrawKind::Particles);
      if (m.doubleSided || item.kind == DrawKind::Particles) {
        glDisable(GL_CULL_FACE);
      } else {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
      }
      // Our triangles are clockwise from the front (see MeshBuilder); a mirror turns them round.
      glFrontFace(item.mirrored ? GL_CCW : GL_CW);

      if (item.kind == DrawKind::Particles) {
        glBindVertexArray(particleVao_);
        // The vertex array already has the quad indices; only the vertex buffer and the starting
        // point have to be set.
        glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
        SetVertexPointers(item.vertexFirst);
        // With the arrays off, these slots read the constant values below: an identity matrix and
        // a white tint. Particle vertices thus pass through the instanced shader unchanged, as one
        // instance.
        for (GLuint a = 4; a <= 8; ++a) glDisableVertexAttribArray(a);
        glVertexAttrib4f(4, 1.f, 0.f, 0.f, 0.f);
        glVertexAttrib4f(5, 0.f, 1.f, 0.f, 0.f);
        glVertexAttrib4f(6, 0.f, 0.f, 1.f, 0.f);
        glVertexAttrib4f(7, 0.f, 0.f, 0.f, 1.f);
        glVertexAttrib4f(8, 1.f, 1.f, 1.f, 1.f);
        // Four vertices make six indices: 40 vertices are 10 quads and 60 indices. The division
        // matches the one in MaxQuadsPerDraw, so the index buffer is large enough.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(item.vertexCount / 4 * 6), GL_UNSIGNED_INT, nullptr);
        continue;
      }
      Mesh& mesh = const_cast<Mesh&>(*item.mesh);  // its GPU copy is ours to manage
      UploadMesh(mesh);
      glBindVertexArray(mesh.gpu.vao);
      // Must follow the vertex array binding, since the pointers are stored in the mesh's own
      // array.
      SetInstancePointers(item.instanceFirst);
      const Submesh sub = mesh.GetSubmesh(item.submesh);
      glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(sub.indexCount), GL_UNSIGNED_INT,
                              reinterpret_cast<const void*>(static_cast<size_t>(sub.firstIndex) * sizeof(uint32_t)),
                              static_cast<GLsizei>(item.instanceCount));
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    DrawProbes(frame, pass);

    if (pass.flareBatchCount > 0) {
      // Flare quads are in pixels of the whole screen, not of this camera's viewport. Their base
      // is 0 because FillUiVertices puts them first.
      glViewport(0, 0, frame.screen.x, frame.screen.y);
      DrawQuadBatches(frame, frame.flareBatches.data() + pass.firstFlareBatch, pass.flareBatchCount, 0);
    }
  }

  // Gathers the item's lights into arrays for the shader. Indices count from the pass's first
  // light: with firstLight 10, entries 2 and 5 read frame lights 12 and 15. lightCount must not
  // exceed kMaxLightsPerDraw, the size of the local arrays.
  void SetLights(const Program& p, const FrameData& frame, const CameraPass& pass, const DrawItem& item) {
    glm::vec4 pos[kMaxLightsPerDraw], dir[kMaxLightsPerDraw], col[kMaxLightsPerDraw];
    const int n = item.lightCount;
    for (int k = 0; k < n; ++k) {
      const LightData& l = frame.lights[pass.firstLight + item.lights[k]];
      pos[k] = l.positionRange;
      dir[k] = l.directionCos;
      col[k] = l.colorCosInner;
    }
    // Sent even when it is 0, or the program would keep the count of the previous draw.
    I1(p.lightCount, n);
    if (n > 0) {
      if (p.lightPos >= 0) glUniform4fv(p.lightPos, n, glm::value_ptr(pos[0]));
      if (p.lightDir >= 0) glUniform4fv(p.lightDir, n, glm::value_ptr(dir[0]));
      if (p.lightColor >= 0) glUniform4fv(p.lightColor, n, glm::value_ptr(col[0]));
    }
  }

  // Flare quads first, then the UI's: one vertex stream for both.
  void FillUiVertices(const FrameData& frame) {
    uiVertices_.clear();
    auto add = [&](const Quad2D& q) {
      // The uv rectangle holds two opposite corners, xy and zw, spread here over the four corners
      // in the order the quad indices expect.
      const glm::vec2 uv[4] = {{q.uv.x, q.uv.y}, {q.uv.z, q.uv.y}, {q.uv.z, q.uv.w}, {q.uv.x, q.uv.w}};
      for (int k = 0; k < 4; ++k) uiVertices_.push_back({q.corners[k], uv[k], q.color});
    };
    for (const Quad2D& q : frame.flareQuads) add(q);
    uiQuadBase_ = static_cast<uint32_t>(frame.flareQuads.size());
    if (frame.uiQuads) {
      for (const Quad2D& q : *frame.uiQuads) add(q);
    }
    // Probes come last in the stream. With 10 flare quads and 200 UI quads they start at quad 210,
    // so the second probe begins at vertex 844.
    probeQuadBase_ = static_cast<uint32_t>(uiVertices_.size() / 4);
    for (const FlareProbe& p : frame.flareProbes) {
      Quad2D q;
      const float h = kProbeHalf;
      q.corners[0] = {p.pixel.x - h, p.pixel.y - h};
      q.corners[1] = {p.pixel.x + h, p.pixel.y - h};
      q.corners[2] = {p.pixel.x + h, p.pixel.y + h};
      q.corners[3] = {p.pixel.x - h, p.pixel.y + h};
      add(q);
    }
  }

  // Last frame's probes: a flare whose patch drew no sample is hidden by scenery.
  void ResolveProbes() {
    for (size_t i = 0; i < pendingProbes_.size();) {
      PendingProbe& p = pendingProbes_[i];
      GLuint available = 0;
      glGetQueryObjectuiv(p.query, GL_QUERY_RESULT_AVAILABLE, &available);
      // Waits without stalling the GPU. A query not ready at its first three checks is given up at
      // the fourth.
      if (!available && p.age++ < 3) {
        ++i;
        continue;
      }
      // Without an answer the flare counts as visible.
      GLuint any = 1;
      if (available) glGetQueryObjectuiv(p.query, GL_QUERY_RESULT, &any);
      // The flare may be gone by the time the result arrives.
      if (LensFlare* f = p.flare.Get()) f->visibilityTarget = any ? 1.f : 0.f;
      freeQueries_.push_back(p.query);
      // Fills the gap with the last entry and leaves i as it is, so the entry moved here is looked
      // at next.
      p = pendingProbes_.back();
      pendingProbes_.pop_back();
    }
  }

  // Draws one small invisible quad per probe inside an occlusion query, with depth test on and
  // colour and depth writes off, so that only the count of passing samples matters. The answers
  // are read by ResolveProbes in a later frame.
  void DrawProbes(const FrameData& frame, const CameraPass& pass) {
    if (pass.probeCount == 0) return;
    glUseProgram(ui_.id);
    if (ui_.screen >= 0) glUniform2f(ui_.screen, static_cast<float>(frame.screen.x), static_cast<float>(frame.screen.y));
    // Just short of the cleared depth of 1, so a probe is meant to pass where the depth buffer is
    // still empty and fail behind scenery.
    if (ui_.depth >= 0) glUniform1f(ui_.depth, 0.999999f);
    glViewport(0, 0, frame.screen.x, frame.screen.y);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    for (uint32_t i = 0; i < pass.probeCount; ++i) {
      GLuint query = 0;
      if (freeQueries_.empty()) {
        glGenQueries(1, &query);
      } else {
        query = freeQueries_.back();
        freeQueries_.pop_back();
      }
      SetUiPointers((probeQuadBase_ + pass.firstProbe + i) * 4);
      glBeginQuery(GL_ANY_SAMPLES_PASSED, query);
      glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
      glEndQuery(GL_ANY_SAMPLES_PASSED);
      // The entry takes over the query and starts its age at 0.
      pendingProbes_.push_back({query, frame.flareProbes[pass.firstProbe + i].flare, 0});
    }
    // Colour writes have to come back on, or the flares, the UI and later clears would leave no
    // mark. The depth uniform returns to 0 for the 2D quads, which share this program.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (ui_.depth >= 0) glUniform1f(ui_.depth, 0.f);
    const glm::ivec4 vp = pass.viewport;
    glViewport(vp.x, vp.y, vp.z, vp.w);
  }

  // Points slots 0 to 2 of the current vertex array at the 2D stream from firstVertex on. uiVbo_
  // must be bound, because the pointers capture it.
  static void SetUiPointers(size_t firstVertex) {
    const size_t base = firstVertex * sizeof(Vertex2D);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), reinterpret_cast<const void*>(base));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D),
                          reinterpret_cast<const void*>(base + offsetof(Vertex2D, uv)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex2D),
                          reinterpret_cast<const void*>(base + offsetof(Vertex2D, color)));
  }

  // Draws batches from the 2D stream in the order given, without depth testing, so later quads
  // cover earlier ones. quadBase is where the batches' own list starts in the stream; b.first
  // counts from there.
  void DrawQuadBatches(const FrameData& frame, const Batch2D* batches, uint32_t count, uint32_t quadBase) {
    if (count == 0 || uiVertices_.empty()) return;
    glUseProgram(ui_.id);
    if (ui_.screen >= 0) glUniform2f(ui_.screen, static_cast<float>(frame.screen.x), static_cast<float>(frame.screen.y));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glActiveTexture(GL_TEXTURE0);
    for (uint32_t i = 0; i < count; ++i) {
      const Batch2D& b = batches[i];
      if (b.additive) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      } else {
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      }
      // Zero width means no clipping.
      if (b.clip.z > 0.f) {
        // Clip rectangles are top-left pixels; GL scissors count from the bottom.
        const int x = static_cast<int>(std::floor(b.clip.x));
        // On a screen 1080 high, a rectangle at y 100 with height 50 ends 150 from the top, so its
        // lower edge is 1080 − 150 = 930 from the bottom.
        const int y = static_cast<int>(std::floor(static_cast<float>(frame.screen.y) - (b.clip.y + b.clip.w)));
        glEnable(GL_SCISSOR_TEST);
        // glScissor rejects negative sizes with an error, hence the lower bound of 0.
        glScissor(x, y, std::max(0, static_cast<int>(std::ceil(b.clip.z))), std::max(0, static_cast<int>(std::ceil(b.clip.w))));
      } else {
        glDisable(GL_SCISSOR_TEST);
      }
      glBindTexture(GL_TEXTURE_2D, Texture(b.texture, white_));
      SetUiPointers(static_cast<size_t>(quadBase + b.first) * 4);
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.count * 6), GL_UNSIGNED_INT, nullptr);
    }
    // Puts back the state the next pass counts on: a scissor box left on would cut off its
    // drawing, and the sky and items do not switch the depth test on before they need it.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
  }

  // Resets the viewport first, because the last pass may have left it on its own part of the
  // screen.
  void DrawUi(const FrameData& frame) {
    glViewport(0, 0, frame.screen.x, frame.screen.y);
    DrawQuadBatches(frame, frame.uiBatches.data(), static_cast<uint32_t>(frame.uiBatches.size()), uiQuadBase_);
  }

  Window& window_;
  RenderStats* stats_ = nullptr;
  Program lit_, unlit_, sky_, skyFull_, ui_;
  GLuint instanceVbo_ = 0, particleVbo_ = 0, uiVbo_ = 0, quadIbo_ = 0;
  GLuint particleVao_ = 0, uiVao_ = 0, emptyVao_ = 0;
  // The first three are in bytes, quadCapacity_ is in quads.
  size_t instanceCapacity_ = 0, particleCapacity_ = 0, uiCapacity_ = 0, quadCapacity_ = 0;
  GLuint white_ = 0, transparent_ = 0;
  std::unordered_map<TextureId, GlTexture> textures_;
  std::vector<Vertex2D> uiVertices_;
  // Positions in uiVertices_, counted in quads, valid for the frame FillUiVertices last saw.
  uint32_t uiQuadBase_ = 0, probeQuadBase_ = 0;
  std::vector<PendingProbe> pendingProbes_;
  std::vector<GLuint> freeQueries_;
  uint32_t passSerial_ = 0;
  uint32_t context_;
  static inline uint32_t contextCounter = 0;
};

}  // namespace

// Returns null when the window has no context or a program fails to build. In the second case the
// half-built back-end is destroyed on return and frees what it had made.
std::unique_ptr<RenderBackend> MakeGlBackend(Window& window) {
  if (!window.HasContext()) return nullptr;
  auto backend = std::make_unique<GlBackend>(window);
  if (!backend->Init()) return nullptr;
  return backend;
}

}  // namespace engine
