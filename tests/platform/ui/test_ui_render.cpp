// UI drawing checked by pixels on the offscreen GL driver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "offscreen_gl.h"
#include "platform/core/application.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/ui/button.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_font.h"
#include "platform/ui/ui_painter.h"
#include "platform/ui/ui_system.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

// Draws small UI scenes into an offscreen framebuffer and judges them by counting, averaging or
// boxing the pixels that come back. Tests place widgets in 1920 x 1080 reference units and look
// for them in a 640 x 360 picture, so positions divide by three: a left edge at 510 lands on pixel
// 170. Shapes under test are mostly pure red, because the counting helpers read the red channel;
// green or blue shapes then show what covers or must not disturb them. The last tests need no
// picture and check layout, scale and tag parsing by value.
constexpr int kW = 640, kH = 360;  // a third of the 1920x1080 reference

// The GL context exists before SetUp runs, because `gl` is a member, and it outlives TearDown.
// That lets UISystem::Shutdown run while the context is still there.
class UIRender : public sbtest::EngineTest {
 protected:
  void SetUp() override {
    sbtest::EngineTest::SetUp();
    // A fatal failure here skips the test body, but TearDown still runs.
    ASSERT_TRUE(gl.ok()) << gl.error();
    Application::SetDataPath(SB_DATA_DIR);
    World::Get().ResetToEmptyScene();
    Time::Reset();
    // Made after the reset, which empties the scene.
    canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
  }
  void TearDown() override {
    World::Get().Shutdown();
    UISystem::Shutdown();
    // The override is static and would carry the missing font into the next test.
    UIFont::fontFileOverride.clear();
    sbtest::EngineTest::TearDown();
  }
  // A widget object under the canvas at a reference-unit rectangle (top-left x, y, size).
  GameObject* Widget(const std::string& name, float x, float y, float w, float h) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetParent(canvas->transform(), false);
    auto* rt = go->AddComponent<RectTransform>();
    // With both anchors and the pivot at the top-left corner, anchoredPosition is the offset from
    // the canvas corner, y downwards, and sizeDelta is the whole size.
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->pivot = {0, 0};
    rt->anchoredPosition = {x, y};
    rt->sizeDelta = {w, h};
    return go;
  }
  Text* MakeText(const std::string& s, float x, float y, float w, float h, float size = 200) {
    Text* t = Widget("Text", x, y, w, h)->AddComponent<Text>();
    t->text = s;
    t->fontSize = size;
    // Pure red, so that Lit and MeanX see the text.
    t->color = {1, 0, 0, 1};
    t->alignment = TextAnchor::MiddleCenter;
    return t;
  }
  std::vector<unsigned char> Draw() {
    // Clear also binds the framebuffer and sets the viewport, so it comes before the UI is drawn.
    // The black ground keeps untouched pixels out of the counts.
    gl.Clear(0, 0, 0);
    UISystem::Render(kW, kH);
    return gl.Read();
  }
  int Lit(const std::vector<unsigned char>& px, int x0, int y0, int x1, int y1) {
    // Reads red alone: green and blue shapes count as dark, while white or light grey would count
    // as lit. The right and bottom bounds are exclusive.
    return sbtest::CountBright(px, kW, x0, y0, x1, y1);
  }

  sbtest::OffscreenGL gl{kW, kH};
  Canvas* canvas = nullptr;
};

// Mean x of lit pixels in a band of rows.
float MeanX(const std::vector<unsigned char>& px, int y0, int y1) {
  double sum = 0;
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < kW; ++x)
      if (px[(static_cast<size_t>(y) * kW + x) * 4] > 128) {
        sum += x;
        ++n;
      }
  // -1 cannot be a real column, so it marks a band without lit pixels.
  return n ? static_cast<float>(sum / n) : -1.0f;
}

TEST_F(UIRender, KongTextLightsPixelsOnlyInsideItsRectangle) {
  MakeText("空", 510, 390, 300, 300);  // pixels 170..270 x 130..230
  const auto px = Draw();
  EXPECT_FALSE(UIFont::usingFallback()) << "fonts-wqy-microhei should be found through fontconfig";
  EXPECT_TRUE(UIFont::HasGlyph(0x7A7A));
  // The rectangle holds 100 x 100 pixels, so this asks for just over 4% of them, a bound that
  // leaves room for thin strokes and soft edges.
  EXPECT_GT(Lit(px, 170, 130, 270, 230), 400);
  // Equal counts for the whole picture and the rectangle mean that nothing was lit outside it.
  EXPECT_EQ(Lit(px, 0, 0, kW, kH), Lit(px, 170, 130, 270, 230)) << "pixels lit outside the text's rectangle";
}

