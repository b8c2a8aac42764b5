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

// Level1's held gun, in the open and with the player pressed against the west gate wall (its face
// 0.6 m ahead of the eye, nearer than the gun's muzzle): the gun shows whole both times.
TEST_F(LevelPictures, Level1HeldGunNeverSinksIntoAWall) {
  Load("Level1", 5);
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

}  // namespace
}  // namespace engine::testing
