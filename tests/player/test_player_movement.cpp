// The body's fixed-step pipeline, driven by injected input with real physics.
#include <cmath>

#include "platform/core/layers.h"
#include "platform/render/particle_system.h"
#include "player/alide_audio.h"
#include "player_fixture.h"

namespace game::testing {
namespace {

using engine::Vector2;
using engine::Vector3;

constexpr float kMass = 3.0f;  // the player template's mass
constexpr float kG = 9.81f;

// Leaves out the vertical part, so falling does not count as running speed.
float Horizontal(const Vector3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

// Sets up a body either on real geometry or floating in empty space, then steps it and compares
// the change in velocity or state with a value worked out by hand. Input is sampled after the
// step, so many tests run one frame to take in a button, set the velocity, and measure over the
// next frame. Some cases call the contact handlers or Movement directly, which leaves the physics
// out of the result.
class MovementTest : public PlayerWorld {
 protected:
  // A body in open space: nothing to touch.
  void BuildFloating() {
    Build(nlohmann::json::array(), {0, 50, 0});
    Frames(1);
  }
  void FaceYaw(float yaw) { body()->orientation->SetLocalRotation(engine::Euler(0, yaw, 0)); }
  // Keeps the body counted as standing for the next steps without any floor contact.
  void PresetGrounded() {
    // The three fields go together: a leftover cancel flag or count could end the grounded state
    // during the next step. With no floor to renew it, call this again before any step that must
    // start grounded.
    body()->grounded = true;
    body()->cancellingGrounded = false;
    body()->groundCancel = 0;
  }
  // Velocity change of one movement step for a force F: F / m * dt.
  static float Dv(float force) { return force / kMass * kStep; }
};

// ---- heading-relative velocity ---------------------------------------------------------------

struct RelCase {
  float yaw;
  Vector3 velocity;
  Vector2 expected;  // (sideways, forward)
};

class RelativeVelocityTest : public MovementTest, public ::testing::WithParamInterface<RelCase> {};

TEST_P(RelativeVelocityTest, SplitsHorizontalSpeedAlongTheHeading) {
  const RelCase c = GetParam();
  BuildFloating();
  FaceYaw(c.yaw);
  // The velocity is read back without running a step, so neither gravity nor friction changes it.
  rb()->SetVelocity(c.velocity);
  const Vector2 mag = body()->FindVelRelativeToLook();
  EXPECT_NEAR(mag.x, c.expected.x, 1e-3f);
  EXPECT_NEAR(mag.y, c.expected.y, 1e-3f);
}

// Yaw grows from +Z towards +X. At 350 the heading lies 10 degrees to the left of +Z, so a
// velocity of 10 along +Z splits into 1.74 to the right and 9.85 forward.
INSTANTIATE_TEST_SUITE_P(Headings, RelativeVelocityTest,
                         ::testing::Values(RelCase{0, {0, 0, 10}, {0, 10}}, RelCase{0, {5, 0, 0}, {5, 0}},
                                           RelCase{0, {0, -7, 0}, {0, 0}},  // vertical speed is ignored
                                           RelCase{90, {10, 0, 0}, {0, 10}}, RelCase{90, {0, 0, 10}, {-10, 0}},
                                           RelCase{180, {0, 3, 10}, {0, -10}},
                                           RelCase{350, {0, 0, 10}, {10 * 0.173648f, 10 * 0.984808f}}));

// ---- speed caps and the hard limit -----------------------------------------------------------

TEST_F(MovementTest, InTheAirPastTheCapForwardInputIsIgnoredButBackInputApplies) {
  BuildFloating();
  struct Case {
    float input;
    float expectedDv;
  };
  // Holding back against 25 m/s forward motion: mv = max(|25 * 0.025|, 0.5) = 0.625.
  for (Case c : {Case{1.0f, 0.0f}, Case{-1.0f, -Dv(6000 * 0.02f * 0.625f)}}) {
    // For the backward case the force is 6000 * 0.02 * 0.625 = 75, which over one step changes the
    // speed by 75 / 3 * 0.02 = 0.5 m/s.
    Axis("Vertical", c.input);
    rb()->SetVelocity({0, 0, 25});
    Frames(1);  // the intent is sampled after this frame's step
    // Set again because the frame before still moved the body with the previous intent. The change
    // measured is then that of a single step with the new input.
    rb()->SetVelocity({0, 0, 25});
    Frames(1);
    EXPECT_FALSE(body()->grounded);
    EXPECT_NEAR(vel().z - 25.0f, c.expectedDv, 1e-3f) << "input " << c.input;
  }
}

TEST_F(MovementTest, GroundedHardLimitKeepsVerticalSpeedAndCutsBelowTheCap) {
  BuildFloating();
  struct Case {
    bool grounded;
    float expectedHorizontal;
  };
  // n includes the vertical part: 30 / |(30, -10)| * 22 = 20.87.
  for (Case c : {Case{true, 30.0f / std::sqrt(1000.0f) * 22.0f}, Case{false, 30.0f}}) {
    // The grounded case comes first, and the lines at the end of the loop undo its preset for the
    // airborne one.
    if (c.grounded) PresetGrounded();
    rb()->SetVelocity({30, -10, 0});
    Frames(1);
    EXPECT_NEAR(Horizontal(vel()), c.expectedHorizontal, 0.02f) << "grounded " << c.grounded;
    // In the air the movement step adds a down force of 2, worth 2 / 3 * 0.02 = 0.013 m/s. On the
    // ground that force is absent.
    const float extraGravity = c.grounded ? 0.0f : Dv(2.0f);
    EXPECT_NEAR(vel().y, -10.0f - kG * kStep - extraGravity, 0.01f);
    // Reverses PresetGrounded. The count of 100 is far beyond the grace steps, so the second case
    // runs as airborne.
    body()->grounded = false;
    body()->cancellingGrounded = true;
    body()->groundCancel = 100;
  }
}

TEST_F(MovementTest, SidewaysCounterForceStartsOnTheThirdStepWithoutInput) {
  Build(nlohmann::json::array({Floor()}));
  Settle();
  Axis("Horizontal", 1.0f);
  Frames(25);
  Axis("Horizontal", 0.0f);  // the next step samples the release
  std::vector<float> vx{vel().x};
  for (int i = 0; i < 4; ++i) {
    Frames(1);
    vx.push_back(vel().x);
  }
  ASSERT_GT(vx[0], 5.0f);
  EXPECT_NEAR(vx[1], vx[0], 1e-3f) << "first step without input";
  EXPECT_NEAR(vx[2], vx[1], 1e-3f) << "second step without input";
  // Then every step: moveSpeed * 0.02 * counterMovement * speed.
  for (int i = 3; i <= 4; ++i) EXPECT_NEAR(vx[i], vx[i - 1] - Dv(6000 * 0.02f * 0.14f * vx[i - 1]), 2e-2f) << i;
}

// ---- idle on ramps ---------------------------------------------------------------------------

struct RampCase {
  float degrees;
  // Decides both expected results: a held body has onRamp set and gravity off, while on a nearly
  // flat floor gravity stays on.
  bool holds;  // the ramp handling switches gravity off and holds the body
};

class RampTest : public MovementTest, public ::testing::WithParamInterface<RampCase> {};

TEST_P(RampTest, IdleBodyOnATiltedFloor) {
  const RampCase c = GetParam();
  // A 10 x 1 x 60 slab tilted about X, its top surface through the origin.
  const float r = c.degrees * engine::kDeg2Rad;
  // The centre lies half the slab's thickness below the origin along the tilted normal. At 20
  // degrees that is (0, -0.47, -0.17), which puts the top surface through the origin, just under
  // the body's start.
  const Vector3 centre(0, -0.5f * std::cos(r), -0.5f * std::sin(r));
  Build(nlohmann::json::array({Box("Ramp", centre, {10, 1, 60}, {-c.degrees, 0, 0})}), {0, 1.7f, 0});
  Settle();
  ASSERT_TRUE(body()->grounded);
  EXPECT_EQ(body()->onRamp, c.holds);
  const Vector3 before = pos();
  // One hundred steps are 2 s, long enough for a slow slide to exceed the 5 cm allowed.
  Frames(100);
  EXPECT_EQ(rb()->useGravity, !c.holds);
  EXPECT_LT(glm::length(pos() - before), 0.05f) << "the body should not slide off";
}

INSTANTIATE_TEST_SUITE_P(Slopes, RampTest, ::testing::Values(RampCase{20.0f, true}, RampCase{0.5f, false}));

// ---- jumping ---------------------------------------------------------------------------------

// True when the step just run started a jump.
bool JumpedThisStep(const PlayerMovement* b) { return !b->readyToJump && b->resetJumpCounter == 1; }

TEST_F(MovementTest, HoldingJumpJumpsOncePerPressAndAgainOnlyAfterLanding) {
  Build(nlohmann::json::array({Floor()}));
  Settle();
  Press("Jump");
  // frame is declared outside the loop so that the last check can tell a break at the second jump
  // from running out of steps.
  int jumpsBeforeLanding = 0, frame = 0;
  bool leftGround = false;
  for (; frame < 300; ++frame) {
    Frames(1);
    // JumpedThisStep recognises a jump by a counter equal to 1, which describes the latest step
    // alone. It must therefore be asked after each single frame, or a jump would be missed.
    if (JumpedThisStep(body())) {
      if (leftGround) break;  // the jump after the landing
      ++jumpsBeforeLanding;
    }
    if (pos().y > kHalfHeight + 0.5f) leftGround = true;
    if (pos().y > kHalfHeight + 0.5f) {
      EXPECT_FALSE(body()->secondJump) << "held: no release, no landing yet";
    }
  }
  EXPECT_EQ(jumpsBeforeLanding, 1);
  EXPECT_TRUE(leftGround);
  EXPECT_LT(frame, 300) << "holding through the landing jumps again";
}

struct AirJumpCase {
  int maxJumps;
  bool airJump;
  // The jump from the floor also costs one. A budget of 1 is empty by the time of the second
  // press, and a budget of 2 has one left, which the air jump spends, so both cases end at 0.
  int jumpsLeftAfter;
};

class AirJumpTest : public MovementTest, public ::testing::WithParamInterface<AirJumpCase> {};

TEST_P(AirJumpTest, ReleaseAndPressInTheAirSpendsTheBudget) {
  const AirJumpCase c = GetParam();
  Build(nlohmann::json::array({Floor()}));
  Settle();
  // Both are set because the body has already landed: jumpsLeft is refilled from maxJumps on floor
  // contact, so a new maximum alone would not reach this jump.
  body()->maxJumps = body()->jumpsLeft = c.maxJumps;
  Press("Jump");
  Frames(3);
  Release("Jump");
  // Fifteen steps also exceed the ten that must pass between jumps, so a refused air jump can be
  // put down to the budget.
  Frames(15);  // well off the ground and past the grace steps
  ASSERT_FALSE(body()->grounded);
  EXPECT_TRUE(body()->secondJump) << "set on release";
  Press("Jump");
  bool jumped = false;
  // The press is sampled in the first of these frames and acts in the second, so the result is
  // gathered over all three.
  for (int i = 0; i < 3; ++i) {
    Frames(1);
    jumped = jumped || JumpedThisStep(body());
  }
  EXPECT_EQ(jumped, c.airJump);
  EXPECT_EQ(body()->jumpsLeft, c.jumpsLeftAfter);
}

INSTANTIATE_TEST_SUITE_P(Budgets, AirJumpTest,
                         ::testing::Values(AirJumpCase{1, false, 0}, AirJumpCase{2, true, 0}));

// The intent is sampled in the step: at 240 fps a tap that comes and goes between two steps still
// jumps (once), and at 30 fps a press in a frame of two steps jumps once.
TEST_F(MovementTest, ATapBetweenStepsJumpsOnceAndAPressInAFrameOfTwoStepsJumpsOnce) {
  Build(nlohmann::json::array({Floor()}));
  Settle();
  ASSERT_EQ(body()->jumpsLeft, 1);
  Press("Jump");
  Frames(1, 1.0f / 240.0f);  // no step in this frame or the next
  Release("Jump");
  for (int i = 0; i < 24; ++i) Frames(1, 1.0f / 240.0f);  // 0.1 s
  EXPECT_EQ(body()->jumpsLeft, 0) << "one jump";
  EXPECT_GT(vel().y, 3.0f) << "and it is on its way up";
  EXPECT_TRUE(body()->secondJump) << "the tap's release frees the next jump";

  Frames(100);  // landed again
  ASSERT_TRUE(body()->grounded);
  ASSERT_EQ(body()->jumpsLeft, 1);
  Press("Jump");
  Frames(1, 1.0f / 30.0f);  // two steps see the button: the first one jumps
  Release("Jump");
  Frames(2, 1.0f / 30.0f);
  EXPECT_EQ(body()->jumpsLeft, 0) << "one jump";
}

TEST_F(MovementTest, JumpsAreTenStepsApartWhateverTheButtons) {
  BuildFloating();
  Press("Jump");
  std::vector<int> jumpSteps;
  for (int step = 0; step < 35; ++step) {
    // Ground and release are renewed before each step, which leaves the spacing between jumps as
    // the one thing that can hold a jump back. The press is sampled in step 0, so jumps can come
    // at steps 1, 11, 21 and 31.
    PresetGrounded();
    body()->secondJump = true;  // as if released and landed every step
    Frames(1);
    if (JumpedThisStep(body())) jumpSteps.push_back(step);
  }
  // Three jumps give at least two gaps to compare; with fewer the loop below could pass without
  // checking anything.
  ASSERT_GE(jumpSteps.size(), 3u);
  for (size_t i = 1; i < jumpSteps.size(); ++i) EXPECT_EQ(jumpSteps[i] - jumpSteps[i - 1], 10);
}

TEST_F(MovementTest, GroundedJumpWithAnEmptyBudgetStillJumps) {
  Build(nlohmann::json::array({Floor()}));
  Settle();
  body()->jumpsLeft = 0;
  Press("Jump");
  Frames(1);  // the step after the press samples it and jumps
  EXPECT_EQ(body()->jumpsLeft, -1);
  // 1.5 * 13 up plus 0.5 * 13 along the floor normal, from zero vertical speed.
  EXPECT_NEAR(vel().y, (19.5f + 6.5f) / kMass - kG * kStep, 0.05f);
}

TEST_F(MovementTest, AJumpWhileFallingCancelsTheFall) {
  BuildFloating();
  body()->jumpsLeft = 1;
  Frames(1);
  rb()->SetVelocity({4, -12, 0});
  Press("Jump");
  Frames(1);  // the step after the press samples it and jumps
  ASSERT_EQ(body()->jumpsLeft, 0);
  EXPECT_NEAR(vel().y, (19.5f + 6.5f) / kMass - kG * kStep - Dv(2.0f), 0.01f);
  EXPECT_NEAR(vel().x, 4.0f, 0.05f);
  // The jump's smoke points up and drifts with twice the body's horizontal speed at the jump.
  engine::GameObject* smoke = engine::GameObject::Find("JumpSmoke");
  ASSERT_NE(smoke, nullptr);
  EXPECT_NEAR(smoke->transform()->forward().y, 1.0f, 1e-4f);
  auto* ps = smoke->GetComponent<engine::ParticleSystem>();
  ASSERT_NE(ps, nullptr);
  EXPECT_NEAR(ps->velocityOverLifetime.x, 8.0f, 1e-3f);
  EXPECT_NEAR(ps->velocityOverLifetime.z, 0.0f, 1e-3f);
}

// ---- crouch and slide ------------------------------------------------------------------------

struct CrouchCase {
  const char* name;
  bool onFloor;
  float speed;
  // True when the slide starts with a forward push; the start sound is expected in the same cases.
  bool push;
};

class CrouchTest : public MovementTest, public ::testing::WithParamInterface<CrouchCase> {};

TEST_P(CrouchTest, StartPushNeedsGroundAndSpeedAboveHalfAMetre) {
  const CrouchCase c = GetParam();
  if (c.onFloor) {
    Build(nlohmann::json::array({Floor()}));
    Settle();
  } else {
    BuildFloating();
  }
  auto* startSfx = body()->slideAudio->startSlideSfx.get();
  ASSERT_NE(startSfx, nullptr);
  const Vector3 scaleBefore = body()->transform()->localScale();
  rb()->SetVelocity({0, 0, c.speed});
  const float yBefore = pos().y;
  Press("Crouch");
  Frames(1);  // the step after the press samples it and crouches
  EXPECT_TRUE(body()->sliding);
  EXPECT_EQ(body()->transform()->localScale(), PlayerMovement::crouchScale);
  if (!c.onFloor) {
    EXPECT_NEAR(pos().y - yBefore, -0.65f + vel().y * kStep, 0.02f);
  }
  // 800 forward for one step, less slide friction 14.4 against the motion.
  const float pushed = c.speed + Dv(800.0f) - Dv(14.4f);
  EXPECT_NEAR(vel().z, c.push ? pushed : c.speed, c.push ? 0.05f : 0.02f) << c.name;
  EXPECT_EQ(startSfx->isPlaying(), c.push) << c.name;

  Release("Crouch");
  Frames(2);
  EXPECT_FALSE(body()->sliding);
  EXPECT_EQ(body()->transform()->localScale(), scaleBefore);
}

INSTANTIATE_TEST_SUITE_P(Cases, CrouchTest,
                         ::testing::Values(CrouchCase{"standing still", true, 0.0f, false},
                                           CrouchCase{"walking at 0.6", true, 0.6f, true},
                                           CrouchCase{"in the air at 0.6", false, 0.6f, false}));

TEST_F(MovementTest, LandingIntoASlidePlaysTheStartSound) {
  Build(nlohmann::json::array({Floor()}), {0, 6, 0});
  Press("Crouch");
  // One frame samples the crouch and the next starts it while the body is still falling, so the
  // slide posture exists before the landing.
  Frames(2);
  auto* startSfx = body()->slideAudio->startSlideSfx.get();
  ASSERT_FALSE(body()->grounded);
  EXPECT_FALSE(startSfx->isPlaying()) << "a crouch in the air changes the posture only";
  // The fall of roughly 4.5 m takes about 1 s, or some 50 steps. The limit keeps a body that never
  // lands from hanging the test.
  for (int i = 0; i < 100 && !body()->grounded; ++i) Frames(1);
  ASSERT_TRUE(body()->grounded);
  EXPECT_TRUE(startSfx->isPlaying());
}

TEST_F(MovementTest, GroundedSlideTakesOnlyTheDownForce) {
  BuildFloating();
  Press("Crouch");
  Axis("Vertical", 1.0f);
  Axis("Horizontal", -1.0f);
  PresetGrounded();
  Frames(1);  // sampled
  for (int i = 0; i < 3; ++i) {
    PresetGrounded();
    // Zeroed before each step, so there is no motion for slide friction to act on and the fall of
    // one step does not add to the next.
    rb()->SetVelocity({0, 0, 0});
    Frames(1);
    EXPECT_NEAR(vel().x, 0.0f, 1e-4f);
    EXPECT_NEAR(vel().z, 0.0f, 1e-4f);
    // The down force of 60 adds 20 m/s² to gravity: 29.81 * 0.02 = 0.596 m/s per step. The held
    // forward and left input must add nothing sideways.
    EXPECT_NEAR(vel().y, -(kG + 60.0f / kMass) * kStep, 1e-3f);
  }
}

// ---- contact grace steps ---------------------------------------------------------------------

TEST_F(MovementTest, GroundOutlivesTheLastFloorContactBySixSteps) {
  Build(nlohmann::json::array({Floor()}));
  Settle();
  ASSERT_TRUE(body()->grounded);
  // Moved by hand rather than by a jump, so the steps counted below start from the last floor
  // contact.
  body()->transform()->SetPosition(pos() + Vector3(0, 20, 0));  // off the floor before the next step
  for (int step = 1; step <= 6; ++step) {
    Frames(1);
    EXPECT_TRUE(body()->grounded) << "step " << step;
  }
  Frames(1);
  EXPECT_FALSE(body()->grounded);
}

TEST_F(MovementTest, SurfOutlivesTheLastSurfContactByFiveSteps) {
  BuildFloating();
  const float r = 50.0f * engine::kDeg2Rad;
  // The normal of a 50 degree slope, about (0.77, 0.64, 0), is passed straight to the handler. No
  // surface exists to renew the contact, so the grace steps run from this call.
  body()->ContactContinues(Layer("Ground"), {{pos(), Vector3(std::sin(r), std::cos(r), 0)}});
  EXPECT_TRUE(body()->surfing);
  EXPECT_FALSE(body()->grounded) << "a surf slope is not floor";
  for (int step = 1; step <= 5; ++step) {
    Frames(1);
    EXPECT_TRUE(body()->surfing) << "step " << step;
  }
  Frames(1);
  EXPECT_FALSE(body()->surfing);
}

TEST_F(MovementTest, ContactsOffTheGroundLayersAreIgnored) {
  BuildFloating();
  body()->ContactContinues(Layer("Enemy"), {{pos(), Vector3(0, 1, 0)}});
  // Both handlers are tried, because each could otherwise set the ground state or refill the jumps
  // by itself.
  body()->ContactBegan(Layer("Enemy"), {{pos(), Vector3(0, 1, 0)}});
  EXPECT_FALSE(body()->grounded);
  EXPECT_EQ(body()->jumpsLeft, 1);
}

TEST_F(MovementTest, WithSeveralFloorPointsTheLastOneSetsTheNormal) {
  BuildFloating();
  const float r = 20.0f * engine::kDeg2Rad;
  const Vector3 tilted(0, std::cos(r), std::sin(r));
  // The 20 degree point comes first. Alone it would count as a ramp, so onRamp staying false shows
  // that the flat point after it replaced the whole result and not just the normal.
  body()->ContactContinues(Layer("Ground"), {{pos(), tilted}, {pos(), Vector3(0, 1, 0)}});
  EXPECT_TRUE(body()->grounded);
  EXPECT_FALSE(body()->onRamp);
  EXPECT_EQ(body()->normalVector, Vector3(0, 1, 0));
}

// ---- landing ---------------------------------------------------------------------------------

struct LandingCase {
  float fallSpeed;
  // The dip is 0.15 times the fall speed and stops at -3: a fall at -15 gives -2.25, while -20 and
  // -40 both give -3.
  float dip;
  bool smoke;
};

class LandingTest : public MovementTest, public ::testing::WithParamInterface<LandingCase> {};

TEST_P(LandingTest, FloorContactDipsTheCameraAndHardLandingsSmoke) {
  const LandingCase c = GetParam();
  BuildFloating();
  // Spent values are set first, so that the checks after the contact show a real refill.
  body()->jumpsLeft = -1;
  body()->secondJump = false;
  // No real fall takes place here; the handler takes its landing speed from this field. No step
  // follows, so desiredBob still holds the full dip when it is read.
  body()->fallSpeed = c.fallSpeed;
  body()->ContactBegan(Layer("Ground"), {{pos() - Vector3(0, 1.5f, 0), Vector3(0, 1, 0)}});
  EXPECT_TRUE(body()->secondJump);
  EXPECT_EQ(body()->jumpsLeft, body()->maxJumps);
  EXPECT_FLOAT_EQ(cam()->desiredBob.y, c.dip);
  EXPECT_EQ(engine::GameObject::Find("LandingSmoke") != nullptr, c.smoke);
}

INSTANTIATE_TEST_SUITE_P(FallSpeeds, LandingTest,
                         ::testing::Values(LandingCase{-20.0f, -3.0f, true}, LandingCase{-40.0f, -3.0f, true},
                                           LandingCase{-10.0f, -1.5f, false}, LandingCase{-15.0f, -2.25f, false}));

TEST_F(MovementTest, DroppingOntoTheFloorLandsWithSmokeAndADip) {
  Build(nlohmann::json::array({Floor()}), {0, 25, 0});
  float lowestBob = 0.0f;
  // Falling 23.5 m takes about 2.2 s, or 110 steps, and ends above 21 m/s, fast enough for the
  // smoke. The loop allows 150 steps.
  for (int i = 0; i < 150 && !body()->grounded; ++i) Frames(1);
  ASSERT_TRUE(body()->grounded);
  for (int i = 0; i < 10; ++i) {
    Frames(1);
    // bobOffset eases after the wanted dip, so its lowest value over several frames is kept
    // instead of a single reading.
    lowestBob = std::min(lowestBob, cam()->bobOffset.y);
  }
  EXPECT_LT(lowestBob, -0.5f);
  EXPECT_NE(engine::GameObject::Find("LandingSmoke"), nullptr);
  EXPECT_NEAR(pos().y, kHalfHeight, 0.1f) << "resting on the floor, not through it";
}

// ---- vaulting --------------------------------------------------------------------------------

struct VaultCase {
  const char* name;
  float wallTop;     // above the floor; the body's centre is 1.5 m up
  float thickness;
  float stepBehind;  // height of a deck right behind the wall (0: none)
  bool vaults;
  // Height of the surface landed on plus the 1.5 m half height. Cases that do not vault leave it
  // at 0 and it is not read.
  float landingY;    // body centre after the vault
};

class VaultTest : public MovementTest, public ::testing::WithParamInterface<VaultCase> {};

TEST_P(VaultTest, RunningIntoAWall) {
  const VaultCase c = GetParam();
  const float nearFace = 4.0f, back = nearFace + c.thickness;
  nlohmann::json geometry = nlohmann::json::array(
      {Floor(), Box("Wall", {0, c.wallTop * 0.5f, nearFace + c.thickness * 0.5f}, {8, c.wallTop, c.thickness})});
  if (c.stepBehind > 0) geometry.push_back(Box("Deck", {0, c.stepBehind * 0.5f, back + 5}, {8, c.stepBehind, 10}));
  Build(geometry);
  Settle();
  Axis("Vertical", 1.0f);
  bool vaulted = false;
  Vector3 runVelocity(0.0f);
  for (int i = 0; i < 120 && !vaulted; ++i) {
    runVelocity = body()->lastMoveSpeed;
    Frames(1);
    vaulted = pos().y > kHalfHeight + 0.3f || pos().z > nearFace;
  }
  EXPECT_EQ(vaulted, c.vaults) << c.name;
  if (c.vaults) {
    EXPECT_NEAR(pos().y, c.landingY, 0.05f) << c.name;
    // Placed 1.3 m past where the body met the wall, on what the down ray met (the contact is
    // found within the last step's travel of the face, so where depends on the steps' phase).
    EXPECT_NEAR(pos().z, nearFace - 0.5f + 1.3f, 0.15f) << c.name;
    EXPECT_NEAR(vel().z, runVelocity.z * 0.4f, 0.5f) << c.name;
    EXPECT_EQ(body()->jumpsLeft, body()->maxJumps);
    // The view stays where it was, then eases over (one frame of easing has run).
    EXPECT_NEAR(cam()->vaultOffset.y, -(c.landingY - kHalfHeight) * (1.0f - 7.0f * kStep), 0.05f);
  } else {
    EXPECT_LT(pos().z, nearFace) << c.name;
    EXPECT_NEAR(pos().y, kHalfHeight, 0.1f);
  }
}

// The down ray starts 3.1 m above the floor and reaches 3 m: behind a thin wall it needs something to land on.
INSTANTIATE_TEST_SUITE_P(Walls, VaultTest,
                         ::testing::Values(VaultCase{"1 m over the centre", 2.5f, 2.0f, 0.0f, true, 2.5f + 1.5f},
                                           VaultCase{"2 m over the centre", 3.5f, 2.0f, 0.0f, false, 0.0f},
                                           VaultCase{"thin wall onto the deck behind", 2.5f, 0.2f, 0.5f, true, 2.0f},
                                           VaultCase{"thin wall, nothing in reach behind", 2.5f, 0.2f, 0.0f, false, 0.0f}));

// ---- speed lines -----------------------------------------------------------------------------

struct LinesCase {
  bool grounded;
  float degreesOffView;
  float rate;
};

class SpeedLinesTest : public MovementTest, public ::testing::WithParamInterface<LinesCase> {};

TEST_P(SpeedLinesTest, RateFollowsSpeedAndItsAngleToTheView) {
  const LinesCase c = GetParam();
  BuildFloating();
  // Keeps the frame input from running its own movement step, so the rate comes from the direct
  // call below.
  input()->active = false;
  body()->playerCam->SetRotation(engine::Euler(0, 0, 0));
  if (c.grounded) PresetGrounded();
  const float r = c.degreesOffView * engine::kDeg2Rad;
  // The speed is always 20 m/s; just its direction turns away from the view, which looks along +Z.
  rb()->SetVelocity(Vector3(std::sin(r), 0, std::cos(r)) * 20.0f);
  body()->Movement(0, 0);
  EXPECT_NEAR(body()->speedLinesRate, c.rate, 1e-2f);
}

// The speed is divided by 0.15 times the angle, but by no less than 1: 40 degrees gives 20 / 6 and
// 180 gives 20 / 27, while 0 degrees gives the full 20. On the ground the rate is 0.
INSTANTIATE_TEST_SUITE_P(Views, SpeedLinesTest,
                         ::testing::Values(LinesCase{false, 0, 20}, LinesCase{false, 40, 20.0f / 6.0f},
                                           LinesCase{false, 90, 20.0f / 13.5f}, LinesCase{false, 180, 20.0f / 27.0f},
                                           LinesCase{true, 0, 0}));

// ---- aim point -------------------------------------------------------------------------------

TEST_F(MovementTest, HitPointIsOneHundredMetresAlongAnEmptyView) {
  BuildFloating();
  engine::Transform* view = body()->playerCam.get();
  view->SetRotation(engine::Euler(10, 30, 0));
  const Vector3 p = body()->HitPoint();
  // With nothing to hit, the point must still be usable as a target, so both its distance and its
  // direction from the view are checked.
  EXPECT_NEAR(glm::length(p - view->position()), 100.0f, 1e-3f);
  EXPECT_NEAR(glm::dot(glm::normalize(p - view->position()), view->forward()), 1.0f, 1e-5f);
}

TEST_F(MovementTest, HitPointStopsAtGround) {
  Build(nlohmann::json::array({Floor(), Box("Target", {0, 2, 20}, {4, 4, 1})}));
  Frames(1);
  engine::Transform* view = body()->playerCam.get();
  view->SetPositionAndRotation({0, 2, 0}, engine::Euler(0, 0, 0));
  // The box is centred at 20 and is 1 m deep, so its near face is at 19.5.
  EXPECT_NEAR(body()->HitPoint().z, 19.5f, 1e-2f);
}

TEST_F(MovementTest, HitPointIsTheNearestHitWhateverOrderTheQueryGives) {
  // Far walls are made first, so the physics world holds them before the near one.
  Build(nlohmann::json::array({Floor(), Box("Far", {0, 2, 40}, {4, 4, 1}), Box("Middle", {0, 2, 30}, {4, 4, 1}),
                               Box("Near", {0, 2, 10}, {4, 4, 1})}));
  Frames(1);
  engine::Transform* view = body()->playerCam.get();
  view->SetPositionAndRotation({0, 2, 0}, engine::Euler(0, 0, 0));
  // The near face of the closest box, 10 - 0.5. Taking the first or last hit in query order could
  // give 39.5 or 29.5 instead.
  EXPECT_NEAR(body()->HitPoint().z, 9.5f, 1e-2f);
}

}  // namespace
}  // namespace game::testing
