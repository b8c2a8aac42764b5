/*
 * Holds the GLSL bodies of the renderer's programs and joins them with shared chunks into named
 * vertex and fragment sources. The chunks come first in each Compose list because GLSL needs a
 * function declared before it is called. Lit, shadow, particle and line programs have vertex
 * shaders of their own; the others share one fullscreen vertex shader and work per pixel. The
 * screen programs are shaped to feed one another: depth gives occlusion, which is blurred and
 * multiplied into the colour, and bright colour is filtered, shrunk and enlarged into the bloom
 * that the final program adds.
 */
#include "platform/render/render_shaders.h"

#include "platform/render/shader_chunks.h"

namespace engine::shaders {

using chunks::Compose;

namespace {

// Normals go through the inverse transpose of the model matrix so that they stay perpendicular
// under uneven scale: with a scale of (2, 1, 1), the normal (1, 1, 0) becomes (0.5, 1, 0). The
// length changes too, which is why the fragment shader normalises it again.
const char* kLitVS = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec4 vShadowPos;
void main() {
  mat4 model = InstanceModel();
  vec4 world = model * vec4(aPosition, 1.0);
  vWorldPos = world.xyz;
  vNormal = transpose(inverse(mat3(model))) * aNormal;
  vUv = aUv;
  vShadowPos = uLightViewProj * world;
  gl_Position = uViewProj * world;
}
)";

// Normals of back faces are flipped so that both sides are lit. Unlit surfaces skip stripes, grid,
// shadow and lighting, but still get emission and fog. Emission is added after lighting, so shadow
// does not darken it. Stripes are applied before the grid, which works on the striped colour.
// uCameraPos is used here but declared in a chunk, so the chunk list cannot be trimmed by looking
// at the calls alone.
const char* kLitFS = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
in vec4 vShadowPos;
layout(location = 0) out vec4 fragColor;
uniform vec4 uColor;          // linear rgb, alpha
uniform vec3 uEmission;       // linear
uniform sampler2D uTexture;
uniform int uHasTexture;
uniform vec2 uTiling;
uniform int uUnlit;
uniform int uGrid;
uniform int uStripes;
uniform float uStripeWidth;
uniform vec3 uStripeColor;
uniform float uSpecular;
void main() {
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec4 base = uColor;
  if (uHasTexture == 1) {
    base *= SampleImage(uTexture, vUv * uTiling);
  }
  vec3 albedo = base.rgb;
  vec3 color;
  if (uUnlit == 1) {
    color = albedo + uEmission;
  } else {
    if (uStripes == 1) albedo = StripedAlbedo(albedo, uStripeColor, vWorldPos, uStripeWidth);
    if (uGrid == 1) albedo = GreyboxAlbedo(albedo, n, vWorldPos);
    float shadow = ShadowAt(vShadowPos, SunFacing(n));
    color = Lighting(albedo, n, vWorldPos, uSpecular, shadow) + uEmission;
  }
  fragColor = vec4(ApplyFog(color, length(vWorldPos - uCameraPos)), base.a);
}
)";

// The position must be computed as vShadowPos is in the lit vertex shader, with the same instance
// matrix and light matrix, or shadows would shift away from their casters.
const char* kShadowVS = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * (InstanceModel() * vec4(aPosition, 1.0)); }
)";

// There is no texture lookup or discard, so a surface casts the shadow of its full geometry, even
// where its texture is clear.
const char* kShadowFS = R"(
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// The view direction runs from the camera through the pixel at depth 1. Exponents below 1 make the
// gradient leave the horizon colour quickly: at dir.y = 0.1 the top colour already has a share of
// about 0.25. Below the horizon dir.y is negated because pow is undefined for a negative base. The
// sun is a tight disc plus a wide glow; the disc term falls from 6 at the centre to about 0.2 five
// degrees away, which relies on uSunDir having unit length.
const char* kSkyFS = R"(
in vec2 vUv;
layout(location = 0) out vec4 fragColor;
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
uniform int uSun;
uniform vec3 uSunDir;    // toward the sun
uniform vec3 uSunColor;
void main() {
  vec3 dir = normalize(Unproject(uInvViewProj, vUv, 1.0) - uCameraPos);
  vec3 c = dir.y > 0.0 ? mix(uHorizon, uTop, pow(dir.y, 0.6)) : mix(uHorizon, uBottom, pow(-dir.y, 0.4));
  if (uSun == 1) {
    float s = max(dot(dir, uSunDir), 0.0);
    c += uSunColor * (pow(s, 900.0) * 6.0 + pow(s, 12.0) * 0.12);
  }
  fragColor = vec4(c, 1.0);
}
)";

