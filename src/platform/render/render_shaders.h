#pragma once
// The renderer's GLSL programs, each composed from the shared chunks of shader_chunks.h and its
// own body, in the subset shared by GLSL 3.30 core and GLSL ES 3.00 (the version line is added
// by GlProgram).
#include <string>
#include <vector>

namespace engine::shaders {

struct Source {
  std::string name;
  std::string vertex;
  std::string fragment;
};

extern const Source kLit;
extern const Source kShadow;
extern const Source kSky;
extern const Source kParticle;
extern const Source kLine;
extern const Source kAmbientOcclusion;
extern const Source kAmbientOcclusionBlur;
extern const Source kAmbientOcclusionApply;
extern const Source kMotionBlur;
extern const Source kBloomPrefilter;
extern const Source kBloomDown;
extern const Source kBloomUp;
extern const Source kFinal;

// Every program, for compile checks in both dialects.
std::vector<Source> All();

}  // namespace engine::shaders
