/*
 * Holds GLSL source pieces as plain strings, which Compose joins into the text of a shader stage.
 * The C++ side only concatenates; the work happens on the GPU, with uniforms set by passes such as
 * BeginLit. Lighting and fog expect linear colours, which SampleImage provides for textures.
 */
#include "platform/render/shader_chunks.h"

namespace engine::shaders::chunks {

// Vertices 0, 1 and 2 give p = (0,0), (2,0) and (0,2), so the corners land at (-1,-1), (3,-1) and
// (-1,3). The part inside the screen has vUv from 0 to 1.
const char* const kFullscreenVertex = R"(
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The four attributes are the matrix's columns, so the instance buffer must hold it column by
// column, as glm does.
const char* const kInstanceModel = R"(
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
mat4 InstanceModel() { return mat4(aModel0, aModel1, aModel2, aModel3); }
)";

const char* const kColorSpace = R"(
vec3 SrgbToLinear(vec3 c) { return pow(c, vec3(2.2)); }
// Images are stored top row first; mesh and particle v runs up from the image's bottom row.
vec4 SampleImage(sampler2D s, vec2 uv) {
  vec4 t = texture(s, vec2(uv.x, 1.0 - uv.y));
  return vec4(SrgbToLinear(t.rgb), t.a);
}
)";

// The same input gives the same value, so a pattern built on it stays still unless the input
// changes.
const char* const kHash = R"(
float Hash(vec2 p) { return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453); }
)";

// Maps uv and depth from 0..1 to -1..1, so depth 0.75 becomes 0.5, then divides by w to undo the
// perspective.
const char* const kUnproject = R"(
vec3 Unproject(mat4 inverseProjection, vec2 uv, float depth) {
  vec4 p = inverseProjection * vec4(uv * 2.0 - 1.0, depth * 2.0 - 1.0, 1.0);
  return p.xyz / p.w;
}
)";

// The offset d is in uv units, not pixels, so callers scale it by the texel size.
const char* const kBox4 = R"(
vec3 Box4(sampler2D s, vec2 uv, vec2 d) {
  return (texture(s, uv + vec2(-d.x, -d.y)).rgb + texture(s, uv + vec2(d.x, -d.y)).rgb +
          texture(s, uv + vec2(-d.x, d.y)).rgb + texture(s, uv + vec2(d.x, d.y)).rgb) * 0.25;
}
)";

// Raising the normal to the fourth power favours the dominant axis: (0.8, 0.6, 0) weighs x about
// 0.76 and y 0.24. GridLine measures line width in pixels through fwidth, which ties this chunk to
// the fragment stage, and fades lines out as a cell shrinks to two pixels. Major lines fall on
// every fourth cell.
const char* const kGreybox = R"(
float Checker(vec2 p) {
  vec2 c = floor(p);
  return mod(c.x + c.y, 2.0);
}
float GridLine(vec2 p, float width) {
  vec2 w = max(fwidth(p), vec2(1e-4));
  vec2 g = abs(fract(p - 0.5) - 0.5) / w;
  return (1.0 - min(min(g.x, g.y) / width, 1.0)) * clamp(1.0 - max(w.x, w.y) * 2.0, 0.0, 1.0);
}
uniform float uGridSize;
// Projected along the dominant axes of the surface: a checker, fine lines and major lines.
vec3 GreyboxAlbedo(vec3 albedo, vec3 n, vec3 worldPos) {
  vec3 w = pow(abs(n), vec3(4.0));
  w /= (w.x + w.y + w.z);
  vec3 p = worldPos / uGridSize;
  vec3 q = p * 0.25;
  float chk = Checker(p.yz) * w.x + Checker(p.xz) * w.y + Checker(p.xy) * w.z;
  float fine = GridLine(p.yz, 1.0) * w.x + GridLine(p.xz, 1.0) * w.y + GridLine(p.xy, 1.0) * w.z;
  float major = GridLine(q.yz, 1.5) * w.x + GridLine(q.xz, 1.5) * w.y + GridLine(q.xy, 1.5) * w.z;
  albedo *= (1.0 - 0.07 * chk) * (1.0 - 0.10 * fine - 0.16 * major);
  // Walls read a touch cooler than floors, so shapes separate at a glance.
  return albedo * mix(vec3(0.93, 0.96, 1.0), vec3(1.0), abs(n.y));
}
// Diagonal bands across every face of a box (x + y + z changes along any face), softened over a
// pixel so they do not shimmer at a distance.
vec3 StripedAlbedo(vec3 albedo, vec3 band, vec3 worldPos, float width) {
  float s = (worldPos.x + worldPos.y + worldPos.z) / (2.0 * width);
  float f = fract(s);
  float aa = max(fwidth(s), 1e-4);
  float inBand = smoothstep(0.5 - aa, 0.5 + aa, f) * (1.0 - smoothstep(1.0 - aa, 1.0, f));
  return mix(albedo, band, inBand);
}
)";

// Points outside the map count as lit, so shadows end at its edge. With 3 of 9 taps lit and
// strength 0.5, the result is about 0.67.
const char* const kShadowLookup = R"(
uniform int uShadows;
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;
uniform float uShadowStrength;
// 3x3 percentage-closer filter; the bias shrinks as the surface faces the light.
float ShadowAt(vec4 shadowPos, float ndl) {
  if (uShadows != 1) return 1.0;
  vec3 p = shadowPos.xyz / shadowPos.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float bias = mix(0.0025, 0.0006, ndl);
  float sum = 0.0;
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x)
      sum += texture(uShadowMap, vec3(p.xy + vec2(float(x), float(y)) * uShadowTexel, p.z - bias));
  return mix(1.0, sum / 9.0, uShadowStrength);
}
)";

// Expects a unit normal. Facing up takes the sky colour, facing down the ground colour, sideways
// an even mix. The shadow factor leaves ambient alone, so shaded areas are not black.
const char* const kLighting = R"(
uniform vec3 uLightDir;       // the way the light travels
uniform vec3 uLightColor;     // linear, times intensity
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uCameraPos;
float SunFacing(vec3 n) { return max(dot(n, -uLightDir), 0.0); }
// Hemisphere ambient, the sun's diffuse light and a Blinn highlight, both under the shadow.
vec3 Lighting(vec3 albedo, vec3 n, vec3 worldPos, float specular, float shadow) {
  float ndl = SunFacing(n);
  vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
  vec3 v = normalize(uCameraPos - worldPos);
  vec3 h = normalize(v - uLightDir);
  float spec = pow(max(dot(n, h), 0.0), 48.0) * specular * step(0.0, ndl);
  return albedo * (ambient + uLightColor * ndl * shadow) + uLightColor * spec * shadow * ndl;
}
)";

// With a range of 20 to 100, a distance of 60 gives half fog. The 1e-3 floor prevents division by
// zero when start and end are equal.
const char* const kFog = R"(
uniform int uFog;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
// `d`: the distance from the camera, metres.
vec3 ApplyFog(vec3 color, float d) {
  if (uFog != 1) return color;
  float f = clamp((d - uFogRange.x) / max(uFogRange.y - uFogRange.x, 1e-3), 0.0, 1.0);
  return mix(color, uFogColor, f);
}
)";

// Adds no separator; the chunks here begin and end with a newline. Order matters, because GLSL
// needs a function declared before its use.
std::string Compose(std::initializer_list<const char*> parts) {
  std::string s;
  for (const char* p : parts) s += p;
  return s;
}

}  // namespace engine::shaders::chunks
