// The shipped Level5 (the gun range), loaded in-process: each gate opens to the targets shot in
// front of it, the ambush volume wakes its hidden targets when the player walks in and the second
// door waits for both, and the chasm, wider than any jump, is crossed on the bridge a shot
// button raises.
#include "../player/player_fixture.h"
#include "flow/game_manager.h"
#include "level/move_object.h"
#include "level/target_group.h"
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

// Fires the player's gun at a point (the weapon's own shot: tip, bullet, cooldown) and lets the
// bullet fly.
void ShootAt(const Vector3& point) {
  auto* powers = engine::FindObjectOfType<PlayerPowers>();
  ASSERT_NE(powers, nullptr);
  ASSERT_TRUE(powers->weapon);
  ASSERT_TRUE(powers->weapon->Shoot(point));
}

TEST_F(Level5Test, EachDoorRisesOnceItsTargetsAreShotTheHiddenOnesIncluded) {
  MoveObject* door1 = Find("Door 1")->GetComponent<MoveObject>();
  MoveObject* door2 = Find("Door 2")->GetComponent<MoveObject>();
  EXPECT_EQ(Hit({0, 2, 20}, {0, 0, 1}), Find("Gate Target/Body")) << "the gate target stands on the run line";
  ShootAt({0, 1.5f, 34});
  Frames(60);
  EXPECT_EQ(Find("Gate Target"), nullptr);
  EXPECT_TRUE(door1->active()) << "the first door rises";
  EXPECT_FALSE(door2->active());

  // Past the first door, the ambush targets are still asleep: shooting one by the east wall
  // leaves the second door shut until the hidden west one is up and shot too.
  Stand({9, 0, 47});
  Axis("Vertical", 1.0f);
  for (int i = 0; i < 100 && !Find("Ambush Target East")->activeSelf(); ++i) Frames(1);
  Axis("Vertical", 0.0f);
  Frames(60);
  ASSERT_TRUE(Find("Ambush Target East")->activeSelf()) << "walking in woke them";
  ShootAt({9.2f, 1.5f, 74});
  Frames(90);
  EXPECT_EQ(Find("Ambush Target East"), nullptr);
  EXPECT_FALSE(door2->active()) << "one of two is not enough";
  ShootAt({-9.2f, 1.5f, 74});
  Frames(90);
  EXPECT_TRUE(door2->active());
}

TEST_F(Level5Test, TheAmbushVolumeWakesItsHiddenTargetsWhenThePlayerWalksIn) {
  GameObject* west = Find("Ambush Target West");
  GameObject* east = Find("Ambush Target East");
  ASSERT_NE(west, nullptr);
  ASSERT_NE(east, nullptr);
  EXPECT_FALSE(west->activeSelf()) << "hidden before the first frame";
  EXPECT_FALSE(east->activeSelf());

  Stand({0, 0, 47});
  EXPECT_FALSE(west->activeSelf());
  Axis("Vertical", 1.0f);
  for (int i = 0; i < 100 && !west->activeSelf(); ++i) Frames(1);
  Axis("Vertical", 0.0f);
  EXPECT_TRUE(west->activeSelf());
  EXPECT_TRUE(east->activeSelf());
  Frames(1);
  EXPECT_EQ(Find("Ambush Trigger"), nullptr) << "the volume works once";
}

// The chasm z = 90 ... 150 is wider than any jump, a sliding one too: a run at top speed from the second door,
// jumping (or sliding, then jumping) at the edge, falls in and the level restarts; once the shot
// button has raised the bridge a run crosses.
TEST_F(Level5Test, TheGapCannotBeJumpedButTheRaisedBridgeCrossesIt) {
  struct Case {
    const char* what;
    bool slide, bridge, crosses;
  } cases[] = {
      {"a running jump", false, false, false},
      {"a sliding jump", true, false, false},
      {"the raised bridge", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    ASSERT_TRUE(engine::World::Get().LoadSceneNow("Level5", engine::SceneManager::GetBuildIndexByName("Level5"), &error));
    Frames(1);
    Find("Door 2")->GetComponent<MoveObject>()->Activate();
    Frames(120);  // the door is up
    if (c.bridge) {
      Stand({9.5f, 0, 85});
      ShootAt({9.2f, 2.2f, 154.2f});
      Frames(240);  // the bridge too
    }
    EXPECT_EQ(Find("Shot Button") == nullptr, c.bridge);
    Stand({8, 0, 56});
    engine::GameObject::Create("Before the run");  // goes if the level restarts
    Axis("Vertical", 1.0f);
    float topSpeed = 0.0f, farthest = 0.0f;
    bool jumped = false, crouched = false;
    for (int i = 0; i < 400 && Find("Before the run"); ++i) {
      if (c.slide && !crouched && pos().z > 80.0f) {
        Press("Crouch");
        crouched = true;
      }
      if (!c.bridge && !jumped && pos().z > 89.3f) {
        Press("Jump");
        jumped = true;
      }
      Frames(1);
      if (!Find("Before the run")) break;
      topSpeed = std::max(topSpeed, glm::length(Vector3(vel().x, 0, vel().z)));
      if (pos().y > 0.5f) farthest = std::max(farthest, pos().z);
      if (pos().z > 154.0f) break;
    }
    Axis("Vertical", 0.0f);
    Release("Jump");
    Release("Crouch");
    const bool crossed = Find("Before the run") && pos().z > 152.0f && pos().y > 1.0f;
    EXPECT_EQ(crossed, c.crosses) << "top speed " << topSpeed << " m/s, farthest above the floor z = " << farthest;
    if (!c.crosses) {
      EXPECT_GT(topSpeed, 20.0f) << "the run reached top speed";
    }
  }
}

}  // namespace
}  // namespace game::testing
