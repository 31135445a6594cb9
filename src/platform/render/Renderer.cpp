/*
 * Turns the scene's enabled cameras, meshes, lights, particles and flares into one flat frame
 * description and hands it to a back-end, either OpenGL or a null one. Each Render clears the
 * frame, builds the camera passes in depth order, batches the 2D quads and then executes. Within a
 * pass, lights are collected first because lit meshes pick from them; draw candidates are then
 * sorted and merged into instanced items. Passes point into shared frame arrays by first index and
 * count, so ranges written by earlier passes must stay where they are. Scene positions are
 * relative to the camera's eye.
 */
#include "platform/render/Renderer.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include "platform/render/Camera.h"
#include "platform/render/Draw2D.h"
#include "platform/render/Light.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/RenderMath.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Sprites.h"
#include "platform/render/Window.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Time.h"

namespace engine {
namespace {
// Owns the one renderer. The runtime is given only the raw pointer, so Uninstall detaches it
// before the object is destroyed.
std::unique_ptr<Renderer> instance;

// Fallback for submeshes without a material. Built on first use and kept alive by the static, so
// draw items can hold its address.
const Material& DefaultMaterial() {
  static const MaterialPtr m = [] {
    auto mat = std::make_shared<Material>("Default", ShaderKind::Lit, BlendMode::Opaque);
    mat->SetColor({0.7f, 0.7f, 0.7f, 1.f});
    return mat;
  }();
  return *m;
}

const MaterialPtr& BlobShadowMaterial() {
  static const MaterialPtr m = [] {
    auto mat = std::make_shared<Material>("BlobShadow", ShaderKind::Unlit, BlendMode::Transparent);
    mat->SetTexture("_MainTex", ShadowTexture());
    mat->renderQueue = 2500;  // after the ground, before glass and particles
    mat->fog = true;
    return mat;
  }();
  return m;
}

// The & 31 keeps the shift count below 32; layer 33 would be tested as layer 1.
bool DrawsLayer(const Camera& cam, const GameObject& obj) { return (cam.cullingMask >> (obj.layer & 31u)) & 1u; }

// Column lengths are the axis scales. Squares are compared so that one root is enough: scales (1,
// 3, 2) give a largest square of 9 and a result of 3.
float MaxScale(const glm::mat4& m) {
  const float sx = glm::dot(glm::vec3(m[0]), glm::vec3(m[0]));
  const float sy = glm::dot(glm::vec3(m[1]), glm::vec3(m[1]));
  const float sz = glm::dot(glm::vec3(m[2]), glm::vec3(m[2]));
  return std::sqrt(std::max(sx, std::max(sy, sz)));
}

// The eye is subtracted before narrowing to float. Narrowing first would round a coordinate near
// 100000 to steps of about 0.008, and distant objects would jitter as the camera moves.
glm::mat4 RelativeModel(const glm::dmat4& world, const glm::dvec3& eye) {
  glm::dmat4 rel = world;
  rel[3] = glm::dvec4(glm::dvec3(world[3]) - eye, 1.0);
  return glm::mat4(rel);
}

int LightsForQuality(int q) { return q <= 1 ? 2 : kMaxLightsPerDraw; }
float ParticlesForQuality(int q) { return q <= 1 ? 0.35f : (q == 2 ? 0.65f : 1.f); }

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

// ------------------------------------------------------------------ life

Renderer& Renderer::Install(Runtime& rt, Window* window) {
  // Drops the previous renderer first, so two are never registered at once; references to the old
  // one dangle after this call.
  Uninstall();
  if (!window) window = Window::Current();
  instance.reset(new Renderer(rt, window));
  rt.AddSystem(instance.get());
  // The UI lays out before the first Render: give it the real size now.
  if (instance->window_) Draw2D::SetScreenSize(glm::vec2(instance->window_->DrawableSize()));
  return *instance;
}

void Renderer::Uninstall() {
  if (!instance) return;
  // The runtime may already be gone (tests tear it down first); only detach from a live one.
  if (Runtime::Current() == &instance->rt_) instance->rt_.RemoveSystem(instance.get());
  instance.reset();
}

Renderer* Renderer::Instance() { return instance.get(); }

// No window, no context and a failed OpenGL back-end all end in the null back-end with window_
// cleared, so Render then works with headlessSize_. The warning appears only when a context
// existed.
Renderer::Renderer(Runtime& rt, Window* window) : rt_(rt), window_(window) {
  if (window_ && window_->HasContext()) backend_ = MakeGlBackend(*window_);
  if (!backend_) {
    if (window_ && window_->HasContext()) Log::Warn("renderer: OpenGL back-end failed; drawing nothing");
    window_ = nullptr;
    backend_ = MakeNullBackend();
  }
  // Starting capacities, not limits: the vectors still grow past them, at the cost of a
  // reallocation.
  frame_.passes.reserve(8);
  frame_.items.reserve(4096);
  frame_.instances.reserve(8192);
  frame_.lights.reserve(kMaxLightsPerPass * 4);
  frame_.particleVertices.reserve(4 * 8192);
  frame_.flareQuads.reserve(64);
  frame_.flareBatches.reserve(32);
  frame_.flareProbes.reserve(16);
  frame_.uiBatches.reserve(512);
  frame_.drawn.reserve(4096);
  candidates_.reserve(8192);
  order_.reserve(8192);
  candidateInstances_.reserve(8192);
  cameras_.reserve(8);
  SetQuality(quality_);
}

Renderer::~Renderer() = default;

bool Renderer::HasGpu() const { return backend_ && backend_->IsGpu(); }

// Out-of-range levels are clamped, so 0 is stored as 1. The particle scale is process-wide and
// changes with it: 0.35, 0.65 or 1 for levels 1, 2 and 3.
void Renderer::SetQuality(int level) {
  quality_ = std::clamp(level, 1, 3);
  ParticleSystem::qualityScale = ParticlesForQuality(quality_);
}

// The size is remembered even with a window, because Render falls back to it when the drawable has
// no area. Draw2D is told at once only when headless; otherwise the window's size stands.
void Renderer::SetScreenSize(int width, int height) {
  if (width <= 0 || height <= 0) return;
  headlessSize_ = {width, height};
  if (!window_) Draw2D::SetScreenSize(glm::vec2(headlessSize_));
}

void Renderer::OnObjectGone(GameObject&) {
  // Nothing is kept across frames: the lists are rebuilt each Render.
}

// Relies on the drawn list being sorted by address, which BuildFrame does after the last pass. The
// answer covers all cameras of the latest Render, and the pointer is only compared, not followed.
bool Renderer::WasDrawn(const MeshRenderer* renderer) const {
  return std::binary_search(frame_.drawn.begin(), frame_.drawn.end(), renderer);
}

// ------------------------------------------------------------------ frame

void Renderer::Render() {
  stats_ = {};
  glm::ivec2 screen = window_ ? window_->DrawableSize() : headlessSize_;
  // A drawable with a zero side, such as that of a minimised window, is replaced by the headless
  // size.
  if (screen.x <= 0 || screen.y <= 0) screen = headlessSize_;
  Draw2D::SetScreenSize(glm::vec2(screen));
  frame_.Clear();
  frame_.screen = screen;
  BuildFrame();
  frame_.uiQuads = &Draw2D::Quads();
  BuildBatches2D(Draw2D::Quads(), 0, static_cast<uint32_t>(Draw2D::Quads().size()), frame_.uiBatches);
  Count2D();
  backend_->Execute(frame_, stats_);
  // The frame holds a pointer to Draw2D's own quad list, not a copy, so clearing has to wait until
  // Execute has returned.
  Draw2D::Clear();
}

// Adds to the totals BuildFrame has already gathered, so it must run after it and after the UI
// batches are built. Each quad is two triangles: 3 UI quads and 1 flare quad add 8.
void Renderer::Count2D() {
  stats_.quads2D = static_cast<int>(Draw2D::Quads().size());
  stats_.drawCalls += static_cast<int>(frame_.uiBatches.size() + frame_.flareBatches.size());
  stats_.triangles += 2 * static_cast<int64_t>(Draw2D::Quads().size() + frame_.flareQuads.size());
}

void Renderer::BuildFrame() {
  // Scene-wide light and fog.
  frame_.ambient = glm::vec3(RenderSettings::ambientLight);
  frame_.sunColor = glm::vec3(0.f);
  frame_.sunDirection = glm::normalize(glm::vec3(0.f, 0.4f, 1.f));
  const Light* sun = RenderSettings::sun.Get();
  // An assigned sun that is disabled or not directional counts as unset and leads to the search
  // below.
  if (sun && (!sun->IsActiveAndEnabled() || sun->type != LightType::Directional)) sun = nullptr;
  if (!sun) {
    for (const Light* l : Light::All()) {
      // The lowest Id wins, so the choice does not depend on the order of the light list.
      if (l->type == LightType::Directional && l->IsActiveAndEnabled() && (!sun || l->Id() < sun->Id())) sun = l;
    }
  }
  if (sun) {
    const glm::vec3 d = sun->Direction();
    // The frame stores the direction towards the sun, hence the minus. A zero or non-finite
    // direction keeps the default set above, since normalising it would spread NaN into the
    // shading.
    if (Finite(d) && glm::dot(d, d) > 0.f) frame_.sunDirection = -glm::normalize(d);
    frame_.sunColor = glm::vec3(sun->color) * std::max(0.f, sun->intensity);
  }
  frame_.fog = RenderSettings::fog;
  frame_.fogColor = RenderSettings::fogColor;
  const float mode = RenderSettings::fogMode == FogMode::Linear ? 0.f
                     : RenderSettings::fogMode == FogMode::Exponential ? 1.f : 2.f;
  // The end is kept at least 0.01 beyond the start, so the linear fog span is never zero or
  // negative: start 50 with end 40 becomes 50 to 50.01.
  frame_.fogParams = {RenderSettings::fogStartDistance, std::max(RenderSettings::fogEndDistance,
                                                                 RenderSettings::fogStartDistance + 0.01f),
                      std::max(0.f, RenderSettings::fogDensity), mode};
  // Wrapped in double before narrowing: below 10000 a float still resolves about a millisecond,
  // while an unbounded clock would get coarser the longer the game runs. The value jumps back to 0
  // at each wrap.
  frame_.time = static_cast<float>(std::fmod(Time::TimeSinceStart(), 10000.0));
  frame_.quality = quality_;

  cameras_.clear();
  for (const Camera* c : Camera::All()) {
    if (c->IsActiveAndEnabled()) cameras_.push_back(c);
  }
  // Lower depth is drawn first; equal depths fall back to the Id, so overlapping cameras keep the
  // same order from frame to frame.
  std::sort(cameras_.begin(), cameras_.end(), [](const Camera* a, const Camera* b) {
    if (a->depth != b->depth) return a->depth < b->depth;
    return a->Id() < b->Id();
  });
  for (const Camera* cam : cameras_) BuildPass(*cam, frame_.screen);
  stats_.cameras = static_cast<int>(frame_.passes.size());

  // A renderer seen by several cameras was added once per pass. Sorting brings the duplicates
  // together for unique and also prepares the list for the binary search in WasDrawn.
  std::sort(frame_.drawn.begin(), frame_.drawn.end());
  frame_.drawn.erase(std::unique(frame_.drawn.begin(), frame_.drawn.end()), frame_.drawn.end());
  for (const CameraPass& pass : frame_.passes) {
    if (pass.skybox) {
      ++stats_.drawCalls;
      ++stats_.triangles;
    }
  }
  // Items are counted after merging, so 50 instances in one item are one draw call but contribute
  // the triangles of all 50.
  for (const DrawItem& item : frame_.items) {
    ++stats_.drawCalls;
    stats_.triangles += item.triangles;
    if (item.instanceCount > 1) ++stats_.instancedDraws;
  }
}

void Renderer::BuildPass(const Camera& cam, glm::ivec2 screen) {
  CameraPass pass;
  pass.camera = &cam;
  const glm::vec4 vp = cam.viewport;
  pass.viewport = glm::ivec4(static_cast<int>(std::lround(vp.x * static_cast<float>(screen.x))),
                             static_cast<int>(std::lround(vp.y * static_cast<float>(screen.y))),
                             static_cast<int>(std::lround(vp.z * static_cast<float>(screen.x))),
                             static_cast<int>(std::lround(vp.w * static_cast<float>(screen.y))));
  // A viewport that rounds to no pixels adds no pass at all; this also protects the aspect
  // division below from a zero height.
  if (pass.viewport.z <= 0 || pass.viewport.w <= 0) return;
  const float aspect = static_cast<float>(pass.viewport.z) / static_cast<float>(pass.viewport.w);
  cam.RelativeView(pass.eye, pass.viewRotation);
  pass.projection = cam.ProjectionMatrix(aspect);
  // The view part only rotates, because the eye offset is taken out of each position beforehand.
  // Whatever goes through this matrix must be eye-relative.
  pass.viewProj = pass.projection * pass.viewRotation;
  // viewRotation = flip · R⁻¹, so the camera's axes are R = viewRotation⁻¹ · flip.
  pass.cameraRotation = glm::mat3(glm::inverse(pass.viewRotation)) * glm::mat3(1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, -1.f);
  pass.clear = cam.clearFlags;
  pass.background = cam.backgroundColor;
  if (cam.clearFlags == CameraClear::Skybox && RenderSettings::skybox &&
      RenderSettings::skybox->shader == ShaderKind::Sky) {
    pass.skybox = RenderSettings::skybox.get();
  }
  glm::vec4 planes[6];
  FrustumPlanes(pass.viewProj, planes);

  CollectLights(pass);
  // The candidate lists are scratch space for one pass; candidate instance indices are valid only
  // until the next pass clears them.
  candidates_.clear();
  candidateInstances_.clear();

  for (const MeshRenderer* r : MeshRenderer::All()) {
    if (!r->IsActiveAndEnabled() || !r->visible || !r->mesh || r->mesh->indices.empty()) continue;
    if (r->minQuality > quality_ || !DrawsLayer(cam, r->Object())) continue;
    const Mesh& mesh = *r->mesh;
    const glm::dmat4 world = WorldMatrixD(r->transform());
    glm::mat4 model = RelativeModel(world, pass.eye);
    // A billboard swaps its rotation for the camera's axes but keeps its scale, read from the
    // column lengths. This happens before the bounds are computed, so culling sees the turned
    // mesh.
    if (r->billboard) {
      const glm::vec3 s(glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                        glm::length(glm::vec3(model[2])));
      const glm::mat3 rot = pass.cameraRotation;
      model[0] = glm::vec4(rot[0] * s.x, 0.f);
      model[1] = glm::vec4(rot[1] * s.y, 0.f);
      model[2] = glm::vec4(rot[2] * s.z, 0.f);
    }
    const Bounds& b = mesh.GetBounds();
    // The bounding sphere grows by the largest axis scale, so non-uniform scaling cannot make it
    // too small: radius 2 under scale (1, 3, 1) becomes 6.
    const glm::vec3 center = glm::vec3(model * glm::vec4(b.Center(), 1.f));
    const float radius = b.Radius() * MaxScale(model);
    const bool isSky = r->GetMaterial(0) && r->GetMaterial(0)->shader == ShaderKind::Sky;
    // Sky meshes skip the frustum test and are always kept.
    if (!isSky && !SphereInFrustum(planes, center, radius)) {
      ++stats_.objectsCulled;
      continue;
    }
    frame_.drawn.push_back(r);
    const auto instanceIndex = static_cast<uint32_t>(candidateInstances_.size());
    candidateInstances_.push_back({model, r->tint});
    // A negative determinant means the scale mirrors the mesh, which reverses its triangle
    // winding. The flag travels with the item so that mirrored and plain instances are never
    // merged.
    const bool mirrored = glm::determinant(glm::mat3(model)) < 0.f;
    const float distance = glm::length(center);

    DrawCandidate lit;  // lights, picked once per renderer for its lit submeshes
    bool lightsPicked = false;
    for (size_t s = 0; s < mesh.SubmeshCount(); ++s) {
      const Submesh sub = mesh.GetSubmesh(s);
      if (sub.indexCount == 0) continue;
      const MaterialPtr& mp = r->GetMaterial(s);
      const Material& mat = mp ? *mp : DefaultMaterial();
      DrawCandidate c;
      c.item.kind = DrawKind::Mesh;
      c.item.mesh = &mesh;
      c.item.material = &mat;
      c.item.submesh = static_cast<uint32_t>(s);
      c.item.mirrored = mirrored;
      c.item.triangles = sub.indexCount / 3;
      c.instance = instanceIndex;
      c.queue = mat.Queue();
      c.blended = mat.blend != BlendMode::Opaque;
      c.distance = distance;
      c.order = r->Id();
      if (mat.shader == ShaderKind::Lit) {
        // Picking depends only on the renderer's bounding sphere, so the first lit submesh does
        // the work and the others copy its result and key.
        if (!lightsPicked) {
          PickLights(pass, center, radius, lit);
          lightsPicked = true;
        }
        std::copy(std::begin(lit.item.lights), std::end(lit.item.lights), std::begin(c.item.lights));
        c.item.lightCount = lit.item.lightCount;
        c.lightKey = lit.lightKey;
      }
      candidates_.push_back(c);
      ++stats_.objectsDrawn;
    }

    if (r->castsBlobShadow) {
      // Footprint: the mesh box's width and length in the object's scale, turned by its yaw.
      const glm::vec3 fwd(model[2]);
      // Yaw comes from where the local z axis points on the ground plane: (0, 0, 1) gives 0 and
      // (1, 0, 0) gives a quarter turn. Pitch and roll do not tilt the shadow.
      const float yaw = std::atan2(fwd.x, fwd.z);
      const float sx = glm::length(glm::vec3(model[0])), sz = glm::length(glm::vec3(model[2]));
      const glm::vec3 size = b.Size();
      // The world height is made eye-relative in double, then lifted by 0.03 so the quad does not
      // lie exactly in the ground plane and flicker against it.
      const float ground = static_cast<float>(static_cast<double>(r->blobShadowHeight) - pass.eye.y) + 0.03f;
      glm::mat4 sm = glm::translate(glm::mat4(1.f), glm::vec3(center.x, ground, center.z));
      sm = glm::rotate(sm, yaw, glm::vec3(0.f, 1.f, 0.f));
      sm = glm::scale(sm, glm::vec3(size.x * sx * r->blobShadowScale.x, 1.f, size.z * sz * r->blobShadowScale.y));
      const auto shadowInstance = static_cast<uint32_t>(candidateInstances_.size());
      // The tint's alpha carries the shadow strength, so shadows of different strengths can still
      // share one instanced draw.
      candidateInstances_.push_back({sm, glm::vec4(1.f, 1.f, 1.f, std::clamp(r->blobShadowStrength, 0.f, 1.f))});
      const Mesh& quad = *UnitQuadXZ();
      const Material& mat = *BlobShadowMaterial();
      DrawCandidate c;
      c.item.mesh = &quad;
      c.item.material = &mat;
      c.item.triangles = static_cast<int64_t>(quad.TriangleCount());
      c.instance = shadowInstance;
      c.queue = mat.Queue();
      c.blended = false;  // shadows overlap harmlessly: keep them batched by material
      c.distance = distance;
      c.order = r->Id();
      candidates_.push_back(c);
    }
  }

  for (const ParticleSystem* ps : ParticleSystem::All()) {
    // Systems without live particles must be skipped here: EmitParticles divides by the live count
    // to find the average position.
    if (!ps->IsActiveAndEnabled() || ps->AliveCount() == 0 || !DrawsLayer(cam, ps->Object())) continue;
    EmitParticles(pass, *ps);
  }

  pass.firstItem = static_cast<uint32_t>(frame_.items.size());
  MergeCandidates();
  pass.itemCount = static_cast<uint32_t>(frame_.items.size()) - pass.firstItem;
  EmitFlares(pass);
  // The pass is copied into the frame here, so its item, flare and probe ranges have to be filled
  // in before this point.
  frame_.passes.push_back(pass);
}

// Gathers the point and spot lights whose range sphere touches the view. Directional lights are
// left out because BuildFrame handles the sun separately. Indices chosen later by PickLights count
// from pass.firstLight.
void Renderer::CollectLights(CameraPass& pass) {
  pass.firstLight = static_cast<uint32_t>(frame_.lights.size());
  pass.lightCount = 0;
  glm::vec4 planes[6];
  FrustumPlanes(pass.viewProj, planes);
  for (const Light* l : Light::All()) {
    if (l->type == LightType::Directional || !l->IsActiveAndEnabled() || !DrawsLayer(*pass.camera, l->Object())) {
      continue;
    }
    const float range = l->range;
    // Written as negated comparisons so that NaN is rejected along with zero and negative values.
    if (!(range > 0.f) || !(l->intensity > 0.f)) continue;
    const glm::vec3 pos(glm::dvec3(WorldMatrixD(l->transform())[3]) - pass.eye);
    if (!Finite(pos) || !SphereInFrustum(planes, pos, range)) continue;
    LightData d;
    d.positionRange = glm::vec4(pos, range);
    const glm::vec3 color = glm::vec3(l->color) * l->intensity;
    if (l->type == LightType::Spot) {
      const glm::vec3 dir = l->Direction();
      // The cone's outer edge is half the spot angle and the inner edge three quarters of that: 60
      // degrees gives 30 and 22.5, stored as cosines of about 0.866 and 0.924.
      const float half = glm::radians(std::clamp(l->spotAngle, 1.f, 179.f) * 0.5f);
      d.directionCos = glm::vec4(glm::normalize(dir), std::cos(half));
      d.colorCosInner = glm::vec4(color, std::cos(half * 0.75f));
    } else {
      // No cosine is as low as -2, so this value marks a point light; PickLights tests for it with
      // the -1.5 threshold.
      d.directionCos = glm::vec4(0.f, 0.f, 1.f, -2.f);
      d.colorCosInner = glm::vec4(color, -2.f);
    }
    if (pass.lightCount < static_cast<uint32_t>(kMaxLightsPerPass)) {
      frame_.lights.push_back(d);
      ++pass.lightCount;
    } else {
      // Full: replace the farthest kept light if this one is nearer (by reach).
      auto* first = frame_.lights.data() + pass.firstLight;
      // Reach is the distance from the eye to the edge of the light's range, negative inside it. A
      // light 50 away with range 30 scores 20 and beats one 25 away with range 2, which scores 23.
      auto reach = [](const LightData& x) { return glm::length(glm::vec3(x.positionRange)) - x.positionRange.w; };
      LightData* worst = std::max_element(first, first + pass.lightCount,
                                          [&](const LightData& a, const LightData& b) { return reach(a) < reach(b); });
      // Overwriting in place keeps the count and the pass's light range unchanged.
      if (reach(d) < reach(*worst)) *worst = d;
    }
  }
}

// Keeps the best lights for one bounding sphere in a small array ordered by score, lowest first,
// inserting each light as it is tested. The quality level sets how many are kept.
void Renderer::PickLights(const CameraPass& pass, const glm::vec3& center, float radius, DrawCandidate& c) const {
  const int maxLights = LightsForQuality(quality_);
  float scores[kMaxLightsPerDraw];
  int count = 0;
  for (uint32_t i = 0; i < pass.lightCount; ++i) {
    const LightData& l = frame_.lights[pass.firstLight + i];
    const glm::vec3 toObject = center - glm::vec3(l.positionRange);
    const float d = glm::length(toObject);
    const float range = l.positionRange.w;
    if (d - radius > range) continue;
    // Requiring d > radius also guards the divisions by d below; when the light lies inside the
    // sphere, the cone test is skipped and the light is kept.
    if (l.directionCos.w > -1.5f && d > radius) {
      // Spot: skip objects wholly outside the cone.
      const float cosToObject = glm::dot(toObject / d, glm::vec3(l.directionCos));
      // The angle to the centre less the sphere's angular radius is the angle to its nearest edge.
      // With d = 10 and radius 5, a centre 50 degrees off the axis has an edge at 20, which a
      // 30-degree half cone still lights.
      const float angle = std::acos(std::clamp(cosToObject, -1.f, 1.f)) - std::asin(std::min(1.f, radius / d));
      if (angle > std::acos(std::clamp(l.directionCos.w, -1.f, 1.f))) continue;
    }
    // Scores run from 0, touching the sphere, to 1 at the limit of the range: a light 12 away from
    // a sphere of radius 2, with range 20, scores 0.5. Colour and intensity play no part.
    const float score = std::max(0.f, d - radius) / range;
    // Insert by score, keeping the best few.
    int at = count;
    while (at > 0 && scores[at - 1] > score) --at;
    if (at >= maxLights) continue;
    // While there is room, entries shift into a new slot; once full, the last one falls out. With
    // a limit of 2 and both slots taken, inserting at 0 moves slot 0 to slot 1 and drops the old
    // slot 1.
    const int last = std::min(count, maxLights - 1);
    for (int k = last; k > at; --k) {
      scores[k] = scores[k - 1];
      c.item.lights[k] = c.item.lights[k - 1];
    }
    scores[at] = score;
    c.item.lights[at] = static_cast<uint8_t>(i);
    count = std::min(count + 1, maxLights);
  }
  c.item.lightCount = static_cast<uint8_t>(count);
  // Order-free key so draws lit by the same lights can share an instanced call.
  uint8_t sorted[kMaxLightsPerDraw] = {0, 0, 0, 0};
  for (int k = 0; k < count; ++k) {
    int at = k;
    while (at > 0 && sorted[at - 1] > c.item.lights[k]) {
      sorted[at] = sorted[at - 1];
      --at;
    }
    sorted[at] = c.item.lights[k];
  }
  uint32_t key = 0;
  // Each index plus one becomes a base-65 digit, so light 0 differs from no light. Lights 2 and 0
  // sort to 0, 2 and give 1 * 65 + 3 = 68 in either order; an unlit draw has key 0.
  for (int k = 0; k < count; ++k) key = key * 65u + sorted[k] + 1u;
  c.lightKey = key;
}

// Writes four ready-placed vertices per live particle and queues the whole system as a single
// candidate, so particles of one system are not sorted among themselves.
void Renderer::EmitParticles(CameraPass& pass, const ParticleSystem& ps) {
  const int alive = ps.AliveCount();
  const auto first = static_cast<uint32_t>(frame_.particleVertices.size());
  glm::mat4 model(1.f);
  glm::vec3 offset(0.f);
  const bool local = ps.space == ParticleSpace::Local;
  if (local) {
    model = RelativeModel(WorldMatrixD(ps.transform()), pass.eye);
  } else {
    // World-space particles are stored relative to the system's Origin, so one offset makes them
    // eye-relative; local ones go through the full matrix instead.
    offset = glm::vec3(ps.Origin() - pass.eye);
  }
  const glm::vec3 right = pass.cameraRotation[0], up = pass.cameraRotation[1], fwd = pass.cameraRotation[2];
  const Particle* particles = ps.Particles();
  glm::vec3 sum(0.f);
  for (int i = 0; i < alive; ++i) {
    const Particle& p = particles[i];
    const float t = std::clamp(p.age / p.lifetime, 0.f, 1.f);
    // Size and colour run linearly over the lifetime: from 0.2 to 1.0, a particle at age 1 of 4
    // has t = 0.25 and size 0.4 before its own scale.
    const float size = (ps.startSize + (ps.endSize - ps.startSize) * t) * p.sizeScale;
    const glm::vec4 color = glm::clamp((ps.startColor + (ps.endColor - ps.startColor) * t) * p.colorScale,
                                       glm::vec4(0.f), glm::vec4(4.f));
    glm::vec3 pos = local ? glm::vec3(model * glm::vec4(p.position, 1.f)) : p.position + offset;
    glm::vec3 vel = local ? glm::vec3(model * glm::vec4(p.velocity, 0.f)) : p.velocity;
    sum += pos;
    glm::vec3 c0, c1, c2, c3;
    const glm::vec3 streak = vel * ps.stretch;
    const float streakLen = glm::length(streak);
    // Particles that barely move fall through to the plain camera-facing quad, since a near-zero
    // streak has no usable direction.
    if (ps.stretch > 0.f && streakLen > 1e-4f) {
      const glm::vec3 axis = streak / streakLen;
      // Positions are eye-relative, so pos is also the viewing ray; the cross product gives a
      // width that faces the camera. It vanishes when the particle flies along that ray, and the
      // camera's right axis then stands in.
      glm::vec3 side = glm::cross(axis, pos);
      const float sideLen = glm::length(side);
      side = sideLen > 1e-6f ? side / sideLen * (size * 0.5f) : right * (size * 0.5f);
      const glm::vec3 tail = pos - streak;
      c0 = tail - side;
      c1 = tail + side;
      c2 = pos + side;
      c3 = pos - side;
    } else {
      // Spin turns the quad's two half-size axes within the camera plane, so the sprite rotates
      // while still facing the viewer.
      const float cs = std::cos(p.spin) * size * 0.5f, sn = std::sin(p.spin) * size * 0.5f;
      const glm::vec3 r = right * cs + up * sn, u = up * cs - right * sn;
      c0 = pos - r - u;
      c1 = pos + r - u;
      c2 = pos + r + u;
      c3 = pos - r + u;
    }
    const glm::vec3 n = -fwd;
    frame_.particleVertices.push_back({c0, n, color, {0.f, 0.f}});
    frame_.particleVertices.push_back({c1, n, color, {1.f, 0.f}});
    frame_.particleVertices.push_back({c2, n, color, {1.f, 1.f}});
    frame_.particleVertices.push_back({c3, n, color, {0.f, 1.f}});
  }
  stats_.particles += alive;
  const MaterialPtr& mp = ps.material ? ps.material : DefaultParticleMaterial();
  DrawCandidate c;
  c.item.kind = DrawKind::Particles;
  c.item.material = mp.get();
  c.item.vertexFirst = first;
  c.item.vertexCount = static_cast<uint32_t>(alive) * 4;
  c.item.triangles = static_cast<int64_t>(alive) * 2;
  c.instance = static_cast<uint32_t>(candidateInstances_.size());
  // The vertices are already eye-relative, so the instance is an identity with a white tint. It is
  // still needed, because MergeCandidates copies one instance for each candidate.
  candidateInstances_.push_back({glm::mat4(1.f), glm::vec4(1.f)});
  c.queue = mp->Queue();
  c.blended = mp->blend != BlendMode::Opaque;
  // The average particle position gives the sorting distance for the whole system against other
  // blended draws.
  c.distance = glm::length(sum / static_cast<float>(alive));
  c.order = ps.Id();
  candidates_.push_back(c);
}

// Sorts indices instead of the candidates themselves, then walks them once and folds equal
// neighbours into instanced items. Instances are copied out in that order, so each item's
// instances are contiguous.
void Renderer::MergeCandidates() {
  order_.clear();
  for (size_t i = 0; i < candidates_.size(); ++i) order_.push_back(static_cast<uint32_t>(i));
  const std::vector<DrawCandidate>& cs = candidates_;
  std::sort(order_.begin(), order_.end(), [&cs](uint32_t ia, uint32_t ib) {
    const DrawCandidate& a = cs[ia];
    const DrawCandidate& b = cs[ib];
    if (a.queue != b.queue) return a.queue < b.queue;
    if (a.blended != b.blended) return !a.blended;
    if (a.blended) {
      // Blended draws go farthest first so that nearer ones blend over them; the other branch
      // orders by material and mesh to bring mergeable draws together.
      if (a.distance != b.distance) return a.distance > b.distance;
    } else {
      if (a.item.material->Id() != b.item.material->Id()) return a.item.material->Id() < b.item.material->Id();
      const uint64_t ma = a.item.mesh ? a.item.mesh->Id() : 0, mb = b.item.mesh ? b.item.mesh->Id() : 0;
      if (ma != mb) return ma < mb;
      if (a.item.submesh != b.item.submesh) return a.item.submesh < b.item.submesh;
      if (a.item.mirrored != b.item.mirrored) return b.item.mirrored;
      if (a.lightKey != b.lightKey) return a.lightKey < b.lightKey;
    }
    // The Id and then the index settle remaining ties. std::sort is not stable, so without them
    // equal draws could swap places between frames.
    if (a.order != b.order) return a.order < b.order;
    return ia < ib;
  });
  DrawItem* open = nullptr;
  uint32_t openKey = 0;
  for (uint32_t idx : order_) {
    const DrawCandidate& c = candidates_[idx];
    // Only the item opened last can be extended, so merging never changes the sorted order. The
    // light key must match because one item carries a single light list for all its instances.
    const bool canMerge = open && c.item.kind == DrawKind::Mesh && open->kind == DrawKind::Mesh &&
                          c.item.material->instancing && open->mesh == c.item.mesh &&
                          open->material == c.item.material && open->submesh == c.item.submesh &&
                          open->mirrored == c.item.mirrored && openKey == c.lightKey;
    if (canMerge) {
      frame_.instances.push_back(candidateInstances_[c.instance]);
      ++open->instanceCount;
      open->triangles += c.item.triangles;
      continue;
    }
    DrawItem item = c.item;
    item.instanceFirst = static_cast<uint32_t>(frame_.instances.size());
    item.instanceCount = 1;
    frame_.instances.push_back(candidateInstances_[c.instance]);
    frame_.items.push_back(item);
    // Taken again after each push_back, which may move the items; while merging, only the instance
    // list grows, so the pointer stays valid.
    open = &frame_.items.back();
    openKey = c.lightKey;
  }
}

void Renderer::EmitFlares(CameraPass& pass) {
  const auto firstQuad = static_cast<uint32_t>(frame_.flareQuads.size());
  const glm::vec2 vpOrigin(static_cast<float>(pass.viewport.x), static_cast<float>(pass.viewport.y));
  const glm::vec2 vpSize(static_cast<float>(pass.viewport.z), static_cast<float>(pass.viewport.w));
  const float screenH = static_cast<float>(frame_.screen.y);
  auto toPixels = [&](glm::vec2 ndc) {
    // Maps -1..1 to the viewport, then flips y. On a full 1920x1080 screen, (0, 0.5) becomes (960,
    // 810) and after the flip (960, 270).
    const glm::vec2 p = vpOrigin + (ndc * 0.5f + 0.5f) * vpSize;
    return glm::vec2(p.x, screenH - p.y);  // top-left origin, like Draw2D
  };
  auto sprite = [&](glm::vec2 c, float size, glm::vec4 color, TextureId tex) {
    Quad2D q;
    q.texture = tex;
    const float h = size * 0.5f;
    q.corners[0] = {c.x - h, c.y - h};
    q.corners[1] = {c.x + h, c.y - h};
    q.corners[2] = {c.x + h, c.y + h};
    q.corners[3] = {c.x - h, c.y + h};
    q.color = color;
    q.additive = true;
    frame_.flareQuads.push_back(q);
  };
  pass.firstProbe = static_cast<uint32_t>(frame_.flareProbes.size());
  // Visibility closes this share of the gap to its target per update: 0.2 at 60 frames per second,
  // and the whole gap once a frame lasts a twelfth of a second.
  const float blend = std::clamp(Time::UnscaledDeltaTime() * 12.f, 0.f, 1.f);
  for (LensFlare* f : LensFlare::All()) {
    if (!f->IsActiveAndEnabled() || !DrawsLayer(*pass.camera, f->Object()) || !(f->brightness > 0.f)) continue;
    const glm::vec3 rel(glm::dvec3(WorldMatrixD(f->transform())[3]) - pass.eye);
    // Projected as a direction: the flare may sit far beyond the far plane.
    const glm::vec4 clip = pass.projection * pass.viewRotation * glm::vec4(rel, 0.f);
    // Rejects flares behind the camera or level with it, whose division by w would mirror them or
    // blow up.
    if (!(clip.w > 1e-6f)) continue;
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    const float edge = std::max(std::abs(ndc.x), std::abs(ndc.y));
    if (edge > 1.25f) continue;
    const glm::vec2 at = toPixels(ndc);
    // Queued before the fade test below, so a flare that has faded to nothing is still probed and
    // can come back.
    frame_.flareProbes.push_back({Ref<LensFlare>(f), at});
    f->visibility += (std::clamp(f->visibilityTarget, 0.f, 1.f) - f->visibility) * blend;
    // Full strength up to an edge value of 0.8, then falling linearly to zero at 1.25, so a flare
    // leaves the screen without popping; at 1.025 it is at half.
    const float fade = std::clamp((1.25f - edge) / 0.45f, 0.f, 1.f) * f->brightness * f->visibility;
    if (!(fade > 0.002f)) continue;
    const float size = f->size * vpSize.y;
    const glm::vec4 col = f->color;
    sprite(at, size, {col.r, col.g, col.b, col.a * fade * 0.85f}, GlowTexture());
    sprite(at, size * 0.22f, {1.f, 1.f, 1.f, fade * 0.9f}, GlowTexture());
    if (f->ghosts) {
      const glm::vec2 centre = toPixels({0.f, 0.f});
      struct Ghost {
        float t, size, alpha;
        glm::vec3 rgb;
        bool ring;
      };
      static constexpr Ghost ghosts[] = {
          {0.45f, 0.10f, 0.22f, {1.0f, 0.8f, 0.5f}, false}, {0.75f, 0.05f, 0.25f, {0.6f, 1.0f, 0.7f}, false},
          {1.20f, 0.16f, 0.14f, {0.5f, 0.7f, 1.0f}, true},  {1.55f, 0.08f, 0.18f, {1.0f, 0.6f, 0.8f}, false},
          {1.90f, 0.28f, 0.10f, {0.8f, 0.9f, 1.0f}, true},
      };
      for (const Ghost& g : ghosts) {
        // Ghosts lie on the line from the flare through the viewport centre: t = 1 is the centre
        // and t = 2 the mirrored point. A flare at (1500, 200) with centre (960, 540) puts the
        // 0.45 ghost at (1257, 353).
        const glm::vec2 p = at + (centre - at) * g.t;
        sprite(p, g.size * vpSize.y, {g.rgb * glm::vec3(col), g.alpha * fade}, g.ring ? RingTexture() : SoftDotTexture());
      }
    }
  }
  // Additive sprites commute: group them by texture for fewer draws.
  std::sort(frame_.flareQuads.begin() + firstQuad, frame_.flareQuads.end(),
            [](const Quad2D& a, const Quad2D& b) { return a.texture < b.texture; });
  pass.firstFlareBatch = static_cast<uint32_t>(frame_.flareBatches.size());
  BuildBatches2D(frame_.flareQuads, firstQuad, static_cast<uint32_t>(frame_.flareQuads.size()) - firstQuad,
                 frame_.flareBatches);
  pass.flareBatchCount = static_cast<uint32_t>(frame_.flareBatches.size()) - pass.firstFlareBatch;
  pass.probeCount = static_cast<uint32_t>(frame_.flareProbes.size()) - pass.firstProbe;
}

// ------------------------------------------------------------------ pixels

bool Renderer::ReadPixels(Image& out) { return backend_->ReadPixels(out); }

void Renderer::WaitForGpu() { backend_->Finish(); }

// Returns false both when there are no pixels to read and when the PNG cannot be saved; only the
// first case is logged here.
bool Renderer::SaveScreenshot(const std::string& path) {
  Image img;
  if (!backend_->ReadPixels(img)) {
    Log::Warn("screenshot '{}' not taken: no OpenGL context (null back-end)", path);
    return false;
  }
  if (!SavePng(path, img)) return false;
  Log::Info("screenshot {}x{} written to {}", img.width, img.height, path);
  return true;
}

}  // namespace engine
