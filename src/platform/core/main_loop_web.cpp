/*
 * Hands the frames to the browser: Run stores both callbacks in a static Loop, which outlives the
 * call, and returns while the browser goes on calling Frame. Once the step returns false, Frame
 * cancels the loop, runs the finish callback and passes its status to the page.
 */
#include <emscripten.h>

#include <algorithm>
#include <chrono>

#include "platform/core/main_loop.h"

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;

struct Loop {
  std::function<bool()> step;
  std::function<int()> finish;
  bool running = false;
  MainLoop::Stats stats;
  Clock::time_point lastCall;
  bool haveLast = false;
};
Loop& L() {
  static Loop l;
  return l;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Frame() {
  Loop& l = L();
  const auto start = Clock::now();
  const bool more = l.step();
  if (l.haveLast) {
    // Measured from start to start: frames starting at 0, 16 and 50 ms give intervals of 16 and
    // 34, so a mean of 25.
    const double interval = Ms(start - l.lastCall);
    l.stats.intervalMs += interval;
    l.stats.maxIntervalMs = std::max(l.stats.maxIntervalMs, interval);
    l.stats.workMs += Ms(Clock::now() - start);
    ++l.stats.frames;
  }
  l.lastCall = start;
  l.haveLast = true;
  if (more) return;
  // Cancelled before the finish callback runs, so running() already reads false inside it.
  emscripten_cancel_main_loop();
  l.running = false;
  MainLoop::ReportExit(l.finish());
}

}  // namespace

int MainLoop::Run(std::function<bool()> step, std::function<int()> finish) {
  Loop& l = L();
  l.step = std::move(step);
  l.finish = std::move(finish);
  l.running = true;
  // 0 frames per second: one call per animation frame (requestAnimationFrame). Returns at once.
  emscripten_set_main_loop(Frame, 0, false);
  return 0;
}

void MainLoop::ReportExit(int status) {
  EM_ASM(
      {
        if (Module.sbOnExit) Module.sbOnExit($0);
      },
      status);
}

bool MainLoop::canWait() { return false; }
bool MainLoop::running() { return L().running; }

MainLoop::Stats MainLoop::FrameStats(bool reset) {
  Stats s = L().stats;
  if (s.frames) {
    s.intervalMs /= static_cast<double>(s.frames);
    s.workMs /= static_cast<double>(s.frames);
  }
  if (reset) L().stats = Stats();
  return s;
}

}  // namespace engine