// Builds a quad that faces the camera by moving the particle's centre along the camera's right and
// up vectors. Corners are expected from -0.5 to 0.5, which makes aPosSize.w the full width and
// maps vUv to 0 to 1.
const char* kParticleVS = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aPosSize;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uCamRight;
uniform vec3 uCamUp;
out vec2 vUv;
out vec4 vColor;
void main() {
  vec3 world = aPosSize.xyz + (uCamRight * aCorner.x + uCamUp * aCorner.y) * aPosSize.w;
  vUv = aCorner + 0.5;
  vColor = aColor;
  gl_Position = uViewProj * vec4(world, 1.0);
}
)";

// Particle colour, tint and texture multiply together. Fragments with an alpha of 0.002 or less
// are discarded, so they write neither colour nor depth.
const char* kParticleFS = R"(
in vec2 vUv;
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
uniform sampler2D uTexture;
uniform int uHasTexture;
uniform vec4 uTint;
void main() {
  vec4 c = vColor * uTint;
  if (uHasTexture == 1) {
    c *= SampleImage(uTexture, vUv);
  } else {
    c.a *= smoothstep(0.5, 0.15, length(vUv - 0.5));
  }
  if (c.a <= 0.002) discard;
  fragColor = c;
}
)";

// Vertices are taken as world positions; there is no model matrix.
const char* kLineVS = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

const char* kLineFS = R"(
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// Half-size SSAO from the scene's depth: r = ambient light left (1 = open), g = view depth (for
// the depth-aware blur). Every depth read is one whole texel, and every position is rebuilt at the
// centre of the texel it was read from. (Reading at a half-size pixel's centre lands exactly
// between two texels, where rounding picks either side depending on the picture size; a position
// rebuilt at one place from the depth of another lies off its surface and tilts the normal, and
// rows of false occlusion follow.)
const char* kAmbientOcclusionFS = R"(
layout(location = 0) out vec4 fragColor;
uniform sampler2D uDepth;
uniform mat4 uProj;
uniform mat4 uInvProj;
uniform vec3 uKernel[12];
uniform float uRadius;
uniform float uIntensity;
vec3 ViewPosAt(ivec2 texel) {
  ivec2 size = textureSize(uDepth, 0);
  texel = clamp(texel, ivec2(0), size - 1);
  return Unproject(uInvProj, (vec2(texel) + 0.5) / vec2(size), texelFetch(uDepth, texel, 0).r);
}
void main() {
  ivec2 size = textureSize(uDepth, 0);
  ivec2 centre = min(ivec2(gl_FragCoord.xy) * 2, size - 1);
  if (texelFetch(uDepth, centre, 0).r >= 1.0) { fragColor = vec4(1.0, 65000.0, 0.0, 1.0); return; }
  vec3 P = ViewPosAt(centre);
  vec3 dx1 = ViewPosAt(centre + ivec2(1, 0)) - P;
  vec3 dx2 = P - ViewPosAt(centre - ivec2(1, 0));
  vec3 dy1 = ViewPosAt(centre + ivec2(0, 1)) - P;
  vec3 dy2 = P - ViewPosAt(centre - ivec2(0, 1));
  vec3 ddx = abs(dx1.z) < abs(dx2.z) ? dx1 : dx2;
  vec3 ddy = abs(dy1.z) < abs(dy2.z) ? dy1 : dy2;
  vec3 N = normalize(cross(ddx, ddy));
  if (dot(N, P) > 0.0) N = -N;  // facing the camera (at the origin)
  float a = Hash(gl_FragCoord.xy) * 6.2831853;
  vec3 r = vec3(cos(a), sin(a), 0.0);
  vec3 T = normalize(r - N * dot(r, N) + vec3(1e-4));
  vec3 B = cross(N, T);
  mat3 tbn = mat3(T, B, N);
  float occ = 0.0;
  for (int i = 0; i < 12; ++i) {
    vec3 s = P + tbn * uKernel[i] * uRadius;
    vec4 c = uProj * vec4(s, 1.0);
    vec2 suv = c.xy / c.w * 0.5 + 0.5;
    vec3 Q = ViewPosAt(ivec2(floor(suv * vec2(size))));
    float range = smoothstep(0.0, 1.0, uRadius / max(abs(P.z - Q.z), 1e-4));
    occ += (Q.z <= s.z - 0.03 ? 1.0 : 0.0) * range;
  }
  float ao = clamp(1.0 - occ / 12.0 * uIntensity, 0.0, 1.0);
  fragColor = vec4(ao, P.z, 0.0, 1.0);
}
)";