TEST_F(UIRender, GameStringsGetTheirGlyphsBaked) {
  // The three strings take separate areas of 320 x 100 pixels: top left, top right and, from y =
  // 500 / 3, row 166 at the left. Their pixels can then be counted apart.
  MakeText("二段跳", 0, 0, 960, 300, 120);
  MakeText("倒带", 960, 0, 960, 300, 120);
  MakeText("剑", 0, 500, 960, 300, 120);
  const auto px = Draw();
  // These are the six characters of the three strings above.
  for (unsigned cp : {0x4E8Cu, 0x6BB5u, 0x8DF3u, 0x5012u, 0x5E26u, 0x5251u}) EXPECT_TRUE(UIFont::HasGlyph(cp)) << cp;
  // A glyph first seen at run time is baked on the spot and drawn in the same frame.
  EXPECT_FALSE(UIFont::HasGlyph(0x9F99));  // 龙
  // Goes in the free area at the lower right, so the count for px2 comes from this glyph alone.
  MakeText("龙", 960, 500, 960, 300, 120);
  const auto px2 = Draw();
  EXPECT_TRUE(UIFont::HasGlyph(0x9F99));
  EXPECT_GT(Lit(px2, 320, 166, 640, 266), 150);
  // These look at the first picture, taken before the fourth text existed.
  EXPECT_GT(Lit(px, 0, 0, 320, 100), 300);
  EXPECT_GT(Lit(px, 320, 0, 640, 100), 200);
  EXPECT_GT(Lit(px, 0, 166, 320, 266), 100);
}

TEST_F(UIRender, BoldThickensAndItalicLeansTheGlyphs) {
  // The rectangle covers pixels 220..420 x 80..280, so the letter is centred on row 180.
  Text* t = MakeText("I", 660, 240, 600, 600, 480);
  const auto plain = Draw();
  t->text = "<b>I</b>";
  const auto bold = Draw();
  t->text = "<i>I</i>";
  const auto italic = Draw();
  const int nPlain = Lit(plain, 0, 0, kW, kH);
  EXPECT_GT(nPlain, 300);
  // At least about 5% more ink: with 300 plain pixels the bold letter needs more than 315.
  EXPECT_GT(Lit(bold, 0, 0, kW, kH), nPlain + nPlain / 20);
  // Tags are not drawn as text: the bold "I" is about as wide as the plain one.
  EXPECT_LT(Lit(bold, 0, 0, kW, kH), nPlain * 2);
  // Lean is the mean x of an upper band minus that of a lower one, both equally far from row 180.
  // An upright stroke gives about 0 and one leaning right a positive number. Comparing with the
  // plain letter cancels any lopsidedness of the font itself.
  const float leanPlain = MeanX(plain, 100, 150) - MeanX(plain, 210, 260);
  const float leanItalic = MeanX(italic, 100, 150) - MeanX(italic, 210, 260);
  EXPECT_GT(leanItalic, leanPlain + 5.0f);
}

// Centroid of the pixels whose given channel is bright and the other two dark.
struct Blob {
  // With a count of 0 the centre stays at (0, 0) and means nothing, so callers check the count
  // before using it.
  int count = 0;
  float x = 0, y = 0;
};
Blob PureChannel(const std::vector<unsigned char>& px, int channel) {
  Blob b;
  double sx = 0, sy = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const unsigned char* p = &px[(static_cast<size_t>(y) * kW + x) * 4];
      // The wanted channel must exceed 128 and the others stay at 60 or less. For channel 0, (200,
      // 40, 0) counts but (200, 90, 0) does not, which leaves out edges where text and shadow
      // blend.
      bool pure = p[channel] > 128;
      for (int c = 0; c < 3; ++c)
        if (c != channel && p[c] > 60) pure = false;
      if (pure) ++b.count, sx += x, sy += y;
    }
  if (b.count) b.x = static_cast<float>(sx / b.count), b.y = static_cast<float>(sy / b.count);
  return b;
}

