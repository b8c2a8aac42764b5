// The camera rig: look angles, crouch roll, landing dip and the offsets that ease out.
#include <cmath>

#include "platform/data/registry.h"
#include "platform/render/camera.h"
#include "player_fixture.h"

namespace game::testing {
namespace {

using engine::Vector3;

class CameraTest : public PlayerWorld {
 protected:
  void SetUp() override {
    PlayerWorld::SetUp();
    Build(nlohmann::json::array({Floor()}));
    Settle();
    // The rig is driven by hand: no sampling, no movement step.
    input()->active = false;
  }
  engine::Transform* rig() const { return cam()->transform(); }
};

struct PitchCase {
  float requested;
  float forwardY;  // positive pitch looks down
};

class CameraPitchTest : public CameraTest, public ::testing::WithParamInterface<PitchCase> {};

TEST_P(CameraPitchTest, PitchIsClampedToStraightUpAndDown) {
  input()->cameraRot = Vector3(GetParam().requested, 0, 0);
  Frames(1);
  EXPECT_NEAR(rig()->forward().y, GetParam().forwardY, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Pitches, CameraPitchTest,
                         ::testing::Values(PitchCase{120, -1}, PitchCase{90, -1}, PitchCase{-100, 1},
                                           PitchCase{0, 0}, PitchCase{30, -0.5f}));

TEST_F(CameraTest, FollowsTheBodyAtEyeHeightAndTurnsToTheLookAngles) {
  input()->cameraRot = Vector3(10, 40, 0);
  Frames(1);
  EXPECT_NEAR(glm::length(rig()->position() - (pos() + cam()->offset + cam()->bobOffset)), 0.0f, 1e-3f);
  const Vector3 e = rig()->eulerAngles();
  EXPECT_NEAR(e.x, 10.0f, 1e-3f);
  EXPECT_NEAR(e.y, 40.0f, 1e-3f);
}

TEST_F(CameraTest, CrouchingRollsTheViewToSixDegreesAndBack) {
  body()->crouching = true;
  Frames(60, 1.0f / 60.0f);
  EXPECT_NEAR(cam()->tilt, 6.0f, 0.01f);
  EXPECT_NEAR(rig()->eulerAngles().z, 6.0f, 0.01f);
  body()->crouching = false;
  Frames(60, 1.0f / 60.0f);
  EXPECT_NEAR(cam()->tilt, 0.0f, 0.01f);
}

TEST_F(CameraTest, TheRigHoldsTheMainCameraAndSetsItsFieldOfView) {
  ASSERT_NE(cam()->mainCam.get(), nullptr);
  EXPECT_EQ(engine::Camera::main(), cam()->mainCam.get());
  EXPECT_EQ(cam()->mainCam->transform()->parent(), rig());
  ASSERT_TRUE(engine::CallMethod(cam(), "UpdateFov", 100.0f));
  EXPECT_FLOAT_EQ(cam()->mainCam->fieldOfView, 100.0f);
}

TEST_F(CameraTest, ASecondLandingReplacesTheDipTarget) {
  cam()->BobOnce(Vector3(0, -20, 0));
  EXPECT_FLOAT_EQ(cam()->desiredBob.y, -3.0f);
  cam()->BobOnce(Vector3(0, -10, 0));
  EXPECT_FLOAT_EQ(cam()->desiredBob.y, -1.5f);
  cam()->BobOnce(Vector3(40, 8, -1));
  EXPECT_EQ(cam()->desiredBob, Vector3(3.0f, 1.2f, -0.15f));
}

TEST_F(CameraTest, TheDipGoesDownAndComesBack) {
  cam()->BobOnce(Vector3(0, -20, 0));
  float lowest = 0.0f;
  for (int i = 0; i < 60; ++i) {
    Frames(1, 1.0f / 60.0f);
    lowest = std::min(lowest, cam()->bobOffset.y);
  }
  EXPECT_LT(lowest, -0.5f);
  EXPECT_GT(lowest, -3.0f);
  EXPECT_NEAR(cam()->bobOffset.y, 0.0f, 0.05f);
}

TEST_F(CameraTest, ALongFrameClearsTheDesyncOffsetAtOnce) {
  cam()->desyncOffset = Vector3(1, 2, 3);
  Frames(1, 1.0f / 15.0f);
  EXPECT_EQ(cam()->desyncOffset, Vector3(0.0f));
}

TEST_F(CameraTest, VaultOffsetFallsToAboutHalfInATenthOfASecond) {
  cam()->vaultOffset = Vector3(0, 2, 0);
  Frames(6, 1.0f / 60.0f);
  EXPECT_NEAR(cam()->vaultOffset.y, 2.0f * std::pow(1.0f - 7.0f / 60.0f, 6.0f), 1e-3f);
}

TEST_F(CameraTest, CinematicFollowsButHoldsViewOffsetsAndRoll) {
  cam()->cinematic = true;
  cam()->vaultOffset = Vector3(0, 1, 0);
  cam()->desyncOffset = Vector3(1, 0, 0);
  cam()->BobOnce(Vector3(0, -10, 0));
  body()->crouching = true;
  input()->cameraRot = Vector3(45, 45, 0);
  const engine::Quaternion before = rig()->rotation();
  Frames(10);
  EXPECT_EQ(cam()->vaultOffset, Vector3(0, 1, 0));
  EXPECT_EQ(cam()->desyncOffset, Vector3(1, 0, 0));
  EXPECT_EQ(cam()->tilt, 0.0f);
  EXPECT_GT(cam()->desiredBob.y, -1.5f) << "the dip still decays";
  EXPECT_LT(engine::Angle(rig()->rotation(), before), 1e-3f);
  EXPECT_NEAR(rig()->position().y, pos().y + cam()->offset.y + 1.0f + cam()->bobOffset.y, 1e-3f);
}

}  // namespace
}  // namespace game::testing
