#pragma once
// How many pixels the 3D scene is drawn at, for the frame budget. The UI is always drawn at the
// full drawable size; the scene is drawn smaller where it must be and stretched in the final pass.
//
// Two things choose the scene's size. A cap: at most `maxDensity` scene pixels per window point
// (CSS pixel in the browser) across, and at most `maxPixels` in all, so a phone with a device
// pixel ratio of 3 does not draw nine times the pixels of one with a ratio of 1. And dynamic
// resolution: under the cap, a scale from `minScale` to 1 that goes down when frames take longer
// than the target frame rate allows and back up when they fit again, with hysteresis (see
// DynamicResolution) so that it does not flicker. The mode is a stored setting ("renderScale":
// "auto60", "auto30" or "full", which draws at the drawable's own size and never scales).
#include <string>

namespace engine {

enum class RenderScaleMode { Auto60, Auto30, Full };

// The controller of the dynamic scale, fed one frame time at a time (pure: tests drive it).
// Lowers the scale by a step when the smoothed frame time has stayed above the budget for a
// while; raises it by a smaller step when frames have fitted the budget for a longer while. A
// raise that is followed soon by a lowering (the budget did not hold at the higher scale) doubles
// the wait before the next raise, so the scale settles instead of going up and down; a raise
// that held halves it again, down to the first wait.
class DynamicResolution {
 public:
  static constexpr float kMinScale = 0.5f;
  static constexpr float kStepDown = 0.85f;  // times the scale
  static constexpr float kStepUp = 1.08f;
  static constexpr double kOverFor = 0.5;    // seconds over budget before a lowering
  static constexpr double kUnderFor = 2.0;   // seconds within budget before the first raise
  static constexpr double kMaxUnderFor = 32.0;
  static constexpr double kSettle = 0.3;     // seconds ignored after a change
  static constexpr double kHitch = 0.25;     // a frame longer than this (a scene load) is ignored

  void SetTarget(double frameSeconds);
  double target() const { return target_; }
  // One frame's time; true when the scale changed.
  bool Feed(double seconds);
  float scale() const { return scale_; }
  void Reset();

 private:
  double target_ = 1.0 / 60.0;
  float scale_ = 1.0f;
  double smoothed_ = 0.0;
  double over_ = 0.0, under_ = 0.0, settle_ = 0.0, sinceRaise_ = 1e9, sinceLower_ = 1e9;
  double underFor_ = kUnderFor;
  bool seeded_ = false;
};

class RenderScale {
 public:
  // The cap (0: none). The browser build caps the scene at one pixel per CSS pixel.
  static float maxDensity;
  static long long maxPixels;

  static RenderScaleMode mode();
  // Sets and stores the mode (Prefs "renderScale").
  static void SetMode(RenderScaleMode mode);
  // The next mode in the settings screen's order: Auto60, Auto30, Full, Auto60...
  static RenderScaleMode Next(RenderScaleMode mode);
  // The settings screen's label: "Auto 60 fps", "Auto 30 fps", "Full".
  static std::string Label(RenderScaleMode mode);

  // The scene's size for a drawable of width x height pixels in a window of pointsWidth points
  // across (0: unknown), with the dynamic scale `dynamic` (1: none).
  static void SceneSize(RenderScaleMode mode, int width, int height, int pointsWidth, float dynamic, int& sceneWidth,
                        int& sceneHeight);
  // The renderer's per-frame call: gives this frame's scene size. `adapt`: the game's own frame
  // loop, whose frame time (seconds since the last frame) feeds the dynamic scale; otherwise
  // (tests and benchmarks drawing single frames) only the cap applies.
  static void Frame(bool adapt, double frameSeconds, int width, int height, int pointsWidth, int& sceneWidth,
                    int& sceneHeight);
  // The dynamic scale in use (1 in Full mode).
  static float dynamicScale();
  static void Reset();
};

}  // namespace engine
