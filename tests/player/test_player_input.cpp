// Reading the controls: look limits, intent hand-off, jump release, the gate and Restart.
#include "flow/game_manager.h"
#include "platform/core/scene.h"
#include "player_fixture.h"

namespace game::testing {
namespace {

using engine::Vector3;

// Feeds fake axes and buttons to the player input, runs frames and reads the result back from the
// input, the body and the camera rig. Controls are sampled after the movement step of the same
// frame, so a press shows in the input after one frame and acts on the body in the next. The first
// fixture stands the player on a bare floor, while the level fixture loads Level0 for the cases
// that need a GameManager.
class InputTest : public PlayerWorld {
 protected:
  void SetUp() override {
    PlayerWorld::SetUp();
    Build(nlohmann::json::array({Floor()}));
    Settle();
  }
  void TearDown() override {
    // consoleOpen is static and outlives the test. One test stores a lambda that refers to a local
    // variable, so the hook must be cleared before another test runs frames.
    PlayerInput::consoleOpen = nullptr;
    PlayerWorld::TearDown();
  }
};

TEST_F(InputTest, PitchStopsExactlyAtStraightUpAndDown) {
  // The pushes run in sequence on one view. The last one starts from +90 and takes off 3 degrees
  // in each of 3 frames, giving 81, which shows that the overshoot of the earlier pushes was not
  // stored.
  for (float push : {1000.0f, -1000.0f, 3.0f}) {
    Axis("Mouse Y", push);
    Frames(3);
    const float expected = push == 3.0f ? std::clamp(90.0f - 3.0f * 3.0f, -90.0f, 90.0f) : (push > 0 ? -90.0f : 90.0f);
    EXPECT_FLOAT_EQ(input()->xRotation, expected) << push;
    EXPECT_FLOAT_EQ(input()->cameraRot.x, expected);
  }
}

TEST_F(InputTest, YawAccumulatesThroughTheRigAndTurnsTheHeading) {
  Axis("Mouse X", 1.0f);  // 50 * 0.02 = 1 degree a frame
  Frames(10);
  EXPECT_NEAR(input()->desiredX, 10.0f, 1e-3f);
  EXPECT_NEAR(body()->orientation->eulerAngles().y, 10.0f, 1e-3f);
  EXPECT_NEAR(cam()->transform()->eulerAngles().y, 10.0f, 1e-3f);
  EXPECT_NEAR(body()->orientation->eulerAngles().x, 0.0f, 1e-3f) << "the heading takes the yaw only";
}

TEST_F(InputTest, ZeroSensitivityDoesNotTurnTheView) {
  input()->UpdateSensitivity(0.0f);
  Axis("Mouse X", 5.0f);
  Axis("Mouse Y", 5.0f);
  Frames(5);
  EXPECT_NEAR(input()->desiredX, 0.0f, 1e-4f);
  EXPECT_FLOAT_EQ(input()->xRotation, 0.0f);
  EXPECT_FLOAT_EQ(input()->GetMouseX(), 0.0f);
}

TEST_F(InputTest, IntentReachesTheBody) {
  Axis("Horizontal", -0.5f);
  Axis("Vertical", 1.0f);
  Press("Crouch");
  Frames(1);
  EXPECT_EQ(input()->GetAxisInput(), engine::Vector2(-0.5f, 1.0f));
  EXPECT_EQ(body()->x, -0.5f);
  EXPECT_EQ(body()->y, 1.0f);
  EXPECT_TRUE(body()->crouching);
  EXPECT_FALSE(body()->jumping);
}

TEST_F(InputTest, SecondJumpIsSetOnlyOnTheReleaseFrame) {
  // The first frame samples the press and the second runs the jump, which uses up secondJump.
  Press("Jump");
  Frames(2);
  ASSERT_FALSE(body()->secondJump) << "spent by the jump";
  for (int i = 0; i < 10; ++i) {
    Frames(1);
    EXPECT_TRUE(input()->jumping);
    EXPECT_FALSE(body()->secondJump);
  }
  Release("Jump");
  Frames(1);
  EXPECT_TRUE(body()->secondJump);
  EXPECT_FALSE(input()->jumping);
}

TEST_F(InputTest, WhileTheConsoleIsOpenTheIntentFreezes) {
  Axis("Vertical", 1.0f);
  Frames(1);
  bool open = true;
  // The lambda reads the local flag by reference, so changing open below closes the console
  // without installing a new hook.
  PlayerInput::consoleOpen = [&] { return open; };
  Axis("Vertical", 0.0f);
  // Taken after the axis has gone back to zero, so the distance covered from here can come from
  // nothing but the frozen intent.
  const float z0 = pos().z;
  Frames(20);
  EXPECT_EQ(input()->y, 1.0f);
  EXPECT_EQ(body()->y, 1.0f);
  EXPECT_GT(pos().z - z0, 1.0f) << "the movement step keeps using the frozen intent";
  open = false;
  Frames(1);
  EXPECT_EQ(input()->y, 0.0f);
}

TEST_F(InputTest, InactiveInputReadsNothingAndRunsNoMovementStep) {
  input()->active = false;
  Axis("Vertical", 1.0f);
  Frames(10);
  EXPECT_EQ(body()->y, 0.0f);
  EXPECT_NEAR(vel().z, 0.0f, 1e-3f);
  // StopCinematic both switches the input back on and stores its argument as the mouse offset.
  input()->StopCinematic(12.0f);
  EXPECT_TRUE(input()->active);
  EXPECT_FLOAT_EQ(input()->GetMouseOffset(), 12.0f);
}

// ---- the gate and Restart, in the shipped level ----------------------------------------------

class LevelInputTest : public PlayerWorld {
 protected:
  void SetUp() override {
    PlayerWorld::SetUp();
    std::string error;
    // No Build call is made here: the player and the manager come from the loaded level. A failed
    // load ends the setup at once and prints the loader's error.
    ASSERT_TRUE(engine::World::Get().LoadSceneNow("Level0", engine::SceneManager::GetBuildIndexByName("Level0"), &error))
        << error;
    Frames(2);
  }
};

TEST_F(LevelInputTest, ClosedGateKeepsTheLastIntent) {
  GameManager* gm = GameManager::Instance.get();
  ASSERT_NE(gm, nullptr);
  struct Flag {
    const char* name;
    // Pointer to member, so one loop can close the gate through three different flags. closedWhen
    // is needed because playing closes it when false, the other two when true.
    bool GameManager::*field;
    bool closedWhen;
  };
  for (Flag f : {Flag{"paused", &GameManager::paused, true}, Flag{"playerDead", &GameManager::playerDead, true},
                 Flag{"playing", &GameManager::playing, false}}) {
    Axis("Horizontal", 1.0f);
    Frames(1);
    gm->*f.field = f.closedWhen;
    Axis("Horizontal", 0.0f);
    Frames(3);
    EXPECT_EQ(input()->x, 1.0f) << f.name;
    // Reopening before the next pass keeps the flags independent, with one closed at a time.
    gm->*f.field = !f.closedWhen;
    Frames(1);
    EXPECT_EQ(input()->x, 0.0f) << f.name;
  }
}

TEST_F(LevelInputTest, RestartReloadsTheLevelEvenDuringARewind) {
  GameManager* before = GameManager::Instance.get();
  ASSERT_NE(before, nullptr);
  // The id is saved now because the reload replaces the manager, and the old pointer must not be
  // read afterwards.
  const uint64_t beforeId = before->GetInstanceID();
  before->isRewinding = true;
  Axis("Vertical", 1.0f);
  // Thirty frames of running take the body away from its start, so the position check at the end
  // proves that it was put back.
  Frames(30);
  Press("Restart");
  Frames(1);  // sampled; the load happens at the end of the frame
  Release("Restart");
  Axis("Vertical", 0.0f);
  Frames(1);
  GameManager* after = GameManager::Instance.get();
  ASSERT_NE(after, nullptr);
  EXPECT_NE(after->GetInstanceID(), beforeId) << "a fresh manager";
  EXPECT_FALSE(after->isRewinding);
  EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "Level0");
  EXPECT_NEAR(glm::length(pos() - after->spawnPos->position()), 0.0f, 0.2f);
}

}  // namespace
}  // namespace game::testing

