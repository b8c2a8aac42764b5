// The shipped Level5, loaded in-process: the bridge button lowers the bridge over a chasm no jump
// clears, the ambush volume wakes its hidden targets when the player walks in, and the rewind
// pickup, shut in a hut behind a pane only a bullet removes, opens the closed finish room.
#include "../player/player_fixture.h"
#include "flow/game_manager.h"
#include "level/move_object.h"
#include "level/rotate_object.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "weapons/player_powers.h"
#include "weapons/weapon.h"

namespace game::testing {
namespace {

using engine::GameObject;
using engine::Vector3;

class Level5Test : public PlayerWorld {
 protected:
  void SetUp() override {
    PlayerWorld::SetUp();
    std::string error;
    ASSERT_TRUE(engine::World::Get().LoadSceneNow("Level5", engine::SceneManager::GetBuildIndexByName("Level5"), &error))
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
  // The object whose collider a ray meets first.
  static GameObject* Hit(const Vector3& from, const Vector3& dir, float length = 40.0f) {
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(from, dir, hit, length)) return nullptr;
    return hit.collider ? hit.collider->gameObject() : nullptr;
  }
  // By scene path, inactive objects included.
  static GameObject* Find(const char* path) { return engine::World::Get().activeScene()->FindByPath(path); }
};

TEST_F(Level5Test, TheBridgeButtonTurnsTheBridgeOverTheGap) {
  GameObject* bridge = Find("Bridge");
  ASSERT_NE(bridge, nullptr);
  for (float z : {40.0f, 60.0f, 91.0f}) EXPECT_EQ(Below(-12, z), nullptr) << "before the press the gap lies open at z = " << z;

  Stand({4, 0, 25});  // behind the door, facing the bridge button's panel
  Frames(2);
  EXPECT_TRUE(Find("Canvas/Crosshair/Button")->activeSelf()) << "the crosshair shows its button look";
  Press("Use");
  Frames(1);
  Release("Use");
  Frames(150);  // three seconds of easing at rate 1.5
  EXPECT_TRUE(bridge->GetComponent<RotateObject>()->active());
  EXPECT_LT(engine::Angle(bridge->transform()->rotation(), engine::Quaternion(1, 0, 0, 0)), 1.0f) << "lowered flat";
  for (float z : {30.5f, 60.0f, 91.5f}) EXPECT_EQ(Below(-12, z), bridge) << "the bridge spans the gap at z = " << z;
}

TEST_F(Level5Test, TheAmbushVolumeWakesItsHiddenTargetsWhenThePlayerWalksIn) {
  GameObject* west = Find("Ambush Target West");
  GameObject* east = Find("Ambush Target East");
  ASSERT_NE(west, nullptr);
  ASSERT_NE(east, nullptr);
  EXPECT_FALSE(west->activeSelf()) << "hidden before the first frame";
  EXPECT_FALSE(east->activeSelf());

  Stand({0, 0, 93});
  EXPECT_FALSE(west->activeSelf());
  Axis("Vertical", 1.0f);
  for (int i = 0; i < 100 && !west->activeSelf(); ++i) Frames(1);
  Axis("Vertical", 0.0f);
  EXPECT_TRUE(west->activeSelf());
  EXPECT_TRUE(east->activeSelf());
  Frames(1);
  EXPECT_EQ(Find("Ambush Trigger"), nullptr) << "the volume works once";
}

// The chasm z = 30 ... 92 is wider than any jump: a run at top speed through the open door, jumping
// (or sliding, then jumping) at the edge, falls in and the level restarts; the lowered bridge (at
// x = -12) carries a run across.
TEST_F(Level5Test, TheGapCannotBeJumpedButTheBridgeCrossesIt) {
  struct Case {
    const char* what;
    Vector3 start;
    bool slide, bridge, crosses;
  } cases[] = {
      // From just past the door button's panel (x = 0, z = 6): 21 m to reach top speed.
      {"a running jump", {0, 0, 8}, false, false, false},
      {"a sliding jump", {0, 0, 8}, true, false, false},
      {"the lowered bridge", {-12, 0, 22}, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    ASSERT_TRUE(engine::World::Get().LoadSceneNow("Level5", engine::SceneManager::GetBuildIndexByName("Level5"), &error));
    Frames(1);
    Find("Door")->GetComponent<MoveObject>()->Activate();
    if (c.bridge) Find("Bridge")->GetComponent<RotateObject>()->Activate();
    Frames(200);  // the door is up, the bridge down
    Stand(c.start);
    engine::GameObject::Create("Before the run");  // goes if the level restarts
    Axis("Vertical", 1.0f);
    float topSpeed = 0.0f, farthest = 0.0f;
    bool jumped = false, crouched = false;
    for (int i = 0; i < 400 && Find("Before the run"); ++i) {
      if (c.slide && !crouched && pos().z > 22.0f) {
        Press("Crouch");
        crouched = true;
      }
      if (!c.bridge && !jumped && pos().z > 29.3f) {
        Press("Jump");
        jumped = true;
      }
      Frames(1);
      if (!Find("Before the run")) break;
      topSpeed = std::max(topSpeed, glm::length(Vector3(vel().x, 0, vel().z)));
      if (pos().y > 0.5f) farthest = std::max(farthest, pos().z);
      if (pos().z > 100.0f) break;
    }
    Axis("Vertical", 0.0f);
    Release("Jump");
    Release("Crouch");
    const bool crossed = Find("Before the run") && pos().z > 95.0f && pos().y > 1.0f;
    EXPECT_EQ(crossed, c.crosses) << "top speed " << topSpeed << " m/s, farthest above the floor z = " << farthest;
    if (!c.crosses) {
      EXPECT_GT(topSpeed, 20.0f) << "the run reached top speed";
    }
  }
}

// The finish room at the far wall has a roof and one door; the rewind pickup that opens it sits in
// a roofed hut by the east wall of the first room, behind a pane on the enemy layer.
TEST_F(Level5Test, TheRewindPickupBehindTheHutPaneOpensTheFinishRoom) {
  auto closed = [&] {
    return Hit({0, 2, 100}, {0, 0, 1}) == Find("Finish Door") &&
           Hit({0, 30, 119}, {0, -1, 0}) == Find("Greybox/Finish Room Roof") &&
           Hit({12, 2, 119}, {-1, 0, 0}) == Find("Greybox/Finish Room East") &&
           Hit({-12, 2, 119}, {1, 0, 0}) == Find("Greybox/Finish Room West");
  };
  EXPECT_TRUE(closed()) << "shut on every side";

  GameObject* pickup = Find("Rewind Pickup");
  ASSERT_NE(pickup, nullptr);
  Frames(40);  // the pickups come on
  Stand({10, 0, 12});
  Axis("Horizontal", 1.0f);  // east, into the hut
  Frames(60);
  EXPECT_LT(pos().x, 14.2f) << "the pane stops the player";
  EXPECT_NE(Find("Rewind Pickup"), nullptr);

  // A shot at the pane, from the gun in hand, removes it like any target.
  auto* powers = body()->GetComponent<PlayerPowers>();
  ASSERT_NE(powers, nullptr);
  ASSERT_TRUE(powers->weapon);
  ASSERT_TRUE(powers->weapon->Shoot({14.25f, 2.0f, 12.0f}));
  for (int i = 0; i < 30 && Find("Hut Pane"); ++i) Frames(1);
  EXPECT_EQ(Find("Hut Pane"), nullptr);
  for (int i = 0; i < 60 && Find("Rewind Pickup"); ++i) Frames(1);
  Axis("Horizontal", 0.0f);
  ASSERT_EQ(Find("Rewind Pickup"), nullptr) << "walked in and took it";
  GameManager* gm = GameManager::Instance.get();
  EXPECT_TRUE(gm->isRewinding);

  for (int i = 0; i < 600 && gm->isRewinding; ++i) Frames(1);
  EXPECT_LT(glm::length(pos() - Vector3(0, 1.6f, 0)), 0.2f) << "pulled out of the hut to the spawn point";
  Frames(200);
  EXPECT_LT(Find("Finish Door")->transform()->position().y, -1.9f) << "sunk into the floor";
  EXPECT_EQ(Hit({0, 2, 100}, {0, 0, 1}), Find("Finish")) << "the way to the finish is open";
}

}  // namespace
}  // namespace game::testing
