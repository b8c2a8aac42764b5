// The shipped Level1, loaded in-process: the bridge button turns the bridge over the gap, and the
// ambush volume wakes its hidden targets when the player walks in.
#include "../player/player_fixture.h"
#include "level/rotate_object.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"

namespace game::testing {
namespace {

using engine::GameObject;
using engine::Vector3;

class Level1Test : public PlayerWorld {
 protected:
  void SetUp() override {
    PlayerWorld::SetUp();
    std::string error;
    ASSERT_TRUE(engine::World::Get().LoadSceneNow("Level1", engine::SceneManager::GetBuildIndexByName("Level1"), &error))
        << error;
    Frames(1);
    ASSERT_NE(body(), nullptr);
  }
  void Stand(const Vector3& feet) {
    body()->transform()->SetPosition(feet + Vector3(0, kHalfHeight + 0.05f, 0));
    rb()->SetVelocity(Vector3(0.0f));
    Settle();
  }
  // The object whose collider is the first thing straight below (x, z).
  GameObject* Below(float x, float z) {
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast({x, 20, z}, {0, -1, 0}, hit, 40.0f)) return nullptr;
    return hit.collider ? hit.collider->gameObject() : nullptr;
  }
  // By scene path, inactive objects included.
  static GameObject* Find(const char* path) { return engine::World::Get().activeScene()->FindByPath(path); }
};

TEST_F(Level1Test, TheBridgeButtonTurnsTheBridgeOverTheGap) {
  GameObject* bridge = Find("Bridge");
  ASSERT_NE(bridge, nullptr);
  EXPECT_EQ(Below(0, 35.5f), nullptr) << "before the press the gap lies open at the far side";

  Stand({4, 0, 25});  // behind the door, facing the bridge button's panel
  Frames(2);
  EXPECT_TRUE(Find("Canvas/Crosshair/Button")->activeSelf()) << "the crosshair shows its button look";
  Press("Use");
  Frames(1);
  Release("Use");
  Frames(150);  // three seconds of easing at rate 1.5
  EXPECT_TRUE(bridge->GetComponent<RotateObject>()->active());
  EXPECT_NEAR(engine::EulerAngles(bridge->transform()->rotation()).y, 90.0f, 1.0f);
  for (float z : {30.5f, 33.0f, 35.5f}) EXPECT_EQ(Below(0, z), bridge) << "the bridge spans the gap at z = " << z;
}

TEST_F(Level1Test, TheAmbushVolumeWakesItsHiddenTargetsWhenThePlayerWalksIn) {
  GameObject* west = Find("Ambush Target West");
  GameObject* east = Find("Ambush Target East");
  ASSERT_NE(west, nullptr);
  ASSERT_NE(east, nullptr);
  EXPECT_FALSE(west->activeSelf()) << "hidden before the first frame";
  EXPECT_FALSE(east->activeSelf());

  Stand({0, 0, 37});
  EXPECT_FALSE(west->activeSelf());
  Axis("Vertical", 1.0f);
  for (int i = 0; i < 100 && !west->activeSelf(); ++i) Frames(1);
  Axis("Vertical", 0.0f);
  EXPECT_TRUE(west->activeSelf());
  EXPECT_TRUE(east->activeSelf());
  Frames(1);
  EXPECT_EQ(Find("Ambush Trigger"), nullptr) << "the volume works once";
}

}  // namespace
}  // namespace game::testing
