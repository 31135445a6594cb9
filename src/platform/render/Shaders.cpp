/*
 * Holds the GLSL text for world geometry, the sky and screen-space quads. The strings carry no
 * #version line, so that line and the SKY or LIT defines have to be put in front before compiling,
 * with SKY set alike in both stages or their inputs and outputs stop matching. Scene vertices pass
 * through the instance matrix into camera-relative space, which puts the eye at the origin for the
 * fragment stage's distance, fog and view vectors. A sky can come from a dome mesh or from a
 * single screen-filling triangle; both hand a view direction in vPos to the same fragment code.
 */
#include "platform/render/Shaders.h"

namespace engine::shaders {

// Attributes 4…7 carry the instance's camera-relative model matrix, 8 its tint. Normals use
// M · (n / s²) with s² the squared column lengths: the inverse transpose of a rotation-scale
// matrix, which keeps non-uniformly scaled and mirrored props lit correctly.
const char* const kSceneVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
layout(location = 4) in vec4 aModel0;
layout(location = 5) in vec4 aModel1;
layout(location = 6) in vec4 aModel2;
layout(location = 7) in vec4 aModel3;
layout(location = 8) in vec4 aTint;

uniform mat4 uViewProj;
uniform vec4 uScroll;

out vec3 vPos;
#ifndef SKY
out vec3 vNormal;
out vec4 vColor;
out vec2 vUv;
#endif

void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
#ifdef SKY
  // Directions only: the dome is centred on the eye whatever its size, at the far plane.
  vPos = mat3(model) * aPos;
  vec4 p = uViewProj * vec4(vPos, 1.0);
  gl_Position = vec4(p.xy, p.w * 0.99999, p.w);
#else
  vec4 world = model * vec4(aPos, 1.0);
  vPos = world.xyz;
  vec3 s2 = vec3(dot(model[0].xyz, model[0].xyz), dot(model[1].xyz, model[1].xyz), dot(model[2].xyz, model[2].xyz));
  vNormal = mat3(model) * (aNormal / max(s2, vec3(1e-10)));
  vColor = aColor * aTint;
  vUv = aUv + uScroll.xy;
  gl_Position = uViewProj * world;
#endif
}
)";

// Needs no vertex attributes, only a draw of three vertices: the corners come from the bits of
// gl_VertexID. For vertex 1, (1 << 1) & 2 is 2 and 1 & 2 is 0, which scale to (3, -1). Each corner
// is unprojected at clip depth 1 and divided by w, so uInvViewProj must invert the same
// camera-relative matrix for vPos to be a direction from the eye. Its length varies, so the
// fragment stage normalizes it. Depth 0.99999 stays just inside the far plane, so the sky is not
// lost to clipping or to a less-than test against a cleared depth of 1.
const char* const kSkyFullscreenVertex = R"(
uniform mat4 uInvViewProj;
out vec3 vPos;
void main() {
  // One triangle covering the screen: (-1,-1), (3,-1), (-1,3).
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vec4 farPoint = uInvViewProj * vec4(p, 1.0, 1.0);
  vPos = farPoint.xyz / farPoint.w;
  gl_Position = vec4(p, 0.99999, 1.0);
}
)";

// Compiles to sky, lit or unlit code. Local lights fade as (1 - d²/r²)², so half the range leaves
// 0.75² = 0.5625 and the edge reaches zero; ranges must be above zero and uLightCount at most 4,
// the array size. Linear fog from 100 to 300 gives 0.5 at 200. Additive surfaces fade to black
// instead of the fog colour, which would otherwise be added again by each layer. Both textures are
// always sampled, so a draw without a decal needs one with zero alpha. Clouds need quality 2 (3
// octaves) or 3 (5 octaves), and h + 0.12 keeps their projection finite at the horizon.
const char* const kSceneFragment = R"(
in vec3 vPos;
#ifndef SKY
in vec3 vNormal;
in vec4 vColor;
in vec2 vUv;
#endif
layout(location = 0) out vec4 fragColor;

