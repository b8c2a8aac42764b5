/*
 * Owns the process's one SDL window and its GL context. Open builds them in steps and stores them
 * in the members only after the last check has passed, so a non-null window_ means a usable
 * context to the other methods. Size changes made here end in RefreshSize, which reads the sizes
 * back from SDL and passes the pixel size on to Screen. PumpEvents applies an event to the window
 * first and then hands it to the listeners.
 */
#include "platform/render/window.h"

#include <SDL2/SDL.h>
#include "platform/render/gl.h"

#include <algorithm>

#include "platform/core/application.h"
#include "platform/core/log.h"

namespace engine {

Window& Window::Get() {
  static Window w;
  return w;
}

bool Window::Open(const WindowOptions& o, std::string& error) {
  // Already open: the other options are ignored, and the context and its generation stay, so GPU
  // objects remain valid.
  if (window_) {
    SetSize(o.width, o.height);
    return true;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot start the SDL video system: ") + SDL_GetError();
    return false;
  }
  // SDL keeps GL attributes between windows; without the reset, the forward-compatible flag of an
  // earlier desktop Open would carry over into an ES request. Attributes must be set before
  // SDL_CreateWindow to take effect.
  SDL_GL_ResetAttributes();
#ifdef __EMSCRIPTEN__
  const bool gles = true;  // the browser's WebGL 2 is OpenGL ES 3.0
#else
  const bool gles = o.gles;
#endif
  if (gles) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  } else {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
  }
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

  // High DPI lets the drawable have more pixels than the window has points: at a ratio of 2, a
  // 1280x720 window draws 2560x1440.
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_Window* w = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   std::max(1, o.width), std::max(1, o.height), flags);
  // Each failure exit from here on undoes what was built, newest first, and balances
  // SDL_InitSubSystem. The members are still untouched, so isOpen() stays false and Open can be
  // tried again.
  if (!w) {
    error = std::string("cannot create the window: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  SDL_GLContext ctx = SDL_GL_CreateContext(w);
  if (!ctx) {
    // The SDL error is copied before the clean-up calls, which could replace it.
    error = std::string(gles ? "cannot create an OpenGL ES 3.0 context: " : "cannot create an OpenGL 3.3 core context: ") +
            SDL_GetError();
    SDL_DestroyWindow(w);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  SDL_GL_MakeCurrent(w, ctx);
  // A driver may hand out an older context than asked for; the renderer needs 3.3.
  const int needed = gles ? 30 : 33;
  // Versions compare as major * 10 + minor, so 3.3 is 33. The second test refuses the wrong kind
  // of context: desktop when ES was asked for, or ES when desktop was.
  if (GlContextVersion() < needed || GlContextIsDesktop() == gles) {
    error = std::string("the driver offers OpenGL ") + (GlContextIsDesktop() ? "" : "ES ") +
            std::to_string(GlContextVersion() / 10) + "." + std::to_string(GlContextVersion() % 10) +
            (gles ? ", ES 3.0 was asked for" : ", the game needs 3.3");
    SDL_GL_DeleteContext(ctx);
    SDL_DestroyWindow(w);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  window_ = w;
  context_ = ctx;
  fullscreen_ = o.fullscreen;
  gles_ = gles;
  hidden_ = o.hidden;
  // Counted only once the context is accepted. A texture uploaded under generation 1 sees 2 after
  // Close and a new Open, and uploads itself again.
  ++contextGeneration_;
  // These calls need window_ set above; without it they return early and do nothing to SDL.
  SetVSync(o.vsync);
  RefreshSize();
  Log::Info("Window: " + videoDriver() + ", OpenGL " + glVersion());
  return true;
}

void Window::Close() {
  // A second Close does nothing, which keeps the video subsystem's count balanced.
  if (!window_) return;
  SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
  context_ = nullptr;
  window_ = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::RefreshSize() {
  if (!window_) return;
  SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &width_, &height_);
  // A drawable size of 0 is raised to 1, so width / height stays defined for users of these sizes.
  width_ = std::max(1, width_);
  height_ = std::max(1, height_);
  SDL_GetWindowSize(static_cast<SDL_Window*>(window_), &pointWidth_, &pointHeight_);
  Screen::SetSize(width_, height_);
}

void Window::PumpEvents() {
  if (!window_) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        Application::Quit();
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) Application::Quit();
        // SDL may send both events for one resize; refreshing twice is harmless because it only
        // reads the sizes again.
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
          RefreshSize();
        break;
      case SDL_KEYDOWN:
        // Key repeats are skipped, so holding F11 switches once instead of flickering.
        if (!e.key.repeat && (e.key.keysym.sym == SDLK_F11 ||
                              (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT))))
          SetFullscreen(!fullscreen_);
        break;
      default:
        break;
    }
    // Copy: a listener may add or remove listeners.
    std::vector<Listener> ls = listeners_;
    // A listener removed during this event still receives it; one added now first sees the next
    // event.
    for (auto& l : ls) l.fn(&e);
  }
}

void Window::SwapBuffers() {
  if (window_) SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
}

int Window::AddEventListener(EventListener listener) {
  // Tokens count up from 1 and are not reused after removal, so an old token cannot remove a newer
  // listener.
  listeners_.push_back({nextToken_, std::move(listener)});
  return nextToken_++;
}

void Window::RemoveEventListener(int token) {
  listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [&](const Listener& l) { return l.token == token; }),
                   listeners_.end());
}

void Window::SetFullscreen(bool on) {
  // Without a window only the flag changes, and the next Open replaces it with its own option.
  fullscreen_ = on;
  if (!window_) return;
  if (SDL_SetWindowFullscreen(static_cast<SDL_Window*>(window_), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
    Log::Warning(std::string("Window: fullscreen switch failed: ") + SDL_GetError());
  RefreshSize();
}

bool Window::SetVSync(bool on) {
  vsync_ = on;
  if (!window_) return true;
#ifdef __EMSCRIPTEN__
  return true;  // the browser shows a frame per animation frame; there is no swap interval
#endif
  // The swap interval belongs to the current context, so Open calls this after making its context
  // current.
  if (SDL_GL_SetSwapInterval(on ? 1 : 0) != 0) {
    Log::Warning(std::string("Window: swap interval not accepted: ") + SDL_GetError());
    return false;
  }
  return true;
}

void Window::SetTitle(const std::string& title) {
  if (window_) SDL_SetWindowTitle(static_cast<SDL_Window*>(window_), title.c_str());
}

void Window::SetSize(int width, int height) {
  if (!window_) return;
  SDL_SetWindowSize(static_cast<SDL_Window*>(window_), std::max(1, width), std::max(1, height));
  // Refreshed at once, so callers need not wait for the resize event to be pumped.
  RefreshSize();
}

std::string Window::videoDriver() const {
  const char* d = SDL_GetCurrentVideoDriver();
  // SDL returns null before video starts, and a std::string must not be built from null.
  return d ? d : "";
}

std::string Window::glVersion() const {
  if (!window_) return "";
  const GLubyte* v = glGetString(GL_VERSION);
  return v ? reinterpret_cast<const char*>(v) : "";
}

}  // namespace engine
