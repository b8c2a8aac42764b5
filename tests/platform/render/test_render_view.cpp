// The picture itself: lighting, shadows, the camera's direction, particles and lines.
#include "render_fixture.h"

#include "platform/render/line_renderer.h"
#include "platform/render/particle_system.h"

namespace engine::testing {
namespace {

using RenderView = RenderTest;

TEST_F(RenderView, LitCubeIsBrighterOnTheFaceTowardTheLight) {
  UniformSky(0.1f);
  RenderSettings::ambientSky = RenderSettings::ambientGround = {0.2f, 0.2f, 0.2f, 1.0f};
  AddCamera({0, 0, -4});
  AddLight({0, 90, 0});  // travels toward +X: lights faces that look toward -X
  // Turned 45 degrees: one visible face looks toward -X (left in the picture), one toward +X.
  AddMesh({0, 0, 0}, Vector3(1.5f), MakeMaterial({0.8f, 0.8f, 0.8f, 1}), PrimitiveType::Cube, {0, 45, 0});
  Image img = Render();
  const float left = img.MeanLuma(kW / 2 - 12, kH / 2);
  const float right = img.MeanLuma(kW / 2 + 12, kH / 2);
  EXPECT_GT(left, right + 40.0f) << "lit face " << left << ", unlit face " << right;
  // The unlit face still gets ambient light, so it is not black.
  EXPECT_GT(right, 15.0f);
}

TEST_F(RenderView, CameraLooksAlongPlusZ) {
  UniformSky(0.0f);
  AddCamera({0, 0, 0});
  AddMesh({0, 0, 5}, Vector3(1.0f), MakeMaterial({1, 1, 1, 1}, true));
  AddMesh({0, 0, -5}, Vector3(50.0f), MakeMaterial({1, 0, 0, 1}, true));  // behind: never seen
  Image img = Render();
  const unsigned char* c = img.At(kW / 2, kH / 2);
  EXPECT_GT(c[1], 200) << "the object in front of the camera is in the centre";
  const unsigned char* edge = img.At(2, 2);
  EXPECT_LT(edge[0], 20) << "nothing behind the camera shows";
  // +X is to the right of the picture.
  AddMesh({3, 0, 5}, Vector3(1.0f), MakeMaterial({0, 0, 1, 1}, true));
  img = Render();
  auto [x, y] = PixelOf({3, 0, 5});
  EXPECT_GT(x, kW / 2);
  EXPECT_GT(img.At(x, y)[2], 200);
}

// A striped material shows dark diagonal bands over its colour on a face, without a texture; the
// same colour without stripes is even. The material file reads the three fields and refuses a
// band of no width.
TEST_F(RenderView, StripedMaterialShowsBandsAcrossAFace) {
  UniformSky(0.0f);
  RenderSettings::ambientSky = RenderSettings::ambientGround = {1.0f, 1.0f, 1.0f, 1.0f};
  AddCamera({0, 0, -6});
  std::string error;
  auto striped = Material::FromText(R"({"color": "#e03020", "grid": false, "stripes": true, "stripeWidth": 0.25,
                                        "stripeColor": "#101010"})", "striped", error);
  ASSERT_TRUE(striped) << error;
  EXPECT_FALSE(Material::FromText(R"({"stripes": true, "stripeWidth": 0})", "zero", error));
  EXPECT_NE(error.find("stripeWidth"), std::string::npos) << error;
  MeshRenderer* wall = AddMesh({0, 0, 0}, {10, 10, 0.1f}, striped);
  auto RowRange = [&](const Image& img, int& transitions) {
    float lo = 255, hi = 0;
    transitions = 0;
    bool dark = img.Luma(kW / 4, kH / 2) < 40.0f;
    for (int x = kW / 4; x < kW * 3 / 4; ++x) {
      const float l = img.Luma(x, kH / 2);
      lo = std::min(lo, l);
      hi = std::max(hi, l);
      if ((l < 40.0f) != dark) {
        dark = !dark;
        ++transitions;
      }
    }
    return hi - lo;
  };
  int transitions = 0;
  EXPECT_GT(RowRange(Render(), transitions), 60.0f);
  EXPECT_GE(transitions, 4) << "several bands across the middle row";
  wall->material = MakeMaterial(striped->color);
  EXPECT_LT(RowRange(Render(), transitions), 10.0f) << "the plain colour is even";
}

TEST_F(RenderView, ShadowsOnlyOnTheHighPreset) {
  UniformSky(0.3f);
  AddCamera({0, 6, -6}, {45, 0, 0});
  AddLight({90, 0, 0});  // straight down
  AddMesh({0, 0, 0}, {20, 0.2f, 20}, MakeMaterial({0.7f, 0.7f, 0.7f, 1}));
  AddMesh({0, 2, 0}, Vector3(1.5f), MakeMaterial({0.7f, 0.7f, 0.7f, 1}));
  // A floor point under the cube but visible past its front edge.
  auto [x, y] = PixelOf({0, 0.1f, -0.5f});
  QualitySettings::SetQualityLevel(5);
  const float high = Render().MeanLuma(x, y, 1);
  QualitySettings::SetQualityLevel(0);
  const float low = Render().MeanLuma(x, y, 1);
  EXPECT_LT(high, low - 30.0f) << "shadowed " << high << ", unshadowed " << low;
  EXPECT_GT(Renderer::Get().stats().drawCalls, 0);
  EXPECT_EQ(Renderer::Get().stats().shadowDrawCalls, 0);
}

TEST_F(RenderView, ParticlesAreDrawnFacingTheCamera) {
  UniformSky(0.0f);
  AddCamera({0, 0, -5});
  GameObject* go = GameObject::Create("Sparks");
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->emissionRate = 0;
  ps->startSpeed = 0;
  ps->startSize = 1.5f;
  ps->fadeOut = false;
  ps->startColor = {1, 0.1f, 0.1f, 1};
  ps->bursts = {{0.0f, 5}};
  ps->Simulate(0.01f);
  ASSERT_EQ(ps->particleCount(), 5);
  Image img = Render();
  const unsigned char* c = img.At(kW / 2, kH / 2);
  EXPECT_GT(c[0], 150);
  EXPECT_LT(c[2], 80);
  EXPECT_EQ(Renderer::Get().stats().particles, 5);
}

TEST_F(RenderView, LineRendererDrawsItsPointsWithItsWidthAndColour) {
  UniformSky(0.0f);
  AddCamera({0, 0, -5});
  GameObject* go = GameObject::Create("Line");
  auto* lr = go->AddComponent<LineRenderer>();
  lr->SetPositionCount(3);
  lr->SetPosition(0, {-3, 0, 0});
  lr->SetPosition(1, {0, 0, 0});
  lr->SetPosition(2, {3, 0, 0});
  lr->SetWidth(0.4f);
  lr->SetColor({0, 1, 0, 1});
  Image img = Render();
  EXPECT_GT(img.At(kW / 2, kH / 2)[1], 200);
  EXPECT_LT(img.At(kW / 2, kH / 4)[1], 20) << "the ribbon is only as wide as asked";
  lr->SetEnabled(false);
  img = Render();
  EXPECT_LT(img.At(kW / 2, kH / 2)[1], 20);
}

}  // namespace
}  // namespace engine::testing