uniform vec3 uAmbient;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec4 uFogColor;
uniform vec4 uFogParams;  // start, end, density, mode
uniform float uFog;       // 0 or 1
uniform float uTime;
uniform int uQuality;

#ifdef SKY
uniform vec4 uSkyTop;
uniform vec4 uSkyHorizon;
uniform vec4 uSkyBottom;
uniform vec4 uSunDisc;    // rgb, strength
uniform float uSunSize;
uniform float uClouds;
uniform vec4 uCloudColor;
uniform float uStars;
uniform float uHorizonFog;

float Hash12(vec2 p) {
  vec3 p3 = fract(vec3(p.xyx) * 0.1031);
  p3 += dot(p3, p3.yzx + 33.33);
  return fract((p3.x + p3.y) * p3.z);
}
float Hash13(vec3 p3) {
  p3 = fract(p3 * 0.1031);
  p3 += dot(p3, p3.zyx + 31.32);
  return fract((p3.x + p3.y) * p3.z);
}
float Noise(vec2 p) {
  vec2 i = floor(p);
  vec2 f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(Hash12(i), Hash12(i + vec2(1.0, 0.0)), u.x),
             mix(Hash12(i + vec2(0.0, 1.0)), Hash12(i + vec2(1.0, 1.0)), u.x), u.y);
}
float Fbm(vec2 p, int octaves) {
  float v = 0.0;
  float a = 0.5;
  for (int i = 0; i < 5; ++i) {
    if (i >= octaves) break;
    v += a * Noise(p);
    p = p * 2.03 + vec2(17.1, 9.2);
    a *= 0.5;
  }
  return v;
}

vec3 Sky(vec3 d) {
  float h = d.y;
  vec3 col = h >= 0.0 ? mix(uSkyHorizon.rgb, uSkyTop.rgb, pow(clamp(h, 0.0, 1.0), 0.55))
                      : mix(uSkyHorizon.rgb, uSkyBottom.rgb, pow(clamp(-h, 0.0, 1.0), 0.4));
  float cs = dot(d, uSunDir);
  vec3 sun = uSunDisc.rgb * uSunDisc.a;
  col += sun * (pow(max(cs, 0.0), 300.0) * 0.5 + pow(max(cs, 0.0), 14.0) * 0.07);
  if (uStars > 0.0 && h > 0.0) {
    vec3 q = d * 170.0;
    vec3 cell = floor(q);
    float r = Hash13(cell);
    if (r > 1.0 - 0.035 * uStars) {
      vec3 c = cell + 0.5 + (vec3(Hash13(cell + 1.7), Hash13(cell + 3.1), Hash13(cell + 5.3)) - 0.5) * 0.5;
      float s = smoothstep(0.38, 0.0, length(q - c));
      col += vec3(0.9, 0.93, 1.0) * s * (0.35 + 0.65 * fract(r * 97.0)) * smoothstep(0.02, 0.25, h);
    }
  }
  float cover = 0.0;
  if (uClouds > 0.0 && h > 0.0 && uQuality > 1) {
    vec2 p = d.xz / (h + 0.12) * 1.1 + vec2(uTime * 0.004, uTime * 0.0015);
    float n = Fbm(p, uQuality > 2 ? 5 : 3);
    float threshold = mix(0.72, 0.30, uClouds);
    cover = smoothstep(threshold, threshold + 0.18, n) * smoothstep(0.0, 0.22, h);
    float shade = 0.78 + 0.22 * smoothstep(threshold, threshold + 0.4, n);
    vec3 cc = uCloudColor.rgb * shade + sun * pow(max(cs, 0.0), 10.0) * 0.35;
    col = mix(col, cc, cover * 0.92);
  }
  float disc = smoothstep(cos(uSunSize), cos(uSunSize * 0.75), cs);
  col += sun * disc * 1.6 * (1.0 - cover * 0.85);
  float haze = pow(1.0 - min(abs(h), 1.0), 9.0) * uHorizonFog * uFog;
  if (h < 0.0) haze = max(haze, uHorizonFog * uFog);
  return mix(col, uFogColor.rgb, haze);
}
#else
uniform vec4 uColor;
uniform vec4 uEmission;
uniform vec4 uFresnelColor;
uniform vec4 uTint;
uniform float uFresnelPower;
uniform float uSpecular;
uniform int uBlend;  // 0 opaque, 1 alpha, 2 additive
uniform sampler2D uMainTex;
uniform sampler2D uDecalTex;
#ifdef LIT
uniform int uLightCount;
uniform vec4 uLightPos[4];    // xyz, range
uniform vec4 uLightDir[4];    // xyz, cos outer (-2: point)
uniform vec4 uLightColor[4];  // rgb, cos inner
#endif

