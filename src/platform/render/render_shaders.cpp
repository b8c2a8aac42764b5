#include "platform/render/render_shaders.h"

namespace engine::shaders {

namespace {

const char* kFullscreenVS = R"(
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kLitVS = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec4 vShadowPos;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  vWorldPos = world.xyz;
  vNormal = transpose(inverse(mat3(model))) * aNormal;
  vUv = aUv;
  vShadowPos = uLightViewProj * world;
  gl_Position = uViewProj * world;
}
)";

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
uniform float uGridSize;
uniform float uSpecular;
uniform vec3 uLightDir;       // the way the light travels
uniform vec3 uLightColor;     // linear, times intensity
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uCameraPos;
uniform int uFog;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform int uShadows;
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;
uniform float uShadowStrength;

float Checker(vec2 p) {
  vec2 c = floor(p);
  return mod(c.x + c.y, 2.0);
}
float GridLine(vec2 p, float width) {
  vec2 w = max(fwidth(p), vec2(1e-4));
  vec2 g = abs(fract(p - 0.5) - 0.5) / w;
  return (1.0 - min(min(g.x, g.y) / width, 1.0)) * clamp(1.0 - max(w.x, w.y) * 2.0, 0.0, 1.0);
}
float ShadowAt(float ndl) {
  vec3 p = vShadowPos.xyz / vShadowPos.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float bias = mix(0.0025, 0.0006, ndl);
  float sum = 0.0;
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x)
      sum += texture(uShadowMap, vec3(p.xy + vec2(float(x), float(y)) * uShadowTexel, p.z - bias));
  return mix(1.0, sum / 9.0, uShadowStrength);
}
void main() {
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec4 base = uColor;
  if (uHasTexture == 1) {
    vec4 t = texture(uTexture, vUv * uTiling);
    base *= vec4(pow(t.rgb, vec3(2.2)), t.a);
  }
  vec3 albedo = base.rgb;
  vec3 color;
  if (uUnlit == 1) {
    color = albedo + uEmission;
  } else {
    if (uGrid == 1) {
      // World-space greybox pattern, projected along the dominant axes of the surface.
      vec3 w = pow(abs(n), vec3(4.0));
      w /= (w.x + w.y + w.z);
      vec3 p = vWorldPos / uGridSize;
      vec3 q = p * 0.25;
      float chk = Checker(p.yz) * w.x + Checker(p.xz) * w.y + Checker(p.xy) * w.z;
      float fine = GridLine(p.yz, 1.0) * w.x + GridLine(p.xz, 1.0) * w.y + GridLine(p.xy, 1.0) * w.z;
      float major = GridLine(q.yz, 1.5) * w.x + GridLine(q.xz, 1.5) * w.y + GridLine(q.xy, 1.5) * w.z;
      albedo *= (1.0 - 0.07 * chk) * (1.0 - 0.10 * fine - 0.16 * major);
      // Walls read a touch cooler than floors, so shapes separate at a glance.
      albedo *= mix(vec3(0.93, 0.96, 1.0), vec3(1.0), abs(n.y));
    }
    float ndl = max(dot(n, -uLightDir), 0.0);
    float shadow = uShadows == 1 ? ShadowAt(ndl) : 1.0;
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    vec3 v = normalize(uCameraPos - vWorldPos);
    vec3 h = normalize(v - uLightDir);
    float spec = pow(max(dot(n, h), 0.0), 48.0) * uSpecular * step(0.0, ndl);
    color = albedo * (ambient + uLightColor * ndl * shadow) + uLightColor * spec * shadow * ndl + uEmission;
  }
  if (uFog == 1) {
    float d = length(vWorldPos - uCameraPos);
    float f = clamp((d - uFogRange.x) / max(uFogRange.y - uFogRange.x, 1e-3), 0.0, 1.0);
    color = mix(color, uFogColor, f);
  }
  fragColor = vec4(color, base.a);
}
)";

const char* kShadowVS = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
uniform mat4 uLightViewProj;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  gl_Position = uLightViewProj * (model * vec4(aPosition, 1.0));
}
)";

