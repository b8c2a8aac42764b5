// The 3D scene's resolution: the cap on scene pixels, the dynamic scale's controller (lowers and
// raises to hold the frame rate, without flickering), and the renderer drawing the scene small
// while the UI and the picture keep the full size.
#include <cmath>

#include "platform/core/prefs.h"
#include "platform/render/render_scale.h"
#include "render_fixture.h"

namespace engine::testing {
namespace {

TEST(RenderScaleSize, CapAndDynamicScale) {
  struct Case {
    const char* what;
    RenderScaleMode mode;
    float density;
    long long maxPixels;
    int w, h, points;
    float dynamic;
    int sceneW, sceneH;
  };
  const Case cases[] = {
      {"a phone at ratio 3, one pixel per point", RenderScaleMode::Auto60, 1.0f, 0, 2532, 1170, 844, 1.0f, 844, 390},
      {"a phone at ratio 1 is not enlarged", RenderScaleMode::Auto60, 1.0f, 0, 844, 390, 844, 1.0f, 844, 390},
      {"the dynamic scale under the cap", RenderScaleMode::Auto30, 1.0f, 0, 2532, 1170, 844, 0.5f, 422, 195},
      {"the pixel cap", RenderScaleMode::Auto60, 0.0f, 1280LL * 720, 2560, 1440, 0, 1.0f, 1280, 720},
      {"no cap, no scale", RenderScaleMode::Auto60, 0.0f, 0, 1920, 1080, 0, 1.0f, 1920, 1080},
      {"Full ignores the cap and the scale", RenderScaleMode::Full, 1.0f, 1000, 2532, 1170, 844, 0.5f, 2532, 1170},
      {"unknown points: only the pixel cap", RenderScaleMode::Auto60, 1.0f, 0, 2532, 1170, 0, 1.0f, 2532, 1170},
      {"never below one pixel", RenderScaleMode::Auto60, 0.0f, 1, 3, 2, 0, 0.05f, 1, 1},
  };
  for (const Case& c : cases) {
    RenderScale::maxDensity = c.density;
    RenderScale::maxPixels = c.maxPixels;
    int w = 0, h = 0;
    RenderScale::SceneSize(c.mode, c.w, c.h, c.points, c.dynamic, w, h);
    EXPECT_EQ(w, c.sceneW) << c.what;
    EXPECT_EQ(h, c.sceneH) << c.what;
  }
  RenderScale::Reset();
}

// A device whose frame time grows with the scene's pixels: `full` seconds at scale 1.
struct Device {
  double full;
  double Frame(float scale) const { return full * scale * scale; }
};

// Runs `seconds` of frames; returns how often the scale changed.
int Play(DynamicResolution& d, const Device& device, double seconds) {
  int changes = 0;
  for (double t = 0; t < seconds;) {
    // A display paces frames: none shorter than the target's interval.
    const double frame = std::max(d.target(), device.Frame(d.scale()));
    changes += d.Feed(frame) ? 1 : 0;
    t += frame;
  }
  return changes;
}

TEST(DynamicResolution, LowersUnderLoadAndComesBackWhenItPasses) {
  DynamicResolution d;
  d.SetTarget(1.0 / 60.0);
  Play(d, Device{1.0 / 60.0}, 5.0);
  EXPECT_EQ(d.scale(), 1.0f) << "frames that fit the budget keep the full scale";
  Play(d, Device{2.0 / 60.0}, 10.0);  // twice the budget at scale 1: holds at about 0.7
  EXPECT_LT(d.scale(), 0.75f);
  EXPECT_GE(d.scale(), DynamicResolution::kMinScale);
  Play(d, Device{8.0 / 60.0}, 20.0);  // far past any scale
  EXPECT_EQ(d.scale(), DynamicResolution::kMinScale) << "never below the floor";
  Play(d, Device{0.5 / 60.0}, 90.0);
  EXPECT_EQ(d.scale(), 1.0f) << "back to the full scale once the load has passed";
}

TEST(DynamicResolution, SettlesWithoutFlickering) {
  // Twice the budget at scale 1: the budget holds only at 0.707 or below. The controller probes
  // upward now and then, but each failed probe doubles the wait, so the scale settles.
  DynamicResolution d;
  d.SetTarget(1.0 / 60.0);
  const Device device{2.0 / 60.0};
  Play(d, device, 30.0);
  const int late = Play(d, device, 120.0);
  EXPECT_LE(late, 8) << "changes in two minutes at a steady load";
  EXPECT_LE(device.Frame(d.scale()), 1.15 / 60.0) << "settled where frames fit, at scale " << d.scale();
  EXPECT_GE(d.scale(), 0.6f) << "and not far below";

  // Frame times that wobble between the two thresholds change nothing.
  DynamicResolution w;
  w.SetTarget(1.0 / 30.0);
  int changes = 0;
  for (int i = 0; i < 600; ++i) changes += w.Feed((i % 2 ? 1.02 : 1.16) / 30.0) ? 1 : 0;
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(w.scale(), 1.0f);
}

TEST(DynamicResolution, HitchesAreNotLoad) {
  DynamicResolution d;
  d.SetTarget(1.0 / 60.0);
  for (int i = 0; i < 20; ++i) {
    d.Feed(1.0 / 60.0);
    d.Feed(1.5);  // a scene load
  }
  EXPECT_EQ(d.scale(), 1.0f);
}

TEST(DynamicResolution, TheModeIsStored) {
  Prefs::DeleteKey("renderScale");
  RenderScale::Reset();
  EXPECT_EQ(RenderScale::mode(), RenderScaleMode::Auto60);
  RenderScale::SetMode(RenderScaleMode::Auto30);
  EXPECT_EQ(Prefs::GetString("renderScale"), "auto30");
  RenderScale::Reset();  // as at the next start
  EXPECT_EQ(RenderScale::mode(), RenderScaleMode::Auto30);
  EXPECT_EQ(RenderScale::Next(RenderScaleMode::Auto30), RenderScaleMode::Full);
  EXPECT_EQ(RenderScale::Next(RenderScaleMode::Full), RenderScaleMode::Auto60);
  Prefs::DeleteKey("renderScale");
  RenderScale::Reset();
}

using RenderScaled = RenderTest;

TEST_F(RenderScaled, TheSceneIsDrawnSmallAndTheUIAtFullSize) {
  UniformSky(0.0f);
  AddCamera({0, 0, 0});
  AddMesh({0, 0, 5}, Vector3(1.0f), MakeMaterial({1, 1, 1, 1}, true));
  int overlayW = 0, overlayH = 0;
  const int token = Renderer::Get().AddOverlay([&](int w, int h) {
    overlayW = w;
    overlayH = h;
  });
  const Image full = Render();
  EXPECT_EQ(Renderer::Get().stats().sceneWidth, kW);

  RenderScale::maxPixels = kW * kH / 4;  // half across, half down
  const Image half = Render();
  Renderer::Get().RemoveOverlay(token);
  RenderScale::Reset();
  EXPECT_EQ(Renderer::Get().stats().sceneWidth, kW / 2);
  EXPECT_EQ(Renderer::Get().stats().sceneHeight, kH / 2);
  ASSERT_EQ(half.w, kW);
  ASSERT_EQ(half.h, kH);
  EXPECT_EQ(overlayW, kW) << "the UI draws at the full size";
  EXPECT_EQ(overlayH, kH);
  // The cube is where it was, stretched back to the full picture: the centre lit, the corner dark.
  EXPECT_GT(half.MeanLuma(kW / 2, kH / 2), 200.0f);
  EXPECT_LT(half.MeanLuma(4, 4), 20.0f);
  EXPECT_LT(std::abs(half.MeanLuma(kW / 2, kH / 2, 10) - full.MeanLuma(kW / 2, kH / 2, 10)), 30.0f);
}

}  // namespace
}  // namespace engine::testing