namespace game::testing {
namespace {

// Looking straight up or down, the crouch roll and a turn about world up are the same
// rotation of the rig; the yaw read back from the rig must not take the roll in.
TEST_F(InputTest, CrouchRollDoesNotTurnTheViewAtStraightUpOrDown) {
  // Crouch stays held for the whole test, so the roll is present at both limits and during the
  // final turn.
  Press("Crouch");
  for (float push : {-1000.0f, 1000.0f}) {
    Axis("Mouse Y", push);
    Axis("Mouse X", 0.0f);
    Frames(60);
    EXPECT_NEAR(std::fabs(input()->xRotation), 90.0f, 1e-4f);
    // DeltaAngle compares on the circle, so a yaw read back as 359.999 counts as close to 0.
    EXPECT_NEAR(engine::Mathf::DeltaAngle(0.0f, input()->desiredX), 0.0f, 1e-2f) << push;
    EXPECT_NEAR(engine::Mathf::DeltaAngle(0.0f, body()->orientation->eulerAngles().y), 0.0f, 1e-2f) << push;
    EXPECT_GT(cam()->tilt, 5.0f) << "the rig rolls";
  }
  // Turning still works there.
  Axis("Mouse X", 2.0f);
  // An axis of 2 turns 2 degrees a frame, so 5 frames add 10 degrees to a yaw that must still be
  // near zero.
  Frames(5);
  EXPECT_NEAR(engine::Mathf::DeltaAngle(0.0f, input()->desiredX), 10.0f, 1e-2f);
}

}  // namespace
}  // namespace game::testing