const char* kShadowFS = R"(
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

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
  vec4 p = uInvViewProj * vec4(vUv * 2.0 - 1.0, 1.0, 1.0);
  vec3 dir = normalize(p.xyz / p.w - uCameraPos);
  vec3 c = dir.y > 0.0 ? mix(uHorizon, uTop, pow(dir.y, 0.6)) : mix(uHorizon, uBottom, pow(-dir.y, 0.4));
  if (uSun == 1) {
    float s = max(dot(dir, uSunDir), 0.0);
    c += uSunColor * (pow(s, 900.0) * 6.0 + pow(s, 12.0) * 0.12);
  }
  fragColor = vec4(c, 1.0);
}
)";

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
    vec4 t = texture(uTexture, vUv);
    c *= vec4(pow(t.rgb, vec3(2.2)), t.a);
  } else {
    c.a *= smoothstep(0.5, 0.15, length(vUv - 0.5));
  }
  if (c.a <= 0.002) discard;
  fragColor = c;
}
)";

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

const char* kAmbientOcclusionFS = R"(
in vec2 vUv;
layout(location = 0) out vec4 fragColor;
uniform sampler2D uDepth;
uniform mat4 uProj;
uniform mat4 uInvProj;
uniform vec3 uKernel[12];
uniform float uRadius;
uniform float uIntensity;
uniform vec2 uTexel;
vec3 ViewPos(vec2 uv) {
  float d = texture(uDepth, uv).r;
  vec4 p = uInvProj * vec4(uv * 2.0 - 1.0, d * 2.0 - 1.0, 1.0);
  return p.xyz / p.w;
}
float Hash(vec2 p) { return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453); }
void main() {
  float d = texture(uDepth, vUv).r;
  if (d >= 1.0) { fragColor = vec4(1.0); return; }
  vec3 P = ViewPos(vUv);
  vec3 dx1 = ViewPos(vUv + vec2(uTexel.x, 0.0)) - P;
  vec3 dx2 = P - ViewPos(vUv - vec2(uTexel.x, 0.0));
  vec3 dy1 = ViewPos(vUv + vec2(0.0, uTexel.y)) - P;
  vec3 dy2 = P - ViewPos(vUv - vec2(0.0, uTexel.y));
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
    float sz = ViewPos(suv).z;
    float range = smoothstep(0.0, 1.0, uRadius / max(abs(P.z - sz), 1e-4));
    occ += (sz <= s.z - 0.03 ? 1.0 : 0.0) * range;
  }
  float ao = clamp(1.0 - occ / 12.0 * uIntensity, 0.0, 1.0);
  fragColor = vec4(ao, ao, ao, 1.0);
}
)";

const char* kMotionBlurFS = R"(
in vec2 vUv;
layout(location = 0) out vec4 fragColor;
uniform sampler2D uColor;
uniform sampler2D uDepth;
uniform mat4 uInvViewProj;
uniform mat4 uPrevViewProj;
uniform float uIntensity;
uniform int uSamples;
uniform vec2 uTexel;
void main() {
  float d = texture(uDepth, vUv).r;
  vec4 w = uInvViewProj * vec4(vUv * 2.0 - 1.0, d * 2.0 - 1.0, 1.0);
  w /= w.w;
  vec4 prev = uPrevViewProj * w;
  vec2 puv = prev.xy / max(prev.w, 1e-4) * 0.5 + 0.5;
  vec2 vel = (vUv - puv) * uIntensity;
  float len = length(vel);
  if (prev.w <= 0.0 || len < 0.25 * uTexel.x) {  // no motion worth a smear
    fragColor = vec4(texelFetch(uColor, ivec2(gl_FragCoord.xy), 0).rgb, 1.0);
    return;
  }
  if (len > 0.06) vel *= 0.06 / len;
  vec3 sum = vec3(0.0);
  for (int i = 0; i < uSamples; ++i) {
    float t = float(i) / float(max(uSamples - 1, 1)) - 0.5;
    sum += texture(uColor, vUv + vel * t).rgb;
  }
  fragColor = vec4(sum / float(max(uSamples, 1)), 1.0);
}
)";

