// The held weapon: objects on the "HeldWeapon" layer draw over the world with their own depth,
// near plane and field of view, after the world's motion blur.
#include "render_fixture.h"

#include <functional>

#include "platform/core/layers.h"
#include "platform/data/assets.h"
#include "platform/data/json.h"

namespace engine::testing {
namespace {

class HeldWeapon : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    std::string error;
    // Layer names come from the data file, so it is loaded before NameToLayer looks one up.
    ASSERT_TRUE(Layers::LoadFromFile(std::string(SB_DATA_DIR) + "/layers.json", error)) << error;
    heldLayer = LayerMask::NameToLayer("HeldWeapon");
    ASSERT_GE(heldLayer, 0);
    UniformSky(0.0f);
  }
  static int CountRed(const Image& img) {
    int n = 0;
    for (int y = 0; y < img.h; ++y)
      for (int x = 0; x < img.w; ++x)
        if (img.At(x, y)[0] > 200 && img.At(x, y)[1] < 40) ++n;
    return n;
  }
  int heldLayer = -1;
};

TEST_F(HeldWeapon, DrawsOverTheWorldInFrontOfItAndInsideTheWorldsNearPlane) {
  Camera* cam = AddCamera({0, 0, 0});
  cam->nearClipPlane = 0.3f;
  AddMesh({0, 0, 0.5f}, {4, 4, 0.1f}, MakeMaterial({0, 0, 1, 1}, true));  // a wall 0.5 m ahead
  MeshRenderer* gun = AddMesh({0, 0, 0.7f}, Vector3(0.2f), MakeMaterial({1, 0, 0, 1}, true));
  MeshRenderer* sight = AddMesh({0.05f, 0.05f, 0.15f}, Vector3(0.02f), MakeMaterial({1, 0, 0, 1}, true));
  struct Case {
    bool held;
    bool gunShows;
  } cases[] = {{false, false}, {true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held ? "held weapon layer" : "world");
    gun->gameObject()->SetLayer(c.held ? heldLayer : 0);
    sight->gameObject()->SetLayer(c.held ? heldLayer : 0);
    const Image img = Render();
    const unsigned char* centre = img.At(kW / 2, kH / 2);
    EXPECT_EQ(centre[0] > 200, c.gunShows) << "behind the wall";
    // The sight stands clear of the gun in the picture: it is centred 0.05 / 0.15 = 0.33 off the
    // axis, while the gun's near face reaches 0.1 / 0.6 = 0.17. Red here can only come from the
    // sight.
    auto [sx, sy] = PixelOf({0.05f, 0.05f, 0.15f});
    EXPECT_EQ(img.At(sx, sy)[0] > 200, c.gunShows) << "0.15 m from the eye, nearer than the world's near plane";
  }
}

TEST_F(HeldWeapon, HasItsOwnFieldOfView) {
  Camera* cam = AddCamera({0, 0, 0});
  MeshRenderer* gun = AddMesh({0, 0, 0.7f}, Vector3(0.05f), MakeMaterial({1, 0, 0, 1}, true));
  gun->gameObject()->SetLayer(heldLayer);
  // Its inner edge is at least 2 / 11 = 0.18 off the view axis, so the gun does not cover it even
  // when enlarged, and the green counts can match exactly.
  AddMesh({3, 0, 10}, Vector3(2.0f), MakeMaterial({0, 1, 0, 1}, true));  // the world, off to the side
  auto green = [](const Image& img) {
    int n = 0;
    for (size_t i = 0; i < img.px.size(); i += 4)
      if (img.px[i + 1] > 200 && img.px[i] < 40) ++n;
    return n;
  };
  const Image same = Render();
  cam->heldWeaponFieldOfView = 30.0f;
  const Image narrow = Render();
  // Half the angle: about (tan 30 / tan 15)^2 = 4.6 times the area.
  EXPECT_GT(CountRed(narrow), CountRed(same) * 3);
  EXPECT_EQ(green(narrow), green(same)) << "the world keeps the camera's field of view";
}

TEST_F(HeldWeapon, IsNotSmearedByTheCameraTurning) {
  auto profile = std::make_shared<PostProcessProfile>();
  profile->motionBlur.enabled = true;
  profile->motionBlur.intensity = 1.0f;
  Camera* cam = AddCamera({0, 0, 0}, {0, 0, 0}, profile);
  for (int i = -3; i <= 3; ++i)  // stripes for the blur to smear
    AddMesh({i * 1.5f, 0, 6}, {0.5f, 8, 0.5f}, MakeMaterial({0, 1, 0, 1}, true));
  MeshRenderer* gun = AddMesh({0, 0, 0}, Vector3(1.0f), MakeMaterial({1, 0, 0, 1}, true));
  gun->gameObject()->SetLayer(heldLayer);
  // As a child of the camera the gun keeps its place in view through the turn, which lets the two
  // frames be compared pixel by pixel.
  gun->transform()->SetParent(cam->transform(), false);
  gun->transform()->SetLocalPosition({0.1f, -0.1f, 0.7f});
  gun->transform()->SetLocalScale(Vector3(0.15f));
  auto frame = [&](float yaw) {
    cam->transform()->SetRotation(Euler(0, yaw, 0));
    return Render();
  };
  // This frame gives the blur a previous one with the same yaw, so still is drawn without camera
  // motion.
  frame(0);
  const Image still = frame(0);
  frame(0);
  const Image turning = frame(6);
  // The gun check means something only if the world around it did change between the two frames.
  EXPECT_GT(turning.Difference(still), 20000L) << "the world is smeared";
  int gunPixels = 0, changed = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (still.At(x, y)[0] > 200 && still.At(x, y)[1] < 40) {
        ++gunPixels;
        // Red may drift by up to 2 levels, but green above 40 means that a stripe bled into the
        // gun.
        if (std::abs(turning.At(x, y)[0] - still.At(x, y)[0]) > 2 || turning.At(x, y)[1] > 40) ++changed;
      }
  ASSERT_GT(gunPixels, 50);
  EXPECT_EQ(changed, 0) << "of " << gunPixels << " gun pixels";
}

// Every drawn part of the held gun and of its flash is on the layer: a part left off it would
// sink into walls and be drawn through another field of view, apart from the rest.
TEST(HeldWeaponData, EveryDrawnPartOfTheHeldGunIsOnTheLayer) {
  Application::SetDataPath(SB_DATA_DIR);
  for (const char* path : {"templates/gun_model.json", "templates/fx/muzzle_flash.json"}) {
    SCOPED_TRACE(path);
    Json j;
    std::string error;
    ASSERT_TRUE(ReadJsonFile(path, j, error)) << error;
    int drawn = 0;
    // A std::function, since the lambda calls itself by name to walk down the children.
    std::function<void(const Json&)> visit = [&](const Json& o) {
      bool draws = false;
      for (const auto& c : o.value("components", Json::array()))
        draws = draws || c.value("type", "") == "MeshRenderer" || c.value("type", "") == "ParticleSystem";
      if (draws) {
        ++drawn;
        // An object without a layer key reads as an empty string and fails as well.
        EXPECT_EQ(o.value("layer", ""), "HeldWeapon") << o.value("name", "?");
      }
      for (const auto& child : o.value("children", Json::array())) visit(child);
    };
    visit(j);
    // Without this, a file in which no drawing component is found would pass.
    EXPECT_GT(drawn, 0);
  }
}

}  // namespace
}  // namespace engine::testing
