// Post-processing effects are really drawn, only when enabled, and within the quality preset.
#include "render_fixture.h"

#include <functional>

#include "platform/data/json.h"
#include "platform/data/assets.h"

namespace engine::testing {
namespace {

// Draws small scenes through a post-processing profile and checks the pixels read back, often
// against a picture of the same scene without the effect. A test hands the camera its profile
// pointer once and then edits the profile between renders, so a change shows in the next frame
// with nothing rebuilt. The plain picture therefore has to be taken before the effect is switched
// on. Tests that need their own picture size call RenderFrame and then ReadPixels directly. The
// profile asset tests draw nothing and cover loading, sharing, resetting and strict parsing.
class PostProcess : public RenderTest {
 protected:
  // googletest builds a new fixture object for each test, so settings made here do not carry over
  // from one test to the next.
  std::shared_ptr<PostProcessProfile> profile = std::make_shared<PostProcessProfile>();
  // A colourful view: red, green, blue and white blocks in front of a blue sky.
  void ColourfulScene() {
    // The background is coloured as well: green and blue are 0.5 apart at the top, so sky pixels
    // count in a chroma check too.
    RenderSettings::skyTop = {0.2f, 0.4f, 0.9f, 1};
    RenderSettings::skyHorizon = {0.5f, 0.7f, 1.0f, 1};
    AddCamera({0, 0, -6}, {0, 0, 0}, profile);
    AddLight({40, 30, 0});
    AddMesh({-1.5f, 0.5f, 0}, Vector3(1.2f), MakeMaterial({1, 0.1f, 0.1f, 1}));
    AddMesh({0, -0.5f, 0}, Vector3(1.2f), MakeMaterial({0.1f, 1, 0.1f, 1}));
    AddMesh({1.5f, 0.5f, 0}, Vector3(1.2f), MakeMaterial({0.1f, 0.1f, 1, 1}));
    AddMesh({0, 1.4f, 1}, Vector3(0.8f), MakeMaterial({1, 1, 1, 1}), PrimitiveType::Sphere);
    AddMesh({0, -1.2f, 0}, {20, 0.2f, 20}, MakeMaterial({0.6f, 0.6f, 0.6f, 1}));  // floor: contact shadows for AO
  }
};

TEST_F(PostProcess, SaturationMinus100GivesGreyPixels) {
  ColourfulScene();
  // The largest gap between neighbouring channels over the whole picture; {200, 50, 50} gives 150.
  // Red and blue are not compared directly, but their gap cannot exceed the sum of the two others,
  // so a result of 2 bounds it by 4.
  auto maxChroma = [](const Image& img) {
    int m = 0;
    for (size_t i = 0; i < img.px.size(); i += 4)
      m = std::max({m, std::abs(img.px[i] - img.px[i + 1]), std::abs(img.px[i + 1] - img.px[i + 2])});
    return m;
  };
  // Without this check a scene that was grey from the start would pass the saturation test.
  EXPECT_GT(maxChroma(Render()), 100) << "the scene is colourful to begin with";
  profile->colorGrading.enabled = true;
  profile->colorGrading.saturation = -100;
  EXPECT_LE(maxChroma(Render()), 2);
}

TEST_F(PostProcess, ContrastAndColourFilterChangeThePicture) {
  ColourfulScene();
  const Image plain = Render();
  profile->colorGrading.enabled = true;
  profile->colorGrading.colorFilter = {1, 0, 0, 1};
  const Image red = Render();
  // Under a pure red filter no pixel keeps green or blue.
  for (size_t i = 0; i < red.px.size(); i += 4) ASSERT_LE(std::max(red.px[i + 1], red.px[i + 2]), 1);
  // The filter goes back to white before contrast is raised, otherwise the red tint alone would
  // satisfy the difference check.
  profile->colorGrading.colorFilter = {1, 1, 1, 1};
  profile->colorGrading.contrast = 60;
  EXPECT_GT(Render().Difference(plain), 1000L);
}

TEST_F(PostProcess, VignetteDarkensTheCornersMoreThanTheCentre) {
  UniformSky(0.7f);
  AddCamera({0, 0, 0}, {0, 0, 0}, profile);
  // Averages four samples that lie equally far from their corners: in a picture 160 wide, columns
  // 2 and 157 are both two away from the border column.
  auto corners = [](const Image& img) {
    return (img.MeanLuma(2, 2) + img.MeanLuma(kW - 3, 2) + img.MeanLuma(2, kH - 3) + img.MeanLuma(kW - 3, kH - 3)) / 4;
  };
  Image img = Render();
  const float plainCentre = img.MeanLuma(kW / 2, kH / 2);
  // The plain sky must be even first, so that darker corners later can only come from the
  // vignette.
  EXPECT_NEAR(corners(img), plainCentre, 2.0f);
  profile->vignette.enabled = true;
  profile->vignette.intensity = 0.5f;
  img = Render();
  const float centre = img.MeanLuma(kW / 2, kH / 2);
  // Corners are measured against the centre of the same picture, and the centre against the plain
  // one. Together the two checks rule out a vignette that merely darkens everything.
  EXPECT_LT(corners(img), centre - 40.0f);
  EXPECT_NEAR(centre, plainCentre, 3.0f) << "the centre stays as it was";
}

// One effect under test. The function must write the effect's strength even when enabled is false;
// that way the disabled run proves that the switch holds the effect back, not a zero strength.
struct Toggle {
  const char* name;
  std::function<void(PostProcessProfile&, bool enabled)> set;
};

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class PostProcessToggle : public PostProcess, public ::testing::WithParamInterface<Toggle> {};

TEST_P(PostProcessToggle, ChangesThePictureOnlyWhenEnabled) {
  ColourfulScene();
  const Image base = Render();
  GetParam().set(*profile, false);
  EXPECT_EQ(Render().Difference(base), 0L) << "disabled, with its intensity set, it leaves the picture alone";
  GetParam().set(*profile, true);
  EXPECT_GT(Render().Difference(base), 20000L);
}

// The last argument turns each Toggle's name into the test's suffix, as in
// ChangesThePictureOnlyWhenEnabled/Bloom. Names must therefore be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Effects, PostProcessToggle,
    ::testing::Values(Toggle{"LensDistortionBarrel", [](PostProcessProfile& p, bool on) {
                               p.lensDistortion.enabled = on;
                               p.lensDistortion.intensity = -60;
                             }},
                      Toggle{"LensDistortionRewind", [](PostProcessProfile& p, bool on) {
                               p.lensDistortion.enabled = on;
                               // The same field as in the case before, at two and a half times the
                               // strength.
                               p.lensDistortion.intensity = -150;
                             }},
                      Toggle{"ChromaticAberration", [](PostProcessProfile& p, bool on) {
                               p.chromaticAberration.enabled = on;
                               p.chromaticAberration.intensity = 1;
                             }},
                      Toggle{"Bloom", [](PostProcessProfile& p, bool on) {
                               p.bloom.enabled = on;
                               p.bloom.threshold = 0.5f;
                               p.bloom.intensity = 1.5f;
                             }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PostProcess, ChromaticAberrationSplitsColoursAtTheEdges) {
  UniformSky(0.0f);
  AddCamera({0, 0, 0}, {0, 0, 0}, profile);
  // A white block on the right edge of the picture: its outer border turns coloured.
  AddMesh({2.6f, 0, 5}, {2, 6, 1}, MakeMaterial({1, 1, 1, 1}, true));
  profile->chromaticAberration.enabled = true;
  profile->chromaticAberration.intensity = 1;
  Image img = Render();
  // Counts pixels whose red and blue are more than 60 apart. Sky and block are both neutral, so
  // such a pixel can only appear where the channels have been shifted against each other.
  int coloured = 0;
  for (size_t i = 0; i < img.px.size(); i += 4)
    if (std::abs(img.px[i] - img.px[i + 2]) > 60) ++coloured;
  EXPECT_GT(coloured, 50);
}

TEST_F(PostProcess, AmbientOcclusionDarkensTheInsideOfACorner) {
  UniformSky(0.5f);
  // Sky and ground get the same ambient colour, so light from above and from below does not
  // differ.
  RenderSettings::ambientSky = RenderSettings::ambientGround = {0.8f, 0.8f, 0.8f, 1.0f};
  AddCamera({0, 1.5f, -3}, {25, 0, 0}, profile);
  auto grey = MakeMaterial({0.8f, 0.8f, 0.8f, 1});
  AddMesh({0, -0.1f, 0}, {10, 0.2f, 10}, grey);   // floor, top at y = 0
  AddMesh({0, 1.5f, 1.1f}, {10, 3, 0.2f}, grey);  // wall, face at z = 1
  // Projected once for both renders: neither the camera nor the geometry moves in between, so the
  // same two pixels can be compared.
  auto [cx, cy] = PixelOf({0, 0.05f, 0.95f});      // just inside the corner
  auto [ox, oy] = PixelOf({0, 0.0f, -1.2f});       // open floor
  const Image off = Render();
  profile->ambientOcclusion.enabled = true;
  profile->ambientOcclusion.intensity = 1.5f;
  const Image on = Render();
  EXPECT_LT(on.MeanLuma(cx, cy), off.MeanLuma(cx, cy) - 15.0f);
  EXPECT_NEAR(on.MeanLuma(ox, oy), off.MeanLuma(ox, oy), 6.0f) << "open floor stays as it was";
}

TEST_F(PostProcess, MotionBlurSmearsOnlyWhenTheCameraMoves) {
  ColourfulScene();
  Camera* cam = Camera::main();
  // Turns the camera and draws one frame. Blur depends on the turn since the frame before, so
  // calls work in pairs: the first sets the earlier pose and the second is the one measured.
  auto frame = [&](float yaw) {
    cam->transform()->SetRotation(Euler(0, yaw, 0));
    return Render();
  };
  frame(0);
  const Image still = frame(4);
  // Turning back while blur is still off gives the blurred frame the same step from 0 to 4 degrees
  // as the sharp one.
  frame(0);
  profile->motionBlur.enabled = true;
  profile->motionBlur.intensity = 1;
  const Image blurred = frame(4);
  EXPECT_GT(blurred.Difference(still), 20000L);
  frame(4);
  profile->motionBlur.enabled = false;
  // Drawn at yaw 4 like its neighbours, so both compared pictures show the same view and the last
  // turn is zero degrees.
  const Image reference = frame(4);
  profile->motionBlur.enabled = true;
  EXPECT_EQ(frame(4).Difference(reference), 0L) << "a camera at rest is not blurred";
}

TEST_F(PostProcess, LowPresetDrawsNoAmbientOcclusionOrBloom) {
  ColourfulScene();
  // Lowered before the base picture is taken, so both pictures share the preset and differ only in
  // the profile.
  QualitySettings::SetQualityLevel(0);
  const Image base = Render();
  // The pass count catches an effect that is drawn but happens to leave the pixels unchanged.
  const int plainPasses = Renderer::Get().stats().postDrawCalls;
  profile->ambientOcclusion.enabled = true;
  profile->bloom.enabled = true;
  profile->bloom.threshold = 0.3f;
  EXPECT_EQ(Render().Difference(base), 0L);
  EXPECT_EQ(Renderer::Get().stats().postDrawCalls, plainPasses);
  // The counterpart check: the same profile must cost extra passes once the preset allows them,
  // which shows that the preset was what held them back.
  QualitySettings::SetQualityLevel(5);
  Render();
  EXPECT_GT(Renderer::Get().stats().postDrawCalls, plainPasses);
}

TEST(PostProcessProfileAsset, SharedAndChangesPersistUntilReset) {
  Application::SetDataPath(SB_DATA_DIR);
  // Forces the first Load to read the file instead of returning an instance that an earlier test
  // may have edited.
  Assets::ClearCaches();
  std::string error;
  auto a = PostProcessProfile::Load("postprocess/Level.json", error);
  ASSERT_TRUE(a) << error;
  auto b = PostProcessProfile::Load("postprocess/Level.json", error);
  EXPECT_EQ(a.get(), b.get());
  const float fileVignette = a->vignette.intensity;
  a->vignette.intensity = 0.9f;
  a->lensDistortion.enabled = true;
  // Two scene changes in a row: the edit has to outlive both, as the next Load shows.
  World::Get().ResetToEmptyScene("First");
  World::Get().ResetToEmptyScene("Second");
  EXPECT_FLOAT_EQ(PostProcessProfile::Load("postprocess/Level.json", error)->vignette.intensity, 0.9f);
  // The reset works in place: the pointer taken before it sees the file's values again, so holders
  // need not load the profile anew.
  PostProcessProfile::ResetAll();
  EXPECT_FLOAT_EQ(a->vignette.intensity, fileVignette);
  EXPECT_FALSE(a->lensDistortion.enabled);
  World::Get().Shutdown();
}

TEST(PostProcessProfileAsset, BadDataNamesTheFileAndSetting) {
  PostProcessProfile p;
  std::string error;
  // The misspelling is deliberate: an unknown setting must be an error that names it, not be
  // skipped silently.
  EXPECT_FALSE(p.ReadData(Json::parse(R"({"vignette": {"intensty": 1}})"), "postprocess/x.json", error));
  EXPECT_NE(error.find("postprocess/x.json"), std::string::npos) << error;
  EXPECT_NE(error.find("intensty"), std::string::npos) << error;
  EXPECT_FALSE(p.ReadData(Json::parse(R"({"bloom": {"enabled": "yes"}})"), "x", error));
  EXPECT_FALSE(p.ReadData(Json::parse(R"({"sparkle": {}})"), "x", error));
  // Good data is accepted by the same object that has just refused three inputs.
  EXPECT_TRUE(p.ReadData(Json::parse(R"({"colorGrading": {"enabled": true, "saturation": -100}})"), "x", error));
  EXPECT_FLOAT_EQ(p.colorGrading.saturation, -100.0f);
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

// Ambient occlusion leaves an open floor as it was at every picture size: no streaks of false
// occlusion where the half-size AO picture lands between the depth buffer's texels.
TEST_F(PostProcess, AmbientOcclusionLeavesAnOpenFloorAloneAtEverySize) {
  UniformSky(0.5f);
  RenderSettings::ambientSky = RenderSettings::ambientGround = {0.8f, 0.8f, 0.8f, 1.0f};
  AddCamera({0, 1.7f, 0}, {35, 0, 0}, profile);
  Camera::main()->nearClipPlane = 0.1f;
  // The top lies at -0.5 + 0.5 = 0. The floor is 60 long around z = 20, so it runs from -10 to 50
  // and also passes beneath the camera.
  AddMesh({0, -0.5f, 20}, {40, 1, 60}, MakeMaterial({0.6f, 0.6f, 0.6f, 1}));
  // Landscape and portrait sizes, and one that is odd both ways: half of 801 is 400.5, so
  // half-size texels cannot line up evenly with full-size ones.
  struct Size { int w, h; } sizes[] = {{1600, 1200}, {1280, 720}, {1366, 768}, {390, 844}, {801, 449}};
  for (const Size& s : sizes) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    // Switched off again for each size, because the round before left it on.
    profile->ambientOcclusion.enabled = false;
    Image off, on;
    ASSERT_TRUE(Renderer::Get().RenderFrame(s.w, s.h));
    ASSERT_TRUE(Renderer::Get().ReadPixels(off.px, off.w, off.h));
    profile->ambientOcclusion.enabled = true;
    profile->ambientOcclusion.intensity = 1.0f;
    profile->ambientOcclusion.radius = 0.6f;
    ASSERT_TRUE(Renderer::Get().RenderFrame(s.w, s.h));
    ASSERT_TRUE(Renderer::Get().ReadPixels(on.px, on.w, on.h));
    int darkened = 0, worst = 0;
    // Rows count from the top, so this is the lower half. With the camera 1.7 up and pitched 35
    // degrees down, the middle row meets the floor about 2.4 ahead and lower rows meet it nearer.
    for (int y = s.h / 2; y < s.h; ++y)
      for (int x = 0; x < s.w; ++x) {
        // The cast drops the fraction, so a loss of 6.9 becomes 6 and is still tolerated. Brighter
        // pixels give zero or a negative value and do not count.
        const int d = static_cast<int>(off.Luma(x, y) - on.Luma(x, y));
        worst = std::max(worst, d);
        if (d > 6) ++darkened;
      }
    EXPECT_EQ(darkened, 0) << "worst darkening " << worst;
  }
}


// The occlusion along the base of a wall is filtered: a smooth band, not a grain of dark and light
// pixels.
TEST_F(PostProcess, AmbientOcclusionAlongAWallBaseIsSmooth) {
  UniformSky(0.5f);
  RenderSettings::ambientSky = RenderSettings::ambientGround = {0.8f, 0.8f, 0.8f, 1.0f};
  AddCamera({0, 1.2f, -2.5f}, {20, 0, 0}, profile);
  auto grey = MakeMaterial({0.8f, 0.8f, 0.8f, 1});
  AddMesh({0, -0.1f, 0}, {10, 0.2f, 10}, grey);   // floor, top at y = 0
  AddMesh({0, 1.5f, 1.1f}, {10, 3, 0.2f}, grey);  // wall, face at z = 1
  profile->ambientOcclusion.enabled = true;
  profile->ambientOcclusion.intensity = 1.5f;
  profile->ambientOcclusion.radius = 0.6f;
  const int w = 640, h = 360;
  Image on;
  ASSERT_TRUE(Renderer::Get().RenderFrame(w, h));
  ASSERT_TRUE(Renderer::Get().ReadPixels(on.px, on.w, on.h));
  const Vector3 base = Camera::main()->WorldToViewportPoint({0, 0.08f, 0.9f});
  // Viewport y grows upwards while rows count downwards, hence the flip: a y of 0.25 gives row
  // 0.75 * 360 = 270.
  const int y = static_cast<int>((1.0f - base.y) * h);
  // Mean step between neighbouring pixels along the band: grain makes it large.
  float steps = 0, mean = 0;
  // Visits columns 160 to 479, which is 320 steps and matches the divisor w / 2. Reading x + 1
  // reaches at most column 480, well inside the picture.
  for (int x = w / 4; x < w * 3 / 4; ++x) {
    steps += std::abs(on.Luma(x + 1, y) - on.Luma(x, y));
    mean += on.Luma(x, y);
  }
  steps /= w / 2;
  mean /= w / 2;
  EXPECT_LT(steps, 1.5f);
}

// A thin bright bar on black, turned past by the camera: the smear is as long at 15 fps as at
// 60 fps for the same turning speed, and never longer than the profile's maximum in pixels.
TEST_F(PostProcess, MotionBlurLengthIsBoundedInPixelsAndIndependentOfFrameRate) {
  UniformSky(0.0f);
  AddCamera({0, 0, -5}, {0, 0, 0}, profile);
  AddMesh({0, 0, 0}, {0.05f, 4, 0.05f}, MakeMaterial({1, 1, 1, 1}, true));
  profile->motionBlur.enabled = true;
  profile->motionBlur.intensity = 0.5f;
  profile->motionBlur.sampleCount = 16;
  profile->motionBlur.maxLength = 12.0f;
  const int w = 320, h = 240;
  Camera* cam = Camera::main();
  // The span of lit columns on the middle row after turning at `degreesPerSecond` for one frame.
  auto smear = [&](float degreesPerSecond, float frameTime) {
    // Set by hand before both frames, because the smear has to follow the turning speed and not
    // the size of a single turn.
    Time::unscaledDeltaTime = frameTime;
    const float turn = degreesPerSecond * frameTime;
    cam->transform()->SetRotation(Euler(0, -turn / 2, 0));
    // EXPECT is used since ASSERT macros return without a value and cannot stand in a lambda that
    // returns one.
    EXPECT_TRUE(Renderer::Get().RenderFrame(w, h));
    cam->transform()->SetRotation(Euler(0, turn / 2, 0));
    Image img;
    EXPECT_TRUE(Renderer::Get().RenderFrame(w, h));
    EXPECT_TRUE(Renderer::Get().ReadPixels(img.px, img.w, img.h));
    // Both start outside the picture. If no column is lit the result is -1 - 320 + 1 = -320, which
    // cannot be mistaken for a length.
    int first = w, last = -1;
    for (int x = 0; x < w; ++x)
      if (img.Luma(x, h / 2) > 3.0f) {
        first = std::min(first, x);
        last = std::max(last, x);
      }
    return last - first + 1;
  };
  // The width of the bar at rest, which the later lengths are measured against.
  const int still = smear(0, 1.0f / 60.0f);
  const int at60 = smear(240, 1.0f / 60.0f);
  const int at15 = smear(240, 1.0f / 15.0f);
  EXPECT_GT(at60, still + 4) << "a turn of 240 degrees a second smears";
  EXPECT_NEAR(at15, at60, 2) << "slow frames smear no more than fast ones";
  // This is a 40 degree turn in one frame. The smear may exceed the resting bar by maxLength, 12,
  // plus 2 columns of tolerance, yet must still be longer than at 240 degrees a second.
  const int fast = smear(600, 1.0f / 15.0f);
  EXPECT_LE(fast, still + 12 + 2) << "the smear stops at its maximum length";
  EXPECT_GT(fast, at60);
}

}  // namespace
}  // namespace engine::testing