const char* kBloomPrefilterFS = R"(
in vec2 vUv;
layout(location = 0) out vec4 fragColor;
uniform sampler2D uSource;
uniform vec2 uTexel;
uniform float uThreshold;
void main() {
  vec3 c = texture(uSource, vUv + vec2(-0.5, -0.5) * uTexel).rgb + texture(uSource, vUv + vec2(0.5, -0.5) * uTexel).rgb +
           texture(uSource, vUv + vec2(-0.5, 0.5) * uTexel).rgb + texture(uSource, vUv + vec2(0.5, 0.5) * uTexel).rgb;
  c *= 0.25;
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
void main() {
  vec3 c = texture(uSource, vUv + vec2(-1.0, -1.0) * uTexel).rgb + texture(uSource, vUv + vec2(1.0, -1.0) * uTexel).rgb +
           texture(uSource, vUv + vec2(-1.0, 1.0) * uTexel).rgb + texture(uSource, vUv + vec2(1.0, 1.0) * uTexel).rgb;
  fragColor = vec4(c * 0.25, 1.0);
}
)";

const char* kBloomUpFS = R"(
in vec2 vUv;
layout(location = 0) out vec4 fragColor;
uniform sampler2D uSource;
uniform vec2 uTexel;
void main() {
  vec3 c = texture(uSource, vUv).rgb * 4.0;
  c += (texture(uSource, vUv + vec2(-1.0, 0.0) * uTexel).rgb + texture(uSource, vUv + vec2(1.0, 0.0) * uTexel).rgb +
        texture(uSource, vUv + vec2(0.0, -1.0) * uTexel).rgb + texture(uSource, vUv + vec2(0.0, 1.0) * uTexel).rgb) * 2.0;
  c += texture(uSource, vUv + vec2(-1.0, -1.0) * uTexel).rgb + texture(uSource, vUv + vec2(1.0, -1.0) * uTexel).rgb +
       texture(uSource, vUv + vec2(-1.0, 1.0) * uTexel).rgb + texture(uSource, vUv + vec2(1.0, 1.0) * uTexel).rgb;
  fragColor = vec4(c / 16.0, 1.0);
}
)";

const char* kFinalFS = R"(
in vec2 vUv;
layout(location = 0) out vec4 fragColor;
uniform sampler2D uScene;
uniform sampler2D uBloom;
uniform sampler2D uAO;
uniform int uAOOn;
uniform vec2 uAOTexel;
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
float AOAt(vec2 uv) {
  return 0.25 * (texture(uAO, uv + vec2(-0.75, -0.75) * uAOTexel).r + texture(uAO, uv + vec2(0.75, -0.75) * uAOTexel).r +
                 texture(uAO, uv + vec2(-0.75, 0.75) * uAOTexel).r + texture(uAO, uv + vec2(0.75, 0.75) * uAOTexel).r);
}
vec3 Scene(vec2 uv) {
  uv = clamp(uv, vec2(0.0), vec2(1.0));
  vec3 c = texture(uScene, uv).rgb;
  if (uAOOn == 1) c *= AOAt(uv);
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
  float dither = (fract(sin(dot(gl_FragCoord.xy, vec2(12.9898, 78.233))) * 43758.5453) - 0.5) / 255.0;
  fragColor = vec4(clamp(col, 0.0, 1.0) + dither, 1.0);
}
)";

}  // namespace

const Source kLit{"lit", kLitVS, kLitFS};
const Source kShadow{"shadow", kShadowVS, kShadowFS};
const Source kSky{"sky", kFullscreenVS, kSkyFS};
const Source kParticle{"particle", kParticleVS, kParticleFS};
const Source kLine{"line", kLineVS, kLineFS};
const Source kAmbientOcclusion{"ambient occlusion", kFullscreenVS, kAmbientOcclusionFS};
const Source kMotionBlur{"motion blur", kFullscreenVS, kMotionBlurFS};
const Source kBloomPrefilter{"bloom prefilter", kFullscreenVS, kBloomPrefilterFS};
const Source kBloomDown{"bloom down", kFullscreenVS, kBloomDownFS};
const Source kBloomUp{"bloom up", kFullscreenVS, kBloomUpFS};
const Source kFinal{"final", kFullscreenVS, kFinalFS};

std::vector<Source> All() {
  return {kLit, kShadow, kSky, kParticle, kLine, kAmbientOcclusion, kMotionBlur, kBloomPrefilter, kBloomDown, kBloomUp, kFinal};
}

}  // namespace engine::shaders
