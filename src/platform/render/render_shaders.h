#pragma once
// GLSL sources of the renderer, in the subset shared by GLSL 3.30 core and GLSL ES 3.00 (the
// version line is added by GlProgram).
#include <vector>

namespace engine::shaders {

struct Source {
  const char* name;
  const char* vertex;
  const char* fragment;
};

extern const Source kLit;
extern const Source kShadow;
extern const Source kSky;
extern const Source kParticle;
extern const Source kLine;
extern const Source kAmbientOcclusion;
extern const Source kMotionBlur;
extern const Source kBloomPrefilter;
extern const Source kBloomDown;
extern const Source kBloomUp;
extern const Source kFinal;

// Every program, for compile checks in both dialects.
std::vector<Source> All();

}  // namespace engine::shaders
