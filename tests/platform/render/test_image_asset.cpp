// The one image asset: materials and UI images share it by data path, and both show an image's
// top row at the top.
#include "render_fixture.h"

#include <stb_image_write.h>

#include <filesystem>
#include <fstream>

#include "platform/data/assets.h"
#include "platform/data/scene_loader.h"
#include "platform/render/texture.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_system.h"

namespace engine::testing {
namespace {

namespace fs = std::filesystem;

// A data folder of its own: a 2 x 2 image with a red top row and a blue bottom row, a material
// that shows it unlit, and a scene with that material on a quad and the image as a UI image.
class ImageAsset : public RenderTest {
 protected:
  fs::path dir = fs::temp_directory_path() / ("sb_image_asset_" + std::to_string(::getpid()));

  void SetUp() override {
    RenderTest::SetUp();
    fs::create_directories(dir / "images");
    fs::create_directories(dir / "materials");
    const unsigned char px[] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    ASSERT_TRUE(stbi_write_png((dir / "images/updown.png").c_str(), 2, 2, 4, px, 8));
    std::ofstream(dir / "materials/updown.json") << R"({"texture": "images/updown.png", "unlit": true})";
    Application::SetDataPath(dir.string());
    Assets::ClearCaches();
  }
  void TearDown() override {
    Renderer::Get().RemoveOverlay(overlay);
    UISystem::Shutdown();
    RenderTest::TearDown();
    Assets::ClearCaches();
    Application::SetDataPath(SB_DATA_DIR);
    fs::remove_all(dir);
  }
  void LoadScene() {
    std::string error;
    ASSERT_TRUE(SceneLoader::LoadSceneText(R"({"objects": [
      { "name": "Quad", "transform": { "position": [-0.55, 0, 0], "scale": [1, 2, 1] },
        "components": [ { "type": "MeshRenderer", "mesh": "quad", "material": "materials/updown.json" } ] },
      { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
        { "name": "Picture", "components": [
          { "type": "RectTransform", "anchorMin": [0.6, 0.1], "anchorMax": [0.9, 0.9], "sizeDelta": [0, 0] },
          { "type": "Image", "sprite": "images/updown.png" } ] } ] } ]})",
                                           "image test", *World::Get().activeScene(), error))
        << error;
  }
  int overlay = 0;
};

TEST_F(ImageAsset, MaterialsAndUiImagesShareOneCachedImage) {
  std::string error;
  auto material = Material::Load("materials/updown.json", error);
  ASSERT_TRUE(material) << error;
  LoadScene();
  auto* image = GameObject::Find("Picture")->GetComponent<engine::Image>();
  ASSERT_TRUE(image && image->sprite);
  EXPECT_EQ(image->sprite.get(), material->texture.get());
  EXPECT_EQ(image->sprite.get(), Texture::Load("images/updown.png", error).get());
  EXPECT_EQ(image->sprite->width(), 2);
  Assets::ClearCaches();
  EXPECT_NE(Texture::Load("images/updown.png", error).get(), material->texture.get()) << "the cache was emptied";
  EXPECT_FALSE(Texture::Load("images/missing.png", error));
  EXPECT_NE(error.find("images/missing.png"), std::string::npos) << error;
}

TEST_F(ImageAsset, TopRowShowsOnTopOnMeshesAndInTheUi) {
  UniformSky(0.0f);
  AddCamera({0, 0, -2.2f});
  LoadScene();
  overlay = Renderer::Get().AddOverlay([](int w, int h) { UISystem::Render(w, h); });
  const Image img = Render();
  auto red = [&](int x, int y) { return img.At(x, y)[0] > 150 && img.At(x, y)[2] < 80; };
  auto blue = [&](int x, int y) { return img.At(x, y)[2] > 150 && img.At(x, y)[0] < 80; };
  auto [qx, top] = PixelOf({-0.55f, 0.6f, 0});
  auto [qx2, bottom] = PixelOf({-0.55f, -0.6f, 0});
  EXPECT_TRUE(red(qx, top)) << "mesh top";
  EXPECT_TRUE(blue(qx, bottom)) << "mesh bottom";
  const int ux = kW * 3 / 4;
  EXPECT_TRUE(red(ux, kH * 3 / 10)) << "UI top";
  EXPECT_TRUE(blue(ux, kH * 7 / 10)) << "UI bottom";
  // Materials tile their images (the image itself clamps at its edges, as the UI wants).
  std::string error;
  Material::Load("materials/updown.json", error)->tiling = {1, 2};
  const Image tiled = Render();
  auto [tx, quarter] = PixelOf({-0.55f, 0.25f, 0});
  EXPECT_TRUE(tiled.At(tx, quarter)[2] > 150) << "the second band from the top is the image's bottom row";
  EXPECT_TRUE(tiled.At(tx, bottom)[2] > 150);
}

TEST(ImageAssetPixels, PixelsThatDoNotFillTheImageGiveNoTexture) {
  auto t = Texture::FromPixels(4, 4, std::vector<unsigned char>(4 * 4 * 4 - 1, 255));
  EXPECT_FALSE(t->valid());
  EXPECT_EQ(t->nativeHandle(), 0u);
  EXPECT_TRUE(Texture::FromPixels(1, 1, {1, 2, 3, 4})->valid());
}

}  // namespace
}  // namespace engine::testing
