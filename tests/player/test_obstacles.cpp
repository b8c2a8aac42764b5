// The movement on the shapes levels are built from, in a small yard of its own: ramps that hold a
// body standing still, a slope too steep to stand on that is surfed, the vault's height limit and
// a thin wall vaulted onto the deck behind it.
#include "platform/physics/physics.h"
#include "player/surface_angles.h"
#include "player_fixture.h"

namespace game::testing {
namespace {

using engine::Vector3;

class ObstaclesTest : public PlayerWorld {
 protected:
  void SetUp() override {
    PlayerWorld::SetUp();
    Build(nlohmann::json::array({
        Floor(),
        Box("Ramp20", {15, 1.5823f, 15.8092f}, {6, 1, 12}, {-20, 0, 0}),
        Box("Slope05", {25, -0.3691f, 20.0038f}, {6, 1, 30}, {-0.5f, 0, 0}),
        Box("Surf50", {36, 3, 50}, {8, 1, 40}, {0, 0, 50}),
        Box("VaultWall", {47, 1.25f, 20}, {6, 2.5f, 2}),   // top 1 m over the body's centre
        Box("HighWall", {47, 1.75f, 40}, {6, 3.5f, 2}),    // 2 m over it
        Box("ThinWall", {57, 1.25f, 20}, {6, 2.5f, 0.2f}),
        Box("ThinWallDeck", {57, 0.25f, 25.05f}, {6, 0.5f, 9.9f}),
    }));
    Frames(1);
  }
  // The top of the geometry under (x, z), from high above.
  engine::RaycastHit Surface(float x, float z) {
    engine::RaycastHit hit;
    EXPECT_TRUE(engine::Physics::Raycast({x, 30, z}, {0, -1, 0}, hit, 60.0f, body()->whatIsGround)) << x << ", " << z;
    return hit;
  }
  void PlaceOn(float x, float z) {
    const engine::RaycastHit hit = Surface(x, z);
    body()->transform()->SetPosition(hit.point + Vector3(0, kHalfHeight + 0.05f, 0));
    rb()->SetVelocity(Vector3(0.0f));
    Settle();
  }
  // Runs forward (+Z) for up to `frames`, stopping once `done` holds.
  template <class F> void RunUntil(int frames, F done) {
    Axis("Vertical", 1.0f);
    for (int i = 0; i < frames && !done(); ++i) Frames(1);
    Axis("Vertical", 0.0f);
  }
};

TEST_F(ObstaclesTest, IdleOnTheTwentyDegreeRampHoldsAndTheHalfDegreeSlopeKeepsGravity) {
  EXPECT_NEAR(SurfaceAngle(Surface(15, 16).normal), 20.0f, 0.01f);
  EXPECT_NEAR(SurfaceAngle(Surface(25, 20).normal), 0.5f, 0.01f);
  PlaceOn(15, 16);
  EXPECT_TRUE(body()->onRamp);
  const Vector3 held = pos();
  Frames(50);
  EXPECT_LT(glm::length(pos() - held), 0.05f);
  EXPECT_FALSE(rb()->useGravity);

  PlaceOn(25, 20);
  EXPECT_FALSE(body()->onRamp);
  Frames(5);
  EXPECT_TRUE(rb()->useGravity);
}

TEST_F(ObstaclesTest, TheFiftyDegreeSlopeIsSurfedNotStoodOn) {
  const engine::RaycastHit hit = Surface(36, 50);
  EXPECT_NEAR(SurfaceAngle(hit.normal), 50.0f, 0.01f);
  body()->transform()->SetPosition(hit.point + hit.normal * 0.6f + Vector3(0, 0.9f, 0));
  rb()->SetVelocity(Vector3(0.0f));
  bool surfed = false;
  for (int i = 0; i < 60 && !surfed; ++i) {
    Frames(1);
    surfed = body()->surfing;
  }
  EXPECT_TRUE(surfed);
}

TEST_F(ObstaclesTest, TheLowWallIsVaultedAndTheHighWallIsNot) {
  PlaceOn(47, 12);
  RunUntil(120, [&] { return pos().y > 3.0f; });
  EXPECT_NEAR(pos().y, 2.5f + kHalfHeight, 0.1f) << "on top of the 2.5 m wall";

  PlaceOn(47, 32);
  RunUntil(120, [&] { return pos().z > 38.0f || pos().y > 3.0f; });
  Frames(60);
  EXPECT_LT(pos().z, 39.0f);
  EXPECT_NEAR(pos().y, kHalfHeight, 0.1f);
}

TEST_F(ObstaclesTest, TheThinWallIsVaultedOntoTheDeckBehindIt) {
  PlaceOn(57, 12);
  RunUntil(120, [&] { return pos().z > 20.0f; });
  EXPECT_GT(pos().z, 20.1f);
  EXPECT_NEAR(pos().y, 0.5f + kHalfHeight, 0.1f);
}

}  // namespace
}  // namespace game::testing
