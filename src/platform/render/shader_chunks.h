#pragma once
// Pieces of GLSL shared by the renderer's programs (render_shaders.cpp composes them). Each
// chunk is written in the subset of GLSL 3.30 core and GLSL ES 3.00; the version line and the
// ES precision defaults come first, from GlProgram (ShaderPrelude). A chunk that needs uniforms
// declares them itself, so a program takes a chunk whole or not at all.
#include <initializer_list>
#include <string>

namespace engine::shaders::chunks {

// Vertex stage: a full-screen triangle from gl_VertexID alone (no buffers); out vec2 vUv in 0..1.
extern const char* const kFullscreenVertex;
// Vertex stage: the per-instance model matrix at locations 3-6; mat4 InstanceModel().
extern const char* const kInstanceModel;
// vec3 SrgbToLinear(vec3) (data is sRGB, lighting is linear) and vec4 SampleImage(sampler2D,
// vec2 uv): an image asset's texel in linear colour, with v running up as mesh UVs do.
extern const char* const kColorSpace;
// float Hash(vec2): a cheap per-pixel pseudo-random number in 0..1.
extern const char* const kHash;
// vec3 Unproject(mat4 inverse, vec2 uv, float depth): a point back from the picture and a depth
// buffer value (0..1) through an inverse projection.
extern const char* const kUnproject;
// vec3 Box4(sampler2D, vec2 uv, vec2 offset): the mean of four taps at uv +- offset.
extern const char* const kBox4;
// The world-space greybox pattern: vec3 GreyboxAlbedo(vec3 albedo, vec3 normal, vec3 worldPos).
extern const char* const kGreybox;
// The sun's shadow map: float ShadowAt(vec4 shadowPos, float nDotL), 1 = fully lit.
extern const char* const kShadowLookup;
// The sun and the sky/ground ambient hemisphere:
// vec3 Lighting(vec3 albedo, vec3 n, vec3 worldPos, float specular, float shadow).
extern const char* const kLighting;
// Linear distance fog: vec3 ApplyFog(vec3 color, float distanceFromCamera).
extern const char* const kFog;

// The chunks in order, joined.
std::string Compose(std::initializer_list<const char*> parts);

}  // namespace engine::shaders::chunks
