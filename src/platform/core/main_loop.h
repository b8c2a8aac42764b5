#pragma once
// What drives the frames: a plain loop on the desktop (main_loop_desktop.cpp); in the browser its
// animation-frame callback (main_loop_web.cpp, emscripten_set_main_loop), which goes on calling
// after main() has returned.
#include <functional>

namespace engine {

class MainLoop {
 public:
  // Calls `step` until it returns false, then `finish`. The desktop returns finish's status; the
  // browser returns 0 at once and tells the page the status when the game ends.
  static int Run(std::function<bool()> step, std::function<int()> finish);
  // Tells the page that the game stopped before its loop started (nothing on the desktop).
  static void ReportExit(int status);
  // Whether a frame may sleep to honour Application::targetFrameRate (not in a browser).
  static bool canWait();

  // Frame figures since the last reset: the mean time between frame callbacks (what the page
  // shows), the longest one, and the mean time spent inside them (the game's own work).
  struct Stats {
    long frames = 0;
    double intervalMs = 0, maxIntervalMs = 0, workMs = 0;
  };
  static Stats FrameStats(bool reset);
  static bool running();
};

}  // namespace engine