TEST_F(UIRender, TextShadowLiesBelowAndRightOfTheTextOnlyWhenItsAlphaIsSet) {
  Text* t = MakeText("H", 660, 240, 600, 600, 480);
  // The offset is already set while alpha is 0, so alpha is all that changes between the two
  // pictures.
  t->shadowColor = {0, 1, 0, 0};
  t->shadowOffset = {30, 30};  // 10 pixels at a third of the reference size
  EXPECT_EQ(PureChannel(Draw(), 1).count, 0) << "a shadow with alpha 0 must not be drawn";
  t->shadowColor = {0, 1, 0, 1};
  const auto px = Draw();
  const Blob text = PureChannel(px, 0), shadow = PureChannel(px, 1);
  // Fatal, because the centres compared below are meaningless for empty blobs.
  ASSERT_GT(text.count, 300);
  ASSERT_GT(shadow.count, 50);
  // Only the uncovered rim of the shadow shows, so its centre sits well past the text's.
  EXPECT_GT(shadow.x, text.x + 3.0f);
  // Rows run from the top of the picture, so a larger y is lower.
  EXPECT_GT(shadow.y, text.y + 3.0f);
}

TEST_F(UIRender, FilledImageShowsItsFillAmount) {
  Image* img = Widget("Bar", 0, 0, 1920, 1080)->AddComponent<Image>();
  img->color = {1, 0, 0, 1};
  img->type = Image::Type::Filled;
  img->fillAmount = 0.25f;
  auto px = Draw();
  // A quarter of 640 is column 160. The checks stop two pixels short of it and start again two
  // past it, so a soft edge does not matter.
  EXPECT_EQ(Lit(px, 0, 0, 158, kH), 158 * kH);
  EXPECT_EQ(Lit(px, 162, 0, kW, kH), 0);
  img->fillMethod = Image::FillMethod::Vertical;
  img->fillAmount = 0.5f;
  px = Draw();
  // Vertical filling rises from the bottom: at one half the edge is row 180, with the upper rows
  // dark and the lower ones lit.
  EXPECT_EQ(Lit(px, 0, 0, kW, 178), 0);
  EXPECT_EQ(Lit(px, 0, 182, kW, kH), kW * (kH - 182));
}

TEST_F(UIRender, CanvasesDrawInSortOrder) {
  Image* back = Widget("Back", 0, 0, 1920, 1080)->AddComponent<Image>();
  back->color = {1, 0, 0, 1};
  Canvas* top = GameObject::Create("Top")->AddComponent<Canvas>();
  top->sortOrder = -1;  // drawn first, so the red canvas covers it
  GameObject* g = GameObject::Create("Green");
  g->transform()->SetParent(top->transform(), false);
  // The anchors keep their defaults. The zero count at the end holds only if this covers the whole
  // picture.
  g->AddComponent<RectTransform>()->sizeDelta = {1920, 1080};
  g->AddComponent<Image>()->color = {0, 1, 0, 1};
  auto px = Draw();
  EXPECT_EQ(Lit(px, 0, 0, kW, kH), kW * kH);
  top->sortOrder = 1;
  px = Draw();
  // Green has no red in it, so a count of 0 means that the other canvas is covered everywhere.
  EXPECT_EQ(Lit(px, 0, 0, kW, kH), 0);
}

// A draw list of more than 64k vertices goes on at a vertex offset (16-bit indices); OpenGL ES 3.0
// and WebGL 2 have no base-vertex draw, so the renderer must move its attributes instead.
TEST_F(UIRender, DrawListPastSixtyFourThousandVerticesDrawsItsLastShapes) {
  // Even at four vertices a rectangle, 20000 of them give 80000, past the 65536 a 16-bit index can
  // reach. The two red shapes come last so that they lie beyond that limit.
  const int token = UISystem::AddOverlay([](UIPainter& p) {
    for (int i = 0; i < 20000; ++i) p.FillRect({static_cast<float>(i % 8), 0, 1, 1}, {0, 0, 1, 1});  // blue, top-left
    p.FillRect({kW / 2.0f, kH / 2.0f, kW / 4.0f, kH / 4.0f}, {1, 0, 0, 1});
    p.FillRect({0, kH - 20.0f, 20, 20}, {1, 0, 0, 1});
  });
  const auto px = Draw();
  // An overlay stays registered until removed, so it would also be drawn in later pictures.
  UISystem::RemoveOverlay(token);
  // The red rectangle is 160 x 90 pixels. Inset by two on each side, 156 x 86 of them must be lit
  // without a gap.
  EXPECT_EQ(Lit(px, kW / 2 + 2, kH / 2 + 2, kW * 3 / 4 - 2, kH * 3 / 4 - 2), (kW / 4 - 4) * (kH / 4 - 4));
  EXPECT_EQ(Lit(px, 2, kH - 18, 18, kH - 2), 16 * 16);
  // Indices that ignored the offset would wrap round to the first vertices, at the top left. Both
  // red shapes start at row 180 or lower, so the upper half must have no red.
  EXPECT_EQ(Lit(px, 0, 0, kW, kH / 2), 0) << "nothing red lands among the first shapes";
}