float FogAmount(float d) {
  float f;
  if (uFogParams.w < 0.5) {
    f = (d - uFogParams.x) / max(uFogParams.y - uFogParams.x, 0.001);
  } else if (uFogParams.w < 1.5) {
    f = 1.0 - exp(-uFogParams.z * d);
  } else {
    float k = uFogParams.z * d;
    f = 1.0 - exp(-k * k);
  }
  return clamp(f, 0.0, 1.0) * uFog;
}
#endif

void main() {
#ifdef SKY
  fragColor = vec4(Sky(normalize(vPos)), 1.0);
#else
  vec4 base = uColor * vColor * texture(uMainTex, vUv);
  vec4 decal = texture(uDecalTex, vUv);
  base.rgb = mix(base.rgb, decal.rgb, decal.a);
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  float dist = length(vPos);
  vec3 v = -vPos / max(dist, 0.0001);
  vec3 col;
#ifdef LIT
  vec3 diffuse = uAmbient + uSunColor * max(dot(n, uSunDir), 0.0);
  vec3 spec = vec3(0.0);
  for (int i = 0; i < 4; ++i) {
    if (i >= uLightCount) break;
    vec3 L = uLightPos[i].xyz - vPos;
    float d = length(L);
    L /= max(d, 0.0001);
    float r = uLightPos[i].w;
    float att = clamp(1.0 - (d * d) / (r * r), 0.0, 1.0);
    att *= att;
    if (uLightDir[i].w > -1.5) att *= smoothstep(uLightDir[i].w, uLightColor[i].w, dot(-L, uLightDir[i].xyz));
    diffuse += uLightColor[i].rgb * max(dot(n, L), 0.0) * att;
    if (uSpecular > 0.0) {
      vec3 hv = normalize(L + v);
      spec += uLightColor[i].rgb * pow(max(dot(n, hv), 0.0), 40.0) * uSpecular * att;
    }
  }
  col = base.rgb * uTint.rgb * diffuse + spec;
#else
  col = base.rgb * uTint.rgb;
#endif
  if (uFresnelPower > 0.0) col += uFresnelColor.rgb * pow(1.0 - clamp(dot(n, v), 0.0, 1.0), uFresnelPower);
  float f = FogAmount(dist);
  vec3 emission = uEmission.rgb * vColor.rgb;
  if (uBlend == 2) {
    col = (col + emission) * (1.0 - f);
  } else {
    col = mix(col, uFogColor.rgb, f) + emission * (1.0 - 0.5 * f);
  }
  fragColor = vec4(col, base.a);
#endif
}
)";

// Maps pixels straight to clip space and flips y, since pixel rows grow downward while clip y
// grows upward: on a 1280 by 720 screen, (640, 180) lands at (0, 0.5). uScreen must be non-zero
// and in the same units as aPos, or quads come out scaled. With w fixed at 1, uDepth is the final
// normalized depth, so a probe placed at 1 can be hidden by any nearer geometry when depth testing
// is on.
const char* const kUiVertex = R"(
layout(location = 0) in vec2 aPos;  // pixels, origin top-left
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
uniform float uDepth;  // 0 for the UI; the far plane for flare occlusion probes
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, uDepth, 1.0);
}
)";

// Multiplies texel and vertex colour, alpha included, and applies no light or fog. A plain
// coloured quad therefore needs a white texture bound, and fading a quad means lowering its vertex
// alpha, with the blend state deciding how that alpha is used.
const char* const kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = texture(uTex, vUv) * vColor; }
)";

}  // namespace engine::shaders
