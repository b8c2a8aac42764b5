// The greybox Level0: every feature of the level does what it is there to show.
#include "flow/game_manager.h"
#include "platform/core/scene.h"
#include "platform/physics/physics.h"
#include "player/surface_angles.h"
#include "player_fixture.h"

namespace game::testing {
namespace {

using engine::Vector3;

// Loads Level0 by name instead of building a scene, then checks its features at fixed coordinates.
// Surface casts a ray down to find the geometry, PlaceOn uses that hit to stand the body there at
// rest, and RunUntil drives it forward until a condition holds. Surface needs a live body because
// it takes the ground mask from it, so the tests depend on SetUp having found one.
class Level0Test : public PlayerWorld {
 protected:
  void SetUp() override {
    PlayerWorld::SetUp();
    std::string error;
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with a level
    // that did not load.
    ASSERT_TRUE(engine::World::Get().LoadSceneNow("Level0", engine::SceneManager::GetBuildIndexByName("Level0"), &error))
        << error;
    Frames(1);
    ASSERT_NE(body(), nullptr);
  }
  // The top of the level's geometry under (x, z), from high above.
  engine::RaycastHit Surface(float x, float z) {
    engine::RaycastHit hit;
    // The ray reaches from y = 30 down to y = -30. A miss fails the test but does not stop it, and
    // the hit is still returned.
    EXPECT_TRUE(engine::Physics::Raycast({x, 30, z}, {0, -1, 0}, hit, 60.0f, body()->whatIsGround)) << x << ", " << z;
    return hit;
  }
  void PlaceOn(float x, float z) {
    const engine::RaycastHit hit = Surface(x, z);
    body()->transform()->SetPosition(hit.point + Vector3(0, kHalfHeight + 0.05f, 0));
    // Clears the speed left from an earlier run, so that a test can place the body more than once.
    rb()->SetVelocity(Vector3(0.0f));
    Settle();
  }
  // Runs forward (+Z) for up to `frames`, stopping once `done` holds.
  template <class F> void RunUntil(int frames, F done) {
    // The condition is checked before each frame, so no frame runs if it already holds. The axis
    // goes back to zero afterwards, or the body would keep running during the next placement.
    Axis("Vertical", 1.0f);
    for (int i = 0; i < frames && !done(); ++i) Frames(1);
    Axis("Vertical", 0.0f);
  }
};

TEST_F(Level0Test, SpawnFacesAFlatStraightOfMoreThanTwentyFiveMetres) {
  const Vector3 spawn = engine::GameObject::Find("Spawn")->transform()->position();
  EXPECT_NEAR(glm::length(pos() - spawn), 0.0f, 0.2f);
  for (float z = 0; z <= 90; z += 5) {
    const engine::RaycastHit hit = Surface(0, z);
    EXPECT_NEAR(hit.point.y, 0.0f, 0.01f) << z;
    EXPECT_NEAR(SurfaceAngle(hit.normal), 0.0f, 0.01f) << z;
  }
  engine::RaycastHit ahead;
  EXPECT_FALSE(engine::Physics::Raycast(spawn, {0, 0, 1}, ahead, 90.0f, body()->whatIsGround)) << "nothing in the way";
}

TEST_F(Level0Test, RampsAndTheSurfSlopeHaveTheirAngles) {
  EXPECT_NEAR(SurfaceAngle(Surface(15, 16).normal), 20.0f, 0.01f);
  EXPECT_NEAR(SurfaceAngle(Surface(25, 20).normal), 0.5f, 0.01f);
  EXPECT_NEAR(SurfaceAngle(Surface(36, 50).normal), 50.0f, 0.01f);
}

TEST_F(Level0Test, IdleOnTheTwentyDegreeRampHoldsAndTheHalfDegreeSlopeKeepsGravity) {
  PlaceOn(15, 16);
  EXPECT_TRUE(body()->onRamp);
  const Vector3 held = pos();
  // One second without input. Gravity is off while the body idles on the ramp, which keeps it from
  // creeping down.
  Frames(50);
  EXPECT_LT(glm::length(pos() - held), 0.05f);
  EXPECT_FALSE(rb()->useGravity);

  PlaceOn(25, 20);
  EXPECT_FALSE(body()->onRamp);
  Frames(5);
  EXPECT_TRUE(rb()->useGravity);
}

TEST_F(Level0Test, TheSurfSlopeIsSurfedNotStoodOn) {
  const engine::RaycastHit hit = Surface(36, 50);
  // The offsets, 0.6 m along the normal and 0.9 m straight up, add up to the body's 1.5 m half
  // height.
  body()->transform()->SetPosition(hit.point + hit.normal * 0.6f + Vector3(0, 0.9f, 0));
  rb()->SetVelocity(Vector3(0.0f));
  bool surfed = false;
  for (int i = 0; i < 60 && !surfed; ++i) {
    Frames(1);
    // One surfing frame is enough; the loop stops at the first one in case the state does not
    // last.
    surfed = body()->surfing;
  }
  EXPECT_TRUE(surfed);
}

TEST_F(Level0Test, TheLowWallIsVaultedAndTheHighWallIsNot) {
  PlaceOn(47, 12);
  // The centre stands at 1.5 m on the floor and at 4.0 m on the wall, so passing 3.0 m means a
  // vault. No frames follow before the check, so the body must already be at its final height.
  RunUntil(120, [&] { return pos().y > 3.0f; });
  EXPECT_NEAR(pos().y, 2.5f + kHalfHeight, 0.1f) << "on top of the 2.5 m wall";

  PlaceOn(47, 32);
  // Stops on either outcome, past the wall or on top of it. The 60 frames after it let the body
  // come to rest before its height is read.
  RunUntil(120, [&] { return pos().z > 38.0f || pos().y > 3.0f; });
  Frames(60);
  EXPECT_LT(pos().z, 39.0f);
  EXPECT_NEAR(pos().y, kHalfHeight, 0.1f);
}

TEST_F(Level0Test, TheThinWallIsVaultedOntoTheDeckBehindIt) {
  PlaceOn(57, 12);
  RunUntil(120, [&] { return pos().z > 20.0f; });
  EXPECT_GT(pos().z, 20.1f);
  EXPECT_NEAR(pos().y, 0.5f + kHalfHeight, 0.1f);
}

TEST_F(Level0Test, ThePlatformCarriesTheBody) {
  engine::Transform* platform = engine::GameObject::Find("Platform")->transform();
  // Half the platform's thickness plus half the body's height, with a 5 cm gap to fall through
  // into contact.
  body()->transform()->SetPosition(platform->position() + Vector3(0, 0.25f + kHalfHeight + 0.05f, 0));
  rb()->SetVelocity(Vector3(0.0f));
  Frames(10);
  ASSERT_EQ(body()->transform()->parent(), platform);
  const Vector3 offset = pos() - platform->position();
  const Vector3 before = platform->position();
  Frames(50);
  EXPECT_GT(glm::length(platform->position() - before), 2.0f);
  EXPECT_LT(glm::length((pos() - platform->position()) - offset), 0.1f);
}

TEST_F(Level0Test, TheGapDropsTheBodyBelowTheLevelWhereTheRunEnds) {
  PlaceOn(0, 92);
  RunUntil(60, [&] { return pos().z > 95.0f; });  // walk off the edge, then let go
  GameManager* gm = GameManager::Instance.get();
  float lowest = pos().y;
  // At most three seconds of falling, ended early by the death flag.
  for (int i = 0; i < 150 && !gm->playerDead; ++i) {
    lowest = std::min(lowest, pos().y);
    EXPECT_LT(pos().z, 110.0f) << "the far side is out of reach";
    Frames(1);
  }
  EXPECT_LT(lowest, -8.0f) << "the body fell below the level";
  EXPECT_TRUE(gm->playerDead) << "the kill volume under the level ends the run";
  EXPECT_TRUE(gm->deathScreen->activeSelf());
}

}  // namespace
}  // namespace game::testing