// Lit pixels of a picture as a box (x0, y0, x1, y1), or all -1 when none is lit.
std::vector<int> LitBox(const std::vector<unsigned char>& px) {
  // Starts inside out, so the first lit pixel sets all four sides. The right and bottom values are
  // inclusive, which is why callers add 1 to get a size.
  std::vector<int> box{kW, kH, -1, -1};
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (px[(static_cast<size_t>(y) * kW + x) * 4] > 128) {
        box[0] = std::min(box[0], x);
        box[1] = std::min(box[1], y);
        box[2] = std::max(box[2], x);
        box[3] = std::max(box[3], y);
      }
  if (box[2] < 0) box = {-1, -1, -1, -1};
  return box;
}

TEST_F(UIRender, WorldSpaceCanvasFacesTheCameraAndShrinksWithDistance) {
  GameObject* eye = GameObject::Create("Eye");
  eye->tag = "MainCamera";
  eye->AddComponent<Camera>()->fieldOfView = 60.0f;  // at the origin, looking down +Z
  // A bar of 100 x 20 units at 1 cm a unit: 1 m x 0.2 m, centred on its object.
  GameObject* bar = GameObject::Create("Bar");
  Canvas* world = bar->AddComponent<Canvas>();
  world->renderMode = CanvasRenderMode::WorldSpace;
  world->referenceResolution = {100, 20};
  bar->transform()->SetLocalScale(Vector3(0.01f));
  GameObject* fill = GameObject::Create("Fill");
  fill->transform()->SetParent(bar->transform(), false);
  auto* rt = fill->AddComponent<RectTransform>();
  // Anchors at opposite corners with a zero sizeDelta stretch the image over the whole canvas.
  rt->anchorMin = {0, 0};
  rt->anchorMax = {1, 1};
  rt->sizeDelta = {0, 0};
  fill->AddComponent<Image>()->color = {1, 0, 0, 1};
  // The field of view is vertical: at 1 m the picture's height spans 2 * tan(30°) = 1.155 m, and
  // 360 / 1.155 gives the pixels in a metre.
  const float pixelsPerMetreAt1m = kH / (2.0f * std::tan(30.0f * kDeg2Rad));  // 311.8

  struct Case { Vector3 pos; Vector3 euler; float depth; };
  // At 5 m a metre is about 62.4 pixels, so the bar is 62 x 12; at 10 m both sizes halve. The
  // third case moves it off centre and turns it by 90 degrees, where a bar that kept its own
  // rotation would be seen edge on.
  for (const Case& c : {Case{{0, 0, 5}, {0, 0, 0}, 5}, Case{{0, 0, 10}, {0, 0, 0}, 10},
                        Case{{1, 0.5f, 5}, {0, 90, 30}, 5}}) {
    bar->transform()->SetPosition(c.pos);
    bar->transform()->SetEulerAngles(c.euler);  // turning it changes nothing: it faces the camera
    const auto box = LitBox(Draw());
    const float ppm = pixelsPerMetreAt1m / c.depth;
    // World y points up and rows go down, hence the minus sign.
    const float cx = kW * 0.5f + c.pos.x * ppm, cy = kH * 0.5f - c.pos.y * ppm;
    EXPECT_NEAR(box[2] - box[0] + 1, 1.0f * ppm, 2.0f) << "width at depth " << c.depth;
    EXPECT_NEAR(box[3] - box[1] + 1, 0.2f * ppm, 2.0f) << "height at depth " << c.depth;
    // Half of first + last + 1 is the middle measured between pixel edges, to match cx and cy.
    EXPECT_NEAR((box[0] + box[2] + 1) * 0.5f, cx, 1.5f);
    EXPECT_NEAR((box[1] + box[3] + 1) * 0.5f, cy, 1.5f);
  }
  bar->transform()->SetPosition({0, 0, -5});
  EXPECT_EQ(LitBox(Draw())[0], -1) << "nothing shows from behind the camera";

  // Behind a wall on one of its `occludedBy` layers it hides; other layers do not hide it.
  bar->transform()->SetPosition({0, 0, 5});
  GameObject* wall = GameObject::Create("Wall");
  wall->transform()->SetPosition({0, 0, 3});
  // The wall has a collider and nothing to draw, so it can hide the bar only through physics, not
  // by covering it.
  wall->AddComponent<BoxCollider>()->size = {4, 4, 0.2f};
  // Layer 10 matches the mask 1 << 10 below; 1 << 11 names the neighbouring layer.
  wall->SetLayer(10);
  EXPECT_NE(LitBox(Draw())[0], -1) << "no mask: drawn through walls";
  world->occludedBy = LayerMask(1 << 11);
  EXPECT_NE(LitBox(Draw())[0], -1) << "the wall is not on a masked layer";
  world->occludedBy = LayerMask(1 << 10);
  EXPECT_EQ(LitBox(Draw())[0], -1) << "hidden behind the wall";
  wall->transform()->SetPosition({0, 0, 8});
  EXPECT_NE(LitBox(Draw())[0], -1) << "a wall behind the bar hides nothing";

  // The screen's own UI draws over every world-space canvas.
  bar->transform()->SetPosition({0, 0, 5});
  // Green over the full screen: if the bar were drawn later, its red would show.
  Image* cover = Widget("Cover", 0, 0, 1920, 1080)->AddComponent<Image>();
  cover->color = {0, 1, 0, 1};
  EXPECT_EQ(LitBox(Draw())[0], -1);
}

