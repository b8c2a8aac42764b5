// The shipped levels as the player sees them, drawn at the sizes players use.
#include "render_fixture.h"

#include "platform/core/scene.h"
#include "platform/data/assets.h"
#include "platform/data/registry.h"
#include "platform/data/scene_loader.h"

namespace engine::testing {
namespace {

class LevelPictures : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    std::string error;
    ASSERT_TRUE(SceneLoader::InitProjectData(error)) << error;
    PostProcessProfile::ResetAll();
  }
  void TearDown() override {
    PostProcessProfile::ResetAll();
    RenderTest::TearDown();
  }
  void Load(const std::string& level, int frames) {
    std::string error;
    ASSERT_TRUE(World::Get().LoadSceneNow(level, SceneManager::GetBuildIndexByName(level), &error)) << error;
    for (int i = 0; i < frames; ++i) World::Get().Frame(1.0f / 60.0f);
  }
  Image RenderAt(int w, int h) {
    Image img;
    EXPECT_TRUE(Renderer::Get().RenderFrame(w, h));
    EXPECT_TRUE(Renderer::Get().ReadPixels(img.px, img.w, img.h));
    return img;
  }
  // Calls a method of the first component of `typeName` on `path` (game components by name).
  static bool Call(const std::string& path, const std::string& typeName, const std::string& method) {
    GameObject* go = GameObject::Find(path);
    if (!go) return false;
    for (const auto& c : go->components())
      if (c->typeName() == typeName) return CallMethod(c.get(), method);
    return false;
  }
  void StandAt(const Vector3& p) {
    GameObject* player = GameObject::Find("Player");
    ASSERT_NE(player, nullptr);
    player->transform()->SetPosition(p);
    for (int i = 0; i < 40; ++i) World::Get().Frame(1.0f / 60.0f);
  }
  // The pixels a held model covers: the same frame drawn with it and without it.
  struct Mask {
    int w = 0, h = 0, count = 0;
    std::vector<bool> on;
    bool At(int x, int y) const { return on[static_cast<size_t>(y) * w + x]; }
  };
  Mask Covered(const std::string& modelPath, int w, int h) {
    Mask m{w, h, 0, std::vector<bool>(static_cast<size_t>(w) * h, false)};
    GameObject* model = GameObject::Find(modelPath);
    EXPECT_NE(model, nullptr) << "no object " << modelPath;
    if (!model) return m;
    const Image with = RenderAt(w, h);
    model->SetActive(false);
    const Image without = RenderAt(w, h);
    model->SetActive(true);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        int d = 0;
        for (int c = 0; c < 3; ++c) d += std::abs(with.At(x, y)[c] - without.At(x, y)[c]);
        if (d > 30) {
          m.on[static_cast<size_t>(y) * w + x] = true;
          ++m.count;
        }
      }
    return m;
  }
};

// The near floor of Level0 at 1600x1200 once showed dotted rows of false ambient occlusion (the
// half-size AO picture read the depth between texels). With AO on, the open floor in front of
// the player must look as it does with AO off.
TEST_F(LevelPictures, Level0NearFloorHasNoAmbientOcclusionStreaksAt1600x1200) {
  Load("Level0", 10);
  PostProcessProfile* profile = Camera::main()->postProcessProfile.get();
  ASSERT_TRUE(profile && profile->ambientOcclusion.enabled);
  const int w = 1600, h = 1200;
  const Image on = RenderAt(w, h);
  profile->ambientOcclusion.enabled = false;
  const Image off = RenderAt(w, h);
  int darkened = 0, worst = 0;
  for (int y = h * 3 / 4; y < h; ++y)
    for (int x = w / 4; x < w * 3 / 4; ++x) {
      const int d = static_cast<int>(off.Luma(x, y) - on.Luma(x, y));
      worst = std::max(worst, d);
      if (d > 4) ++darkened;
    }
  EXPECT_EQ(darkened, 0) << "worst darkening " << worst;
}

