// Level1 (Leap): the straight, the gap that only a jump crosses and the ledge that only the
// double jump climbs.
#include "flow/game_manager.h"
#include "platform/core/scene.h"
#include "platform/physics/physics.h"
#include "player/surface_angles.h"
#include "player_fixture.h"

namespace game::testing {
namespace {

using engine::Vector3;

class Level1Test : public PlayerWorld {
 protected:
  void SetUp() override {
    PlayerWorld::SetUp();
    Load();
  }
  void Load() {
    std::string error;
    ASSERT_TRUE(engine::World::Get().LoadSceneNow("Level1", engine::SceneManager::GetBuildIndexByName("Level1"), &error))
        << error;
    Frames(1);
    ASSERT_NE(body(), nullptr);
  }
  // The top of the level's geometry under (x, z), from high above; false over the void.
  bool Surface(float x, float z, engine::RaycastHit& hit) {
    return engine::Physics::Raycast({x, 30, z}, {0, -1, 0}, hit, 60.0f, body()->whatIsGround);
  }
  void PlaceOn(float x, float z) {
    engine::RaycastHit hit;
    ASSERT_TRUE(Surface(x, z, hit)) << x << ", " << z;
    body()->transform()->SetPosition(hit.point + Vector3(0, kHalfHeight + 0.05f, 0));
    rb()->SetVelocity(Vector3(0.0f));
    Settle();
  }
};

TEST_F(Level1Test, SpawnFacesAFlatStraightThatEndsAtAGapWiderThanARunCarries) {
  const Vector3 spawn = engine::GameObject::Find("Spawn")->transform()->position();
  EXPECT_NEAR(glm::length(pos() - spawn), 0.0f, 0.2f);
  engine::RaycastHit hit;
  for (float z = 0; z <= 94; z += 4) {
    ASSERT_TRUE(Surface(0, z, hit)) << z;
    EXPECT_NEAR(hit.point.y, 0.0f, 0.01f) << z;
    EXPECT_NEAR(SurfaceAngle(hit.normal), 0.0f, 0.01f) << z;
  }
  for (float z = 96; z <= 114; z += 2) EXPECT_FALSE(Surface(0, z, hit)) << "open below the gap at " << z;
  ASSERT_TRUE(Surface(0, 118, hit));
  EXPECT_NEAR(hit.point.y, 0.0f, 0.01f) << "the far floor";
  ASSERT_TRUE(Surface(0, 130, hit));
  EXPECT_NEAR(hit.point.y, 7.5f, 0.01f) << "the high ledge";
  engine::RaycastHit ahead;
  EXPECT_FALSE(engine::Physics::Raycast(spawn, {0, 0, 1}, ahead, 90.0f, body()->whatIsGround)) << "nothing in the way";
}

// Running off the edge at full speed, without a jump, drops the body below the level where the
// run ends; the same run with a jump a few metres before the edge lands on the far floor.
TEST_F(Level1Test, TheGapIsCrossedOnlyWithAJump) {
  for (const bool jump : {false, true}) {
    SCOPED_TRACE(jump ? "running jump" : "run off the edge");
    Load();
    GameManager* gm = GameManager::Instance.get();
    PlaceOn(0, 40);
    Axis("Vertical", 1.0f);
    float lowest = pos().y;
    bool jumped = false;
    for (int i = 0; i < 250 && !gm->playerDead; ++i) {
      if (jump && !jumped && pos().z > 90.0f) {
        Press("Jump");
        jumped = true;
      } else if (jumped) {
        Release("Jump");
      }
      Frames(1);
      lowest = std::min(lowest, pos().y);
      if (jump && pos().z > 120.0f) break;
    }
    Axis("Vertical", 0.0f);
    if (jump) {
      EXPECT_FALSE(gm->playerDead);
      EXPECT_GT(pos().z, 115.0f) << "over the far floor";
      EXPECT_GT(lowest, 1.0f) << "never below the floor";
    } else {
      EXPECT_LT(lowest, -8.0f) << "the body fell below the level";
      EXPECT_TRUE(gm->playerDead) << "the kill volume under the level ends the run";
      EXPECT_TRUE(gm->deathScreen->activeSelf());
    }
  }
}

}  // namespace
}  // namespace game::testing