TEST_F(UIRender, HoverAndFocusShowClearlyOnADarkButton) {
  Widget("Backdrop", 0, 0, 1920, 1080)->AddComponent<Image>()->color = {0.55f, 0.6f, 0.65f, 1};
  GameObject* go = Widget("Button", 660, 390, 600, 300);  // pixels 220..420 x 130..230
  Image* img = go->AddComponent<Image>();
  img->color = {0.1f, 0.12f, 0.16f, 0.8f};  // the menu's dark, see-through buttons
  img->cornerRadius = 18;
  Button* button = go->AddComponent<Button>();
  // Used on 240..400 x 150..210, well inside the button, so rounded corners and the focus ring do
  // not affect the mean.
  auto meanRed = [](const std::vector<unsigned char>& px, int x0, int y0, int x1, int y1) {
    double sum = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) sum += px[(static_cast<size_t>(y) * kW + x) * 4];
    return sum / ((x1 - x0) * (y1 - y0));
  };
  // Gold needs red above 180, and the backdrop's red is about 140, so the bare backdrop gives 0.
  auto goldInRing = [](const std::vector<unsigned char>& px) {  // rows just above the button
    int n = 0;
    for (int y = 124; y < 130; ++y)
      for (int x = 250; x < 390; ++x) {
        const unsigned char* p = &px[(static_cast<size_t>(y) * kW + x) * 4];
        if (p[0] > 180 && p[1] > 120 && p[2] < 100) ++n;
      }
    return n;
  };
  const auto normal = Draw();
  button->SetHovered(true);
  const auto hovered = Draw();
  // Hover is cleared before focus is set, so each picture shows a single state.
  button->SetHovered(false);
  UISystem::SetSelected(button);
  const auto focused = Draw();
  const double base = meanRed(normal, 240, 150, 400, 210);
  EXPECT_GT(meanRed(hovered, 240, 150, 400, 210) - base, 40.0) << "hover must be plain to see";
  EXPECT_GT(meanRed(focused, 240, 150, 400, 210) - base, 40.0);
  EXPECT_EQ(goldInRing(normal), 0);
  EXPECT_EQ(goldInRing(hovered), 0);
  // The strip is 140 pixels wide and 6 high, so more than 140 gold pixels cannot fit in a single
  // row.
  EXPECT_GT(goldInRing(focused), 140) << "the focus ring runs round the button";
  // A light graphic darkens instead, so its state shows too.
  img->color = {0.95f, 0.95f, 0.95f, 1};
  UISystem::SetSelected(nullptr);
  const double light = meanRed(Draw(), 240, 150, 400, 210);
  button->SetHovered(true);
  // At 0.95 the red is already about 242 of 255, too near the top to rise by 40, so the change has
  // to go downwards.
  EXPECT_LT(meanRed(Draw(), 240, 150, 400, 210), light - 40.0);
}

