// Game code reaches SDL, OpenGL, Bullet, OpenAL, ImGui and the codecs only
// through the engine's headers in src/platform.
#error "SDL.h is the engine's business: include the src/platform header that wraps it"
