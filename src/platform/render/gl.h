#pragma once
// The OpenGL API for engine code: libepoxy on the desktop (OpenGL 3.3 core or OpenGL ES 3.0),
// emscripten's WebGL 2 in the browser (OpenGL ES 3.0). Only src/platform includes this header.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace engine {

// The current context's version as major * 10 + minor (33 for 3.3), and whether it is desktop
// OpenGL rather than OpenGL ES (WebGL 2 counts as ES 3.0).
inline int GlContextVersion() {
#ifdef __EMSCRIPTEN__
  return 30;
#else
  return epoxy_gl_version();
#endif
}

inline bool GlContextIsDesktop() {
#ifdef __EMSCRIPTEN__
  return false;
#else
  return epoxy_is_desktop_gl();
#endif
}

}  // namespace engine
