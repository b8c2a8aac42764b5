#pragma once
// The game window and its OpenGL 3.3 core context (SDL2 underneath). One window per process.
// Headless runs never open it. Other subsystems (input, UI) see raw window events through
// AddEventListener; the event pointer is an SDL_Event* that only src/platform code may cast.
#include <functional>
#include <string>
#include <vector>

namespace engine {

struct WindowOptions {
  std::string title = "Swiftblade";
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool vsync = true;
  bool resizable = true;
  bool hidden = false;  // tests and benchmarks: no window on screen (the offscreen driver has none anyway)
  bool gles = false;    // an OpenGL ES 3.0 context instead (phones; tests check the shaders compile there)
};

class Window {
 public:
  static Window& Get();

  // Creates the window and a GL 3.3 core context and makes it current. Calling it again while
  // open only resizes. False with `error` when SDL or the GL context cannot be set up.
  bool Open(const WindowOptions& options, std::string& error);
  void Close();
  bool isOpen() const { return window_ != nullptr; }

  // Polls every pending window event: hands each to the listeners, keeps the size current,
  // turns a close request into Application::Quit() and F11 / Alt+Enter into a fullscreen switch.
  void PumpEvents();
  void SwapBuffers();

  // `sdlEvent` is a const SDL_Event*; listeners live in src/platform (input, UI). Returns a token.
  using EventListener = std::function<void(const void* sdlEvent)>;
  int AddEventListener(EventListener listener);
  void RemoveEventListener(int token);

  void SetFullscreen(bool on);
  bool fullscreen() const { return fullscreen_; }
  // Swap interval 1 (vsync) or 0; false if the driver refused.
  bool SetVSync(bool on);
  bool vsync() const { return vsync_; }
  void SetTitle(const std::string& title);

  // Drawable size in pixels (what the renderer draws at).
  int width() const { return width_; }
  int height() const { return height_; }
  // The window's size in points (CSS pixels in the browser): the drawable divided by the device
  // pixel ratio.
  int pointWidth() const { return pointWidth_; }
  int pointHeight() const { return pointHeight_; }
  // Resizes the window (tests); the drawable follows.
  void SetSize(int width, int height);

  // Bumped every time a GL context is created: GPU objects made in an older context are stale.
  static unsigned contextGeneration() { return contextGeneration_; }
  // The name of the SDL video driver in use ("x11", "wayland", "offscreen", ...).
  std::string videoDriver() const;
  std::string glVersion() const;
  bool isGles() const { return gles_; }
  // Opened hidden (tests, a headless run's screenshot): never shown, so never focused.
  bool hidden() const { return hidden_; }

  // The native SDL_Window* (for the UI back end); null when closed.
  void* nativeWindow() const { return window_; }
  void* nativeContext() const { return context_; }

 private:
  Window() = default;
  void RefreshSize();
  void* window_ = nullptr;
  void* context_ = nullptr;
  bool fullscreen_ = false;
  bool gles_ = false;
  bool hidden_ = false;
  bool vsync_ = true;
  int width_ = 0;
  int height_ = 0;
  int pointWidth_ = 0;
  int pointHeight_ = 0;
  struct Listener {
    int token;
    EventListener fn;
  };
  std::vector<Listener> listeners_;
  int nextToken_ = 1;
  static inline unsigned contextGeneration_ = 0;
};

// The size of the picture the game draws into (the window's drawable, or 1280x720 headless).
struct Screen {
  static int width() { return width_; }
  static int height() { return height_; }
  // Set by the window and by the renderer when it draws at another size (tests).
  static void SetSize(int w, int h) {
    width_ = w;
    height_ = h;
  }

 private:
  static inline int width_ = 1280;
  static inline int height_ = 720;
};

}  // namespace engine