// One direction of the separable, depth-aware blur of the AO picture: a 9-tap Gaussian whose taps
// fade out as their depth departs from the centre's, so occlusion does not bleed across edges.
const char* kAmbientOcclusionBlurFS = R"(
layout(location = 0) out vec4 fragColor;
uniform sampler2D uAO;
uniform ivec2 uStep;
void main() {
  const float kWeights[5] = float[5](0.2270, 0.1946, 0.1216, 0.0541, 0.0162);
  ivec2 size = textureSize(uAO, 0);
  ivec2 p = ivec2(gl_FragCoord.xy);
  vec2 c = texelFetch(uAO, p, 0).rg;
  float tolerance = 0.05 * c.g + 0.05;
  float sum = 0.0;
  float weight = 0.0;
  for (int i = -4; i <= 4; ++i) {
    vec2 t = texelFetch(uAO, clamp(p + uStep * i, ivec2(0), size - 1), 0).rg;
    float w = kWeights[abs(i)] * clamp(1.0 - abs(t.g - c.g) / tolerance, 0.0, 1.0);
    sum += t.r * w;
    weight += w;
  }
  fragColor = vec4(sum / max(weight, 1e-4), c.g, 0.0, 1.0);
}
)";

// Multiplies the filtered AO into the scene's colour (blended: destination times this colour).
const char* kAmbientOcclusionApplyFS = R"(
in vec2 vUv;
layout(location = 0) out vec4 fragColor;
uniform sampler2D uAO;
uniform vec2 uAOTexel;
void main() { fragColor = vec4(vec3(Box4(uAO, vUv, 0.75 * uAOTexel).r), 1.0); }
)";

// Rebuilds the world position from depth and projects it with the previous frame's matrix, so the
// smear follows the camera's movement and not that of single objects. Movement under a quarter of
// a pixel, or a point behind the previous camera, returns the sharp colour. Longer smears are cut
// to uMaxPixels: 100 pixels with a limit of 40 are scaled by 0.4. The samples are centred on the
// pixel; five of them sit at -0.5, -0.25, 0, 0.25 and 0.5 of the movement.
const char* kMotionBlurFS = R"(
in vec2 vUv;
layout(location = 0) out vec4 fragColor;
uniform sampler2D uColor;
uniform sampler2D uDepth;
uniform mat4 uInvViewProj;
uniform mat4 uPrevViewProj;
uniform float uIntensity;   // the shutter, times 1/60 s over this frame's time
uniform int uSamples;
uniform float uMaxPixels;
void main() {
  vec2 size = vec2(textureSize(uColor, 0));
  float d = texture(uDepth, vUv).r;
  vec4 prev = uPrevViewProj * vec4(Unproject(uInvViewProj, vUv, d), 1.0);
  vec2 puv = prev.xy / max(prev.w, 1e-4) * 0.5 + 0.5;
  vec2 vel = (vUv - puv) * uIntensity;
  float pixels = length(vel * size);
  if (prev.w <= 0.0 || pixels < 0.25) {  // no motion worth a smear
    fragColor = vec4(texelFetch(uColor, ivec2(gl_FragCoord.xy), 0).rgb, 1.0);
    return;
  }
  if (pixels > uMaxPixels) vel *= uMaxPixels / pixels;
  vec3 sum = vec3(0.0);
  for (int i = 0; i < uSamples; ++i) {
    float t = float(i) / float(max(uSamples - 1, 1)) - 0.5;
    sum += texture(uColor, vUv + vel * t).rgb;
  }
  fragColor = vec4(sum / float(max(uSamples, 1)), 1.0);
}
)";

