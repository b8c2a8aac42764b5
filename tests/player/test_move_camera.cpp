// The camera rig: look angles, crouch roll, landing dip and the offsets that ease out.
#include <cmath>
#include <vector>

#include "platform/data/registry.h"
#include "platform/render/camera.h"
#include "player_fixture.h"

namespace game::testing {
namespace {

using engine::Vector3;

// Settles the body on a floor and turns player input off, so that tests can write look angles, the
// crouch flag and camera offsets directly, run a few frames and read the rig back. Each offset
// eases by its own rule and is added to the body's position. The last group uses the plain world
// fixture with input left on, because it measures how smoothly the view follows a body that is
// really running.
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

// The forward vector's y is minus the sine of the pitch: 30 gives -0.5, while 120 is clamped to 90
// and gives -1, and -100 is clamped to -90 and gives 1.
INSTANTIATE_TEST_SUITE_P(Pitches, CameraPitchTest,
                         ::testing::Values(PitchCase{120, -1}, PitchCase{90, -1}, PitchCase{-100, 1},
                                           PitchCase{0, 0}, PitchCase{30, -0.5f}));

TEST_F(CameraTest, FollowsTheBodyAtEyeHeightAndTurnsToTheLookAngles) {
  input()->cameraRot = Vector3(10, 40, 0);
  Frames(1);
  // The body is at rest, so its simulated position agrees with the interpolated transform that the
  // rig follows.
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
  // Called by name through the registry, so this fails if the method cannot be reached that way.
  ASSERT_TRUE(engine::CallMethod(cam(), "UpdateFov", 100.0f));
  EXPECT_FLOAT_EQ(cam()->mainCam->fieldOfView, 100.0f);
}

TEST_F(CameraTest, ASecondLandingReplacesTheDipTarget) {
  cam()->BobOnce(Vector3(0, -20, 0));
  // The impact is scaled by 0.15: -20 gives -3. The next call gives -1.5, where adding the two
  // would have given -4.5.
  EXPECT_FLOAT_EQ(cam()->desiredBob.y, -3.0f);
  cam()->BobOnce(Vector3(0, -10, 0));
  EXPECT_FLOAT_EQ(cam()->desiredBob.y, -1.5f);
  cam()->BobOnce(Vector3(40, 8, -1));
  // Each component is limited on its own: 40 * 0.15 = 6 is cut to 3, while 8 and -1 stay within
  // range and become 1.2 and -0.15.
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
  // The target starts at -3 but decays while the offset chases it, so the dip turns back before it
  // gets there.
  EXPECT_GT(lowest, -3.0f);
  EXPECT_NEAR(cam()->bobOffset.y, 0.0f, 0.05f);
}

// The rig's easings keep their 60 fps result at every frame rate: after the same time the
// offsets and the roll are where they would be at 60 fps.
TEST_F(CameraTest, OffsetsAndRollEaseTheSameAtEveryFrameRate) {
  struct State { Vector3 desync, vault; float tilt; };
  auto run = [&](int rate) {
    cam()->desyncOffset = Vector3(1, 2, 3);
    cam()->vaultOffset = Vector3(0, -1.5f, 0);
    cam()->tilt = 6.0f;
    for (int i = 0; i < rate / 5; ++i) Frames(1, 1.0f / static_cast<float>(rate));  // 0.2 s
    return State{cam()->desyncOffset, cam()->vaultOffset, cam()->tilt};
  };
  const State at60 = run(60);
  // Fifteen per second for 12 frames of 1/60 s: a quarter of the way each frame.
  EXPECT_NEAR(at60.desync.z, 3.0f * std::pow(0.75f, 12.0f), 1e-4f);
  for (int rate : {15, 30, 240}) {
    SCOPED_TRACE(rate);
    const State s = run(rate);
    EXPECT_NEAR(glm::distance(s.desync, at60.desync), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(s.vault, at60.vault), 0.0f, 1e-4f);
    EXPECT_NEAR(s.tilt, at60.tilt, 1e-3f);
  }
}

TEST_F(CameraTest, VaultOffsetFallsToAboutHalfInATenthOfASecond) {
  cam()->vaultOffset = Vector3(0, 2, 0);
  Frames(6, 1.0f / 60.0f);
  // Each frame keeps 1 - 7 * dt of the offset, about 0.883. Six frames keep about 0.475 of it,
  // which leaves 0.95 of the 2 m.
  EXPECT_NEAR(cam()->vaultOffset.y, 2.0f * std::pow(1.0f - 7.0f / 60.0f, 6.0f), 1e-3f);
}

TEST_F(CameraTest, CinematicFollowsButHoldsViewOffsetsAndRoll) {
  cam()->cinematic = true;
  cam()->vaultOffset = Vector3(0, 1, 0);
  cam()->desyncOffset = Vector3(1, 0, 0);
  cam()->BobOnce(Vector3(0, -10, 0));
  body()->crouching = true;
  input()->cameraRot = Vector3(45, 45, 0);
  // Taken after the new look angles are requested but before a frame runs, so any turn towards
  // them would show.
  const engine::Quaternion before = rig()->rotation();
  Frames(10);
  // Exact equality, because even one frame of easing would change the held offsets.
  EXPECT_EQ(cam()->vaultOffset, Vector3(0, 1, 0));
  EXPECT_EQ(cam()->desyncOffset, Vector3(1, 0, 0));
  EXPECT_EQ(cam()->tilt, 0.0f);
  EXPECT_GT(cam()->desiredBob.y, -1.5f) << "the dip still decays";
  EXPECT_LT(engine::Angle(rig()->rotation(), before), 1e-3f);
  // The 1.0 is the held vault offset. The desync offset has only an x part, so it does not enter
  // the height.
  EXPECT_NEAR(rig()->position().y, pos().y + cam()->offset.y + 1.0f + cam()->bobOffset.y, 1e-3f);
}

// The camera follows the body's transform in LateUpdate. The player's body is interpolated, so
// at 144 frames a second (about three frames per physics step) the view moves in every frame by
// about the same distance; a body without interpolation stands still in two frames of three and
// then jumps a whole step.
class CameraRunTest : public PlayerWorld, public ::testing::WithParamInterface<bool> {};

TEST_P(CameraRunTest, WhileRunningTheViewMovesEveryFrameOnlyWithInterpolation) {
  const bool interpolated = GetParam();
  Build(nlohmann::json::array({Floor()}));
  ASSERT_EQ(rb()->interpolation, engine::RigidbodyInterpolation::Interpolate) << "set in the player template";
  if (!interpolated) rb()->interpolation = engine::RigidbodyInterpolation::None;
  Settle();
  constexpr float dt = 1.0f / 144.0f;
  Axis("Vertical", 1.0f);
  Frames(144, dt);  // up to running speed
  std::vector<float> steps;
  float last = cam()->transform()->position().z;
  // Half a second holds 25 physics steps. Without interpolation about 25 of the 72 frames move and
  // some 47 stand still, well above the 30 required below.
  for (int i = 0; i < 72; ++i) {
    Frames(1, dt);
    const float z = cam()->transform()->position().z;
    steps.push_back(z - last);
    last = z;
  }
  float sum = 0.0f;
  for (float s : steps) sum += s;
  const float mean = sum / static_cast<float>(steps.size());
  // Mean distance per frame times 144 frames a second is the speed in metres per second. Without
  // this check a body that never moved would make the comparisons below meaningless.
  ASSERT_GT(mean * 144.0f, 5.0f) << "running forward";
  int still = 0;
  for (size_t i = 0; i < steps.size(); ++i) {
    if (steps[i] < 1e-4f) ++still;
    if (interpolated) {
      EXPECT_NEAR(steps[i], mean, mean * 0.1f) << "frame " << i;
    }
  }
  if (interpolated) {
    EXPECT_EQ(still, 0);
  } else {
    EXPECT_GT(still, 30);
  }
}

INSTANTIATE_TEST_SUITE_P(Player, CameraRunTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Interpolated" : "NotInterpolated"; });

}  // namespace
}  // namespace game::testing
