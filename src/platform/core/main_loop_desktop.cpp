/*
 * Drives the frames with a blocking loop that calls the step until it returns false, then returns
 * the finish callback's status. Timing totals gather beside it, and FrameStats turns a copy of
 * them into means.
 */
#include <algorithm>
#include <chrono>

#include "platform/core/main_loop.h"

namespace engine {
namespace {
using Clock = std::chrono::steady_clock;
MainLoop::Stats g_stats;
bool g_running = false;
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
}  // namespace

int MainLoop::Run(std::function<bool()> step, std::function<int()> finish) {
  g_running = true;
  Clock::time_point last{};
  for (bool first = true;; first = false) {
    const auto start = Clock::now();
    const bool more = step();
    // The first frame has no earlier start to measure from; skipping its work time too lets both
    // sums share one frame count.
    if (!first) {
      const double interval = Ms(start - last);
      g_stats.intervalMs += interval;
      g_stats.maxIntervalMs = std::max(g_stats.maxIntervalMs, interval);
      g_stats.workMs += Ms(Clock::now() - start);
      ++g_stats.frames;
    }
    last = start;
    if (!more) break;
  }
  g_running = false;
  return finish();
}

void MainLoop::ReportExit(int) {}
bool MainLoop::canWait() { return true; }
bool MainLoop::running() { return g_running; }

MainLoop::Stats MainLoop::FrameStats(bool reset) {
  Stats s = g_stats;
  if (s.frames) {
    s.intervalMs /= static_cast<double>(s.frames);
    s.workMs /= static_cast<double>(s.frames);
  }
  if (reset) g_stats = Stats();
  return s;
}

}  // namespace engine
