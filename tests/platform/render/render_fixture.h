/*
 * Runs the real renderer inside a test and turns what it draws into numbers to check. SetUp opens
 * the window and puts the process-wide world, clock, render and quality settings into a known
 * state, and TearDown shuts the world down and puts the render and quality settings back. In
 * between, a test fills the scene with a camera, lights and meshes, draws a frame with Render and
 * measures the Image it gets. PixelOf ties scene to picture by finding where a world point lands,
 * so it needs a main camera first.
 */
#pragma once
// Shared set-up for render tests: a hidden window on the offscreen driver (a test that cannot
// get a GL context fails), an empty scene, and helpers to build a view and read its pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/application.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/post_process_profile.h"
#include "platform/render/quality_settings.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "support/engine_fixture.h"

namespace engine::testing {

struct Image {
  int w = 0, h = 0;
  std::vector<unsigned char> px;  // RGBA, top row first
  // Rows are packed with four bytes a pixel: in a picture 160 wide, (3, 2) starts at byte (2 * 160
  // + 3) * 4 = 1292. Nothing is checked, so x and y must lie inside the picture.
  const unsigned char* At(int x, int y) const { return &px[(static_cast<size_t>(y) * w + x) * 4]; }
  float Luma(int x, int y) const {
    const unsigned char* p = At(x, y);
    // The weights add up to 1, so the result stays on the 0 to 255 scale; alpha is ignored.
    return 0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2];
  }
  // Mean luma over a square of side 2r+1 around (x, y).
  float MeanLuma(int x, int y, int r = 2) const {
    float s = 0;
    int n = 0;
    for (int j = y - r; j <= y + r; ++j)
      for (int i = x - r; i <= x + r; ++i)
        if (i >= 0 && j >= 0 && i < w && j < h) {
          s += Luma(i, j);
          ++n;
        }
    // Pixels outside the picture count in neither s nor n: at corner (0, 0) with r = 2 the mean is
    // over 9 pixels, not 25. A square wholly outside gives 0 instead of a division by zero.
    return n ? s / n : 0.0f;
  }
  // Sum of absolute channel differences with another image of the same size.
  long Difference(const Image& o) const {
    long d = 0;
    for (size_t i = 0; i < px.size(); ++i) d += std::abs(static_cast<int>(px[i]) - static_cast<int>(o.px[i]));
    return d;
  }
};

class RenderTest : public sbtest::EngineTest {
 protected:
  static constexpr int kW = 160;
  static constexpr int kH = 120;

  void SetUp() override {
    sbtest::EngineTest::SetUp();
    Application::SetDataPath(SB_DATA_DIR);
    std::string error;
    WindowOptions o;
    o.width = kW;
    o.height = kH;
    o.hidden = true;
    o.vsync = false;
    // A fatal failure here makes gtest skip the test body, but TearDown still runs.
    ASSERT_TRUE(Window::Get().Open(o, error)) << "no GL context (run with SDL_VIDEODRIVER=offscreen): " << error;
    World::Get().ResetToEmptyScene();
    Time::Reset();
    RenderSettings::Reset();
    RenderSettings::fog = false;
    RenderSettings::sun = false;
    QualitySettings::SetQualityLevel(5);
  }
  void TearDown() override {
    World::Get().Shutdown();
    QualitySettings::SetQualityLevel(5);
    RenderSettings::Reset();
    sbtest::EngineTest::TearDown();
  }

  Camera* AddCamera(const Vector3& pos, const Vector3& euler = Vector3(0.0f),
                    std::shared_ptr<PostProcessProfile> profile = nullptr) {
    GameObject* go = GameObject::Create("Camera");
    go->tag = "MainCamera";
    go->transform()->SetPosition(pos);
    go->transform()->SetRotation(Euler(euler));
    Camera* c = go->AddComponent<Camera>();
    c->postProcessProfile = std::move(profile);
    return c;
  }
  Light* AddLight(const Vector3& euler, float intensity = 1.0f) {
    GameObject* go = GameObject::Create("Light");
    go->transform()->SetRotation(Euler(euler));
    Light* l = go->AddComponent<Light>();
    l->color = {1, 1, 1, 1};
    l->intensity = intensity;
    return l;
  }
  static std::shared_ptr<Material> MakeMaterial(const Color& c, bool unlit = false) {
    auto m = std::make_shared<Material>();
    m->color = c;
    m->unlit = unlit;
    m->grid = false;
    return m;
  }
  MeshRenderer* AddMesh(const Vector3& pos, const Vector3& scale, std::shared_ptr<Material> m,
                        PrimitiveType type = PrimitiveType::Cube, const Vector3& euler = Vector3(0.0f)) {
    GameObject* go = GameObject::Create("Mesh");
    go->transform()->SetPosition(pos);
    go->transform()->SetRotation(Euler(euler));
    go->transform()->SetLocalScale(scale);
    MeshRenderer* r = go->AddComponent<MeshRenderer>();
    r->mesh = Mesh::Primitive(type);
    r->material = std::move(m);
    return r;
  }
  static void UniformSky(float grey) {
    RenderSettings::skyTop = RenderSettings::skyHorizon = RenderSettings::skyBottom = {grey, grey, grey, 1.0f};
  }
  Image Render() {
    Image img;
    EXPECT_TRUE(Renderer::Get().RenderFrame(kW, kH));
    EXPECT_TRUE(Renderer::Get().ReadPixels(img.px, img.w, img.h));
    return img;
  }
  // Pixel (x, y from the top) where a world point lands in the picture.
  static std::pair<int, int> PixelOf(const Vector3& world) {
    Vector3 v = Camera::main()->WorldToViewportPoint(world);
    // Viewport y grows upwards and picture rows grow downwards, hence 1 - y: viewport (0.25, 0.75)
    // gives pixel (40, 30). Nothing is clamped, so a point out of view gives indices unfit for At.
    return {static_cast<int>(v.x * kW), static_cast<int>((1.0f - v.y) * kH)};
  }
};

}  // namespace engine::testing
