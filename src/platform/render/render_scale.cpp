/*
 * Picks the pixel size of the 3D scene for each frame from two limits: a fixed cap and a scale
 * that follows measured frame times. RenderScale::Frame joins them: it looks up the mode, gives
 * the controller its target, feeds it the last frame's time and passes the resulting scale to
 * SceneSize, which does the arithmetic. The mode and the controller live in one ScaleState shared
 * by the static methods, and the mode is read from Prefs on first use.
 */
#include "platform/render/render_scale.h"

#include <algorithm>
#include <cmath>

#include "platform/core/global_reset.h"
#include "platform/core/prefs.h"

namespace engine {

// Frame calls this again and again with the same value, so an unchanged target must do nothing, or
// the timers would never fill. A new target keeps the current scale but drops the evidence
// gathered against the old one.
void DynamicResolution::SetTarget(double frameSeconds) {
  if (frameSeconds > 0.0 && frameSeconds != target_) {
    target_ = frameSeconds;
    over_ = under_ = 0.0;
    seeded_ = false;
  }
}

void DynamicResolution::Reset() {
  const double target = target_;
  *this = DynamicResolution();
  target_ = target;
}

bool DynamicResolution::Feed(double seconds) {
  // The negated test refuses NaN as well as zero and negative times.
  if (!(seconds > 0.0) || seconds > kHitch) return false;
  sinceRaise_ += seconds;
  sinceLower_ += seconds;
  if (settle_ > 0.0) {
    settle_ -= seconds;
    return false;
  }
  if (!seeded_) {
    smoothed_ = seconds;
    seeded_ = true;
  } else {
    smoothed_ += (seconds - smoothed_) * 0.15;  // about the last dozen frames
  }
  // Over budget: more than 15% past the target (a display's own jitter stays inside that).
  // Within budget: at most 5% past it (a frame paced by the display at the target rate counts).
  if (smoothed_ > target_ * 1.15) {
    over_ += seconds;
    under_ = 0.0;
  } else if (smoothed_ <= target_ * 1.05) {
    under_ += seconds;
    over_ = 0.0;
  } else {
    over_ = under_ = 0.0;
  }
  float next = scale_;
  if (over_ >= kOverFor && scale_ > kMinScale) {
    // From full size the steps are 0.85, 0.72, 0.61, 0.52 and then the floor of 0.5.
    next = std::max(kMinScale, scale_ * kStepDown);
    // A raise that did not hold: wait twice as long before trying again.
    if (sinceRaise_ < kUnderFor + kOverFor + 1.0) {
      // A raise less than 3.5 s old counts as failed; repeated failures stretch the wait from 2 s
      // to 4, 8, 16 and at most 32.
      underFor_ = std::min(kMaxUnderFor, underFor_ * 2.0);
      sinceRaise_ = 1e9;  // that raise is paid for: further lowerings are the load's own
    }
    sinceLower_ = 0.0;
  } else if (under_ >= underFor_ && scale_ < 1.0f) {
    next = std::min(1.0f, scale_ * kStepUp);
    // The last raise held (nothing was lowered since): the next one comes sooner again.
    if (sinceRaise_ < sinceLower_) underFor_ = std::max(kUnderFor, underFor_ * 0.5);
    sinceRaise_ = 0.0;
  }
  if (next == scale_) return false;
  scale_ = next;
  over_ = under_ = 0.0;
  // The average restarts from a frame measured after the settle time, so times from the old size
  // cannot trigger another step.
  seeded_ = false;
  settle_ = kSettle;
  return true;
}

namespace {

#ifdef __EMSCRIPTEN__
constexpr float kDefaultDensity = 1.0f;
#else
constexpr float kDefaultDensity = 0.0f;
#endif
constexpr long long kDefaultPixels = 2560LL * 1440LL;

struct ScaleState {
  bool loaded = false;
  RenderScaleMode mode = RenderScaleMode::Auto60;
  DynamicResolution dynamic;
};
ScaleState& S() {
  static ScaleState s;
  return s;
}

const char* Key(RenderScaleMode m) {
  switch (m) {
    case RenderScaleMode::Auto30: return "auto30";
    case RenderScaleMode::Full: return "full";
    default: return "auto60";
  }
}

}  // namespace

float RenderScale::maxDensity = kDefaultDensity;
long long RenderScale::maxPixels = kDefaultPixels;

RenderScaleMode RenderScale::mode() {
  ScaleState& s = S();
  if (!s.loaded) {
    s.loaded = true;
    const std::string v = Prefs::GetString("renderScale", "auto60");
    s.mode = v == "auto30" ? RenderScaleMode::Auto30 : v == "full" ? RenderScaleMode::Full : RenderScaleMode::Auto60;
  }
  return s.mode;
}

void RenderScale::SetMode(RenderScaleMode m) {
  ScaleState& s = S();
  // Keeps a later mode() from replacing m with the stored string.
  s.loaded = true;
  if (s.mode != m) s.dynamic.Reset();
  s.mode = m;
  Prefs::SetString("renderScale", Key(m));
  Prefs::Save();
}

RenderScaleMode RenderScale::Next(RenderScaleMode m) {
  switch (m) {
    case RenderScaleMode::Auto60: return RenderScaleMode::Auto30;
    case RenderScaleMode::Auto30: return RenderScaleMode::Full;
    default: return RenderScaleMode::Auto60;
  }
}

std::string RenderScale::Label(RenderScaleMode m) {
  switch (m) {
    case RenderScaleMode::Auto30: return "Auto 30 fps";
    case RenderScaleMode::Full: return "Full";
    default: return "Auto 60 fps";
  }
}

// The tighter cap wins, then the dynamic scale multiplies it. With maxDensity 1, a 1170 x 2532
// drawable 390 points wide gives k = 1/3 and a 390 x 844 scene. With only the default pixel cap,
// 3840 x 2160 gives k = 2/3 and 2560 x 1440. The results stay between 1 and the drawable's size.
void RenderScale::SceneSize(RenderScaleMode m, int width, int height, int pointsWidth, float dynamic, int& sceneWidth,
                            int& sceneHeight) {
  width = std::max(1, width);
  height = std::max(1, height);
  double k = 1.0;
  if (m != RenderScaleMode::Full) {
    if (maxDensity > 0.0f && pointsWidth > 0) k = std::min(k, static_cast<double>(maxDensity) * pointsWidth / width);
    const double pixels = static_cast<double>(width) * height;
    if (maxPixels > 0 && pixels > static_cast<double>(maxPixels)) k = std::min(k, std::sqrt(maxPixels / pixels));
    k *= std::clamp(static_cast<double>(dynamic), 0.05, 1.0);
  }
  sceneWidth = std::clamp(static_cast<int>(std::lround(width * k)), 1, width);
  sceneHeight = std::clamp(static_cast<int>(std::lround(height * k)), 1, height);
}

void RenderScale::Frame(bool adapt, double frameSeconds, int width, int height, int pointsWidth, int& sceneWidth,
                        int& sceneHeight) {
  ScaleState& s = S();
  const RenderScaleMode m = mode();
  if (!adapt) {
    SceneSize(m, width, height, pointsWidth, 1.0f, sceneWidth, sceneHeight);
    return;
  }
  if (m != RenderScaleMode::Full) {
    // The target goes first because Feed judges the frame against it.
    s.dynamic.SetTarget(m == RenderScaleMode::Auto30 ? 1.0 / 30.0 : 1.0 / 60.0);
    s.dynamic.Feed(frameSeconds);
  }
  SceneSize(m, width, height, pointsWidth, m == RenderScaleMode::Full ? 1.0f : s.dynamic.scale(), sceneWidth,
            sceneHeight);
}

float RenderScale::dynamicScale() { return mode() == RenderScaleMode::Full ? 1.0f : S().dynamic.scale(); }

void RenderScale::Reset() {
  S() = ScaleState();
  maxDensity = kDefaultDensity;
  maxPixels = kDefaultPixels;
}

SB_GLOBAL_RESET(RenderScale) { RenderScale::Reset(); }

}  // namespace engine