// Brightness is the largest channel, so a saturated colour can bloom as well as white. The knee
// softens the cut: with a threshold of 1, brightness 0.5 gives nothing, 1 keeps about an eighth
// and 2 keeps half. The 1e-4 terms avoid division by zero for black pixels or a zero threshold,
// and the limit of 64 keeps one extreme pixel from flooding the bloom.
const char* kBloomPrefilterFS = R"(
in vec2 vUv;
layout(location = 0) out vec4 fragColor;
uniform sampler2D uSource;
uniform vec2 uTexel;
uniform float uThreshold;
void main() {
  vec3 c = Box4(uSource, vUv, 0.5 * uTexel);
  float b = max(c.r, max(c.g, c.b));
  float knee = uThreshold * 0.5;
  float soft = clamp(b - uThreshold + knee, 0.0, 2.0 * knee);
  soft = soft * soft / (4.0 * knee + 1e-4);
  float k = max(soft, b - uThreshold) / max(b, 1e-4);
  fragColor = vec4(min(c * k, vec3(64.0)), 1.0);
}
)";

const char* kBloomDownFS = R"(
in vec2 vUv;
layout(location = 0) out vec4 fragColor;
uniform sampler2D uSource;
uniform vec2 uTexel;
void main() { fragColor = vec4(Box4(uSource, vUv, uTexel), 1.0); }
)";

// The weights are 4 for the centre, 2 for each of four sides and 4 for the Box4 sample. They add
// up to the divisor 16, so a change to one weight needs a matching divisor.
const char* kBloomUpFS = R"(
in vec2 vUv;
layout(location = 0) out vec4 fragColor;
uniform sampler2D uSource;
uniform vec2 uTexel;
void main() {
  vec3 c = texture(uSource, vUv).rgb * 4.0;
  c += (texture(uSource, vUv + vec2(-1.0, 0.0) * uTexel).rgb + texture(uSource, vUv + vec2(1.0, 0.0) * uTexel).rgb +
        texture(uSource, vUv + vec2(0.0, -1.0) * uTexel).rgb + texture(uSource, vUv + vec2(0.0, 1.0) * uTexel).rgb) * 2.0;
  c += Box4(uSource, vUv, uTexel) * 4.0;
  fragColor = vec4(c / 16.0, 1.0);
}
)";

// The order matters. Bloom is added inside Scene, so lens distortion and colour fringes move it
// together with the picture. Exposure and filter act on linear colour before the gamma step,
// contrast and saturation on display values after it: contrast 20 moves 0.75 to 0.8, and
// saturation -100 gives grey. The clamp before pow keeps negative input out. The vignette radius
// is 0 at the centre and 1 in the corners. Dither of at most half an 8-bit step comes last, to
// break up banding in smooth gradients.
const char* kFinalFS = R"(
in vec2 vUv;
layout(location = 0) out vec4 fragColor;
uniform sampler2D uScene;
uniform sampler2D uBloom;
uniform int uBloomOn;
uniform float uBloomIntensity;
uniform int uLens;
uniform float uLensK;
uniform float uLensScale;
uniform int uChroma;
uniform float uChromaAmount;
uniform int uGrading;
uniform float uSaturation;
uniform float uContrast;
uniform float uExposure;
uniform vec3 uFilter;
uniform int uVignette;
uniform float uVigIntensity;
uniform float uVigSmooth;
uniform vec3 uVigColor;