// Level5's held gun, in the open and with the player pressed against the west gate wall (its face
// 0.6 m ahead of the eye, nearer than the gun's muzzle): the gun shows whole both times.
TEST_F(LevelPictures, Level5HeldGunNeverSinksIntoAWall) {
  Load("Level5", 5);
  GameObject* player = GameObject::Find("Player");
  ASSERT_NE(player, nullptr);
  // The gun as its pickup grants it.
  bool granted = false;
  for (const auto& c : player->components())
    if (c->typeName() == "PlayerPowers") granted = CallMethod(c.get(), "Gun");
  ASSERT_TRUE(granted);
  auto standAt = [&](const Vector3& p) {
    player->transform()->SetPosition(p);
    for (int i = 0; i < 40; ++i) World::Get().Frame(1.0f / 60.0f);
  };
  const int w = 640, h = 360;
  standAt({-8, 1.6f, 14.0f});
  const Image open = RenderAt(w, h);
  standAt({-8, 1.6f, 18.9f});
  const Image wall = RenderAt(w, h);
  ASSERT_GT(Camera::main()->transform()->position().z, 18.8f) << "against the wall";
  // The gun's metal is near black; the wall a lit sand colour (luma about 160) whose glow lifts
  // the gun a little.
  int gun = 0, kept = 0;
  for (int y = h / 2; y < h; ++y)
    for (int x = w / 2; x < w; ++x)
      if (open.Luma(x, y) < 30.0f) {
        ++gun;
        if (wall.Luma(x, y) < 80.0f) ++kept;
      }
  ASSERT_GT(gun, 2000) << "the gun is in view";
  EXPECT_GT(kept, gun * 95 / 100) << kept << " of " << gun << " gun pixels still show against the wall";
}

// Level6's held sword, in the open and with the player pressed against the swing wall (its face
// 0.5 m ahead of the eye, well inside the blade's reach): the sword shows whole both times.
TEST_F(LevelPictures, Level6HeldSwordNeverSinksIntoAWall) {
  Load("Level6", 5);
  ASSERT_TRUE(Call("CameraRig/Main Camera/SwordRig", "Sword", "Pickup"));
  const std::string model = "CameraRig/Main Camera/SwordRig/Hand/Model";
  const int w = 640, h = 360;
  StandAt({-5, 1.6f, 12.0f});
  const Mask open = Covered(model, w, h);
  StandAt({-5, 1.6f, 16.9f});
  ASSERT_GT(Camera::main()->transform()->position().z, 16.8f) << "against the wall";
  const Mask wall = Covered(model, w, h);
  ASSERT_GT(open.count, 3000) << "the sword is in view";
  // The blade's tip, lit as it is at its real place inside the wall's shadow, reads close to the
  // wall's colour in a few pixels; a sword that sank lost a third of them.
  EXPECT_GT(wall.count, open.count * 85 / 100) << wall.count << " of " << open.count << " sword pixels against the wall";
}

// On a portrait phone the held gun lies wholly inside the picture (its offsets were placed for a
// landscape screen), fills a fair part of it, and keeps off the crosshair.
TEST_F(LevelPictures, Level5HeldGunFitsAPortraitPhone) {
  Load("Level5", 5);
  ASSERT_TRUE(Call("Player", "PlayerPowers", "Gun"));
  StandAt({-8, 1.6f, 14.0f});
  const int w = 390, h = 844;
  const Mask gun = Covered("CameraRig/Main Camera/GunHolder/Gun/Model", w, h);
  EXPECT_GT(gun.count, w * h / 50) << "the gun is in view and not a speck";
  const int border = w / 50;
  int onBorder = 0, onCrosshair = 0, right = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!gun.At(x, y)) continue;
      if (x < border || x >= w - border || y < border || y >= h - border) ++onBorder;
      if (std::abs(x - w / 2) < w / 10 && std::abs(y - h / 2) < w / 10) ++onCrosshair;
      if (x > w / 2) ++right;
    }
  EXPECT_EQ(onBorder, 0) << "gun pixels at the picture's edge, of " << gun.count;
  EXPECT_EQ(onCrosshair, 0);
  EXPECT_GT(right, gun.count * 9 / 10) << "held in the right hand";
}

}  // namespace
}  // namespace engine::testing
