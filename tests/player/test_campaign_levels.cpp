// The first levels' own rules, in-process with real physics: Level0's low gates pass only a
// slide, Level2's walls climb only with a vault (the tall ones with a jump first), and Level3's
// chasms have nothing over them but the surf slopes.
#include "flow/game_manager.h"
#include "platform/core/scene.h"
#include "platform/physics/physics.h"
#include "player/surface_angles.h"
#include "player_fixture.h"

namespace game::testing {
namespace {

using engine::Vector3;

class CampaignLevelTest : public PlayerWorld {
 protected:
  void Load(const std::string& level) {
    std::string error;
    ASSERT_TRUE(engine::World::Get().LoadSceneNow(level, engine::SceneManager::GetBuildIndexByName(level), &error))
        << error;
    Frames(1);
    ASSERT_NE(body(), nullptr);
  }
  bool Surface(float x, float z, engine::RaycastHit& hit) {
    return engine::Physics::Raycast({x, 60, z}, {0, -1, 0}, hit, 120.0f, body()->whatIsGround);
  }
  void PlaceOn(float x, float z) {
    engine::RaycastHit hit;
    ASSERT_TRUE(Surface(x, z, hit)) << x << ", " << z;
    body()->transform()->SetPosition(hit.point + Vector3(0, kHalfHeight + 0.05f, 0));
    rb()->SetVelocity(Vector3(0.0f));
    Settle();
  }
  // Runs +Z for `frames`; presses `button` once the body passes z = `at` and holds it (Crouch)
  // or lets it go the next frame (Jump).
  void Run(int frames, const std::string& button = "", float at = 0.0f) {
    Axis("Vertical", 1.0f);
    bool pressed = false;
    for (int i = 0; i < frames; ++i) {
      if (!button.empty() && !pressed && pos().z > at) {
        Press(button);
        pressed = true;
      } else if (pressed && button == "Jump") {
        Release(button);
      }
      Frames(1);
    }
    Axis("Vertical", 0.0f);
    if (pressed) Release(button);
  }
};

// Every low gate stops a standing run and a running jump at its face; a crouch 12 m before it
// slides the body under.
TEST_F(CampaignLevelTest, Level0sLowGatesPassOnlyASlide) {
  for (const float gate : {60.0f, 120.0f, 170.0f}) {
    for (const std::string how : {"run", "jump", "slide"}) {
      SCOPED_TRACE(how + " at the gate at z = " + std::to_string(gate));
      Load("Level0");
      PlaceOn(0, gate - 40.0f);
      if (how == "run") Run(150);
      if (how == "jump") Run(150, "Jump", gate - 9.0f);
      if (how == "slide") Run(120, "Crouch", gate - 12.0f);
      if (how == "slide") {
        EXPECT_GT(pos().z, gate + 1.0f) << "under the gate";
      } else {
        EXPECT_LT(pos().z, gate - 0.5f) << "stopped in front of it";
        EXPECT_GT(pos().z, gate - 2.0f);
      }
      EXPECT_TRUE(GameManager::Instance->playing);
    }
  }
}

// The 3.5 m wall and the 5 m step stop a run at their foot and carry a run that jumps a few
// metres before them up with the vault. The first straight's 2.5 m steps are climbed on the run.
TEST_F(CampaignLevelTest, Level2sTallWallsNeedAJumpBeforeTheVault) {
  Load("Level2");
  PlaceOn(0, 36);
  Run(250);
  EXPECT_NEAR(pos().y, 5.0f + kHalfHeight, 0.1f) << "up both 2.5 m steps on the run";
  EXPECT_NEAR(pos().z, 99.5f, 0.3f) << "stopped at the 3.5 m wall";
  for (const bool jump : {false, true}) {
    SCOPED_TRACE(jump ? "jump first" : "run only");
    Load("Level2");
    PlaceOn(0, 85);
    if (jump) Run(100, "Jump", 91.0f);
    else Run(100);
    if (jump) EXPECT_GT(pos().z, 101.0f) << "over the 3.5 m wall";
    else EXPECT_LT(pos().z, 100.0f);
  }
  // The 5 m step on the west ledge, met running -X (to the left of the body's view).
  for (const bool jump : {false, true}) {
    SCOPED_TRACE(jump ? "jump first (5 m)" : "run only (5 m)");
    Load("Level2");
    PlaceOn(-42, 126);
    Axis("Horizontal", -1.0f);
    bool pressed = false;
    for (int i = 0; i < 100; ++i) {
      if (jump && !pressed && pos().x < -48.0f) {
        Press("Jump");
        pressed = true;
      } else if (pressed) {
        Release("Jump");
      }
      Frames(1);
    }
    Axis("Horizontal", 0.0f);
    if (jump) EXPECT_NEAR(pos().y, 10.0f + kHalfHeight, 0.1f) << "on top of the 5 m step";
    else EXPECT_NEAR(pos().y, 5.0f + kHalfHeight, 0.1f) << "still at its foot";
  }
}

// Nothing but a 50-degree slope lies over each of Level3's chasms: no floor under the run line,
// so only a surf crosses them.
TEST_F(CampaignLevelTest, Level3sChasmHasOnlyTheSurfSlopeOverIt) {
  Load("Level3");
  engine::RaycastHit hit;
  for (float z = 44; z < 228; z += 8) {
    EXPECT_FALSE(Surface(0, z, hit)) << "open under the run line at z = " << z;
    ASSERT_TRUE(Surface(14, z, hit)) << "the slope at z = " << z;
    EXPECT_NEAR(SurfaceAngle(hit.normal), 50.0f, 1.0f) << z;
  }
  ASSERT_TRUE(Surface(20, 250, hit));
  EXPECT_NEAR(SurfaceAngle(hit.normal), 0.0f, 0.01f) << "the landing is flat";
  // The second chasm, past the landing: its slope on the other side of the run line.
  for (float z = 276; z < 460; z += 8) {
    EXPECT_FALSE(Surface(20, z, hit)) << "open under the run line at z = " << z;
    ASSERT_TRUE(Surface(4, z, hit)) << "the second slope at z = " << z;
    EXPECT_NEAR(SurfaceAngle(hit.normal), 50.0f, 1.0f) << z;
  }
  ASSERT_TRUE(Surface(-6, 500, hit));
  EXPECT_NEAR(SurfaceAngle(hit.normal), 0.0f, 0.01f) << "the last landing is flat";
}

}  // namespace
}  // namespace game::testing