vec2 Distort(vec2 uv) {
  if (uLens == 0) return uv;
  vec2 c = uv - 0.5;
  float f = max(1.0 + uLensK * dot(c, c), 0.05);
  return 0.5 + c * f / uLensScale;
}
vec3 Scene(vec2 uv) {
  uv = clamp(uv, vec2(0.0), vec2(1.0));
  vec3 c = texture(uScene, uv).rgb;
  if (uBloomOn == 1) c += texture(uBloom, uv).rgb * uBloomIntensity;
  return c;
}
void main() {
  vec3 col;
  if (uChroma == 1) {
    vec2 off = (vUv - 0.5) * uChromaAmount;
    col = vec3(Scene(Distort(vUv - off)).r, Scene(Distort(vUv)).g, Scene(Distort(vUv + off)).b);
  } else {
    col = Scene(Distort(vUv));
  }
  if (uGrading == 1) col *= exp2(uExposure) * uFilter;
  col = pow(clamp(col, 0.0, 1.0), vec3(1.0 / 2.2));
  if (uGrading == 1) {
    col = (col - 0.5) * (1.0 + uContrast / 100.0) + 0.5;
    float l = dot(col, vec3(0.2126, 0.7152, 0.0722));
    col = vec3(l) + (col - vec3(l)) * (1.0 + uSaturation / 100.0);
  }
  if (uVignette == 1) {
    float r = length(vUv - 0.5) * 1.41421356;
    float v = clamp(uVigIntensity * pow(r, mix(5.0, 1.2, uVigSmooth)) * 1.4, 0.0, 1.0);
    col = mix(col, uVigColor, v);
  }
  float dither = (Hash(gl_FragCoord.xy) - 0.5) / 255.0;
  fragColor = vec4(clamp(col, 0.0, 1.0) + dither, 1.0);
}
)";

}  // namespace

const Source kLit{"lit", Compose({chunks::kInstanceModel, kLitVS}),
                  Compose({chunks::kColorSpace, chunks::kGreybox, chunks::kShadowLookup, chunks::kLighting, chunks::kFog,
                           kLitFS})};
const Source kShadow{"shadow", Compose({chunks::kInstanceModel, kShadowVS}), kShadowFS};
const Source kSky{"sky", chunks::kFullscreenVertex, Compose({chunks::kUnproject, kSkyFS})};
const Source kParticle{"particle", kParticleVS, Compose({chunks::kColorSpace, kParticleFS})};
const Source kLine{"line", kLineVS, kLineFS};
// View depth grows away from the camera: a kernel point counts as hidden when the surface seen at
// its pixel is at least 0.03 nearer. Surfaces much nearer or farther than uRadius count less; at
// twice the radius the weight is 0.5. The normal uses the smaller depth step on each axis so that
// it does not reach across an edge. Background pixels report open light and a depth of 65000.
const Source kAmbientOcclusion{"ambient occlusion", chunks::kFullscreenVertex,
                               Compose({chunks::kHash, chunks::kUnproject, kAmbientOcclusionFS})};
// The tolerance grows with distance: at depth 10 it is 0.55, so a tap 0.275 away in depth gets
// half its weight. Dividing by the summed weight keeps brightness steady when taps drop out, and
// depth is passed on unchanged for the pass in the other direction.
const Source kAmbientOcclusionBlur{"ambient occlusion blur", chunks::kFullscreenVertex, kAmbientOcclusionBlurFS};
const Source kAmbientOcclusionApply{"ambient occlusion apply", chunks::kFullscreenVertex,
                                    Compose({chunks::kBox4, kAmbientOcclusionApplyFS})};
const Source kMotionBlur{"motion blur", chunks::kFullscreenVertex, Compose({chunks::kUnproject, kMotionBlurFS})};
const Source kBloomPrefilter{"bloom prefilter", chunks::kFullscreenVertex, Compose({chunks::kBox4, kBloomPrefilterFS})};
const Source kBloomDown{"bloom down", chunks::kFullscreenVertex, Compose({chunks::kBox4, kBloomDownFS})};
const Source kBloomUp{"bloom up", chunks::kFullscreenVertex, Compose({chunks::kBox4, kBloomUpFS})};
const Source kFinal{"final", chunks::kFullscreenVertex, Compose({chunks::kHash, kFinalFS})};

// The list is kept by hand, so a new program must be added here too. It returns copies of the
// sources.
std::vector<Source> All() {
  return {kLit, kShadow, kSky, kParticle, kLine, kAmbientOcclusion, kAmbientOcclusionBlur, kAmbientOcclusionApply, kMotionBlur, kBloomPrefilter, kBloomDown, kBloomUp, kFinal};
}

}  // namespace engine::shaders