TEST_F(UIRender, MissingFontFallsBackToTheBuiltInFontWithALogLine) {
  // Set before the first text is drawn, so the font is looked for at this path.
  UIFont::fontFileOverride = "/nonexistent/font.ttf";
  std::vector<std::string> lines;
  const int token = Log::AddListener([&](Log::Level, const std::string& m) { lines.push_back(m); });
  MakeText("OK", 0, 0, 1920, 1080, 300);
  const auto px = Draw();
  // The listener holds a reference to `lines`, so it must go before that vector does.
  Log::RemoveListener(token);
  EXPECT_TRUE(UIFont::usingFallback());
  bool logged = false;
  for (auto& l : lines) logged = logged || l.find("built-in font") != std::string::npos;
  EXPECT_TRUE(logged);
  EXPECT_GT(Lit(px, 0, 0, kW, kH), 100);  // still draws Latin text
}

TEST(RectTransformLayout, AnchorsPivotAndSize) {
  const UIRect parent{100, 50, 800, 400};
  // One layout and the rectangle it must give inside `parent`. The size is the anchors' span of
  // the parent plus sizeDelta, and the pivot point sits at the anchor plus pos. For the
  // bottom-right case x = 100 + 800 - 10 - 100 = 790 and y = 50 + 400 - 20 - 40 = 390.
  struct Case {
    Vector2 aMin, aMax, pivot, pos, size;
    UIRect want;
  } cases[] = {
      {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 40}, {450, 230, 100, 40}},   // centred
      {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 40}, {110, 70, 100, 40}},                    // top-left
      {{1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 40}, {790, 390, 100, 40}},                 // bottom-right
      {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {100, 50, 800, 400}},                  // stretch
      {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -20}, {120, 60, 760, 380}},              // stretch, inset
      {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 60}, {100, 390, 800, 60}},                    // bottom strip
  };
  for (const Case& c : cases) {
    // Needs no object or canvas: the result comes from these fields and the parent passed in.
    RectTransform rt;
    rt.anchorMin = c.aMin;
    rt.anchorMax = c.aMax;
    rt.pivot = c.pivot;
    rt.anchoredPosition = c.pos;
    rt.sizeDelta = c.size;
    const UIRect r = rt.Place(parent);
    EXPECT_FLOAT_EQ(r.x, c.want.x);
    EXPECT_FLOAT_EQ(r.y, c.want.y);
    EXPECT_FLOAT_EQ(r.width, c.want.width);
    EXPECT_FLOAT_EQ(r.height, c.want.height);
  }
}

TEST(CanvasScale, MatchesWidthHeightOrBoth) {
  EXPECT_FLOAT_EQ(Canvas::ScaleFor({960, 540}, {1920, 1080}, 0.5f), 0.5f);
  EXPECT_FLOAT_EQ(Canvas::ScaleFor({2400, 1080}, {1920, 1080}, 0.0f), 1.25f);
  EXPECT_FLOAT_EQ(Canvas::ScaleFor({2400, 1080}, {1920, 1080}, 1.0f), 1.0f);
  // The last argument runs from width (0) to height (1). Halfway between 1.25 and 1 the scale is
  // their geometric mean, about 1.118; a plain average would give 1.125 and fail.
  EXPECT_NEAR(Canvas::ScaleFor({2400, 1080}, {1920, 1080}, 0.5f), std::sqrt(1.25f), 1e-5f);
}

TEST(RichText, ParsesNestedBoldAndItalicAndKeepsOtherTags) {
  const auto runs = ParseRichText("<i><b>TAB</b></i>  to <color=red>open</color>", true);
  // Back-to-back tags make no empty runs, and the two spaces after the closing tags stay in the
  // second run.
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].text, "TAB");
  EXPECT_TRUE(runs[0].bold);
  EXPECT_TRUE(runs[0].italic);
  EXPECT_EQ(runs[1].text, "  to <color=red>open</color>");
  EXPECT_FALSE(runs[1].bold || runs[1].italic);
  // With rich text off, the string comes back as one run, tags included.
  const auto plain = ParseRichText("<b>x</b>", false);
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0].text, "<b>x</b>");
}

}  // namespace
