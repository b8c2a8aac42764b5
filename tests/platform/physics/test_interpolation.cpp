// Interpolated bodies: between steps the transform shows the blend of the last two steps' poses,
// while the simulation, queries, teleports and carrying behave as without interpolation.
#include <cmath>
#include <vector>

#include "physics_fixture.h"

namespace physics_test {

namespace {

constexpr float kFrame144 = 1.0f / 144.0f;

// Transform x of each body after each of `frames` frames of `dt`.
std::vector<std::vector<float>> TrackX(const std::vector<Rigidbody*>& bodies, int frames, float dt) {
  std::vector<std::vector<float>> xs(bodies.size());
  for (int f = 0; f < frames; ++f) {
    World::Get().Frame(dt);
    for (size_t i = 0; i < bodies.size(); ++i) xs[i].push_back(bodies[i]->transform()->position().x);
  }
  return xs;
}

}  // namespace

TEST_F(PhysicsTest, InterpolatedBodyMovesEveryFrameWhileAPlainOneMovesOnlyOnSteps) {
  Rigidbody* smooth = BodyBox("Smooth", Vector3(0, 10, 0));
  Rigidbody* plain = BodyBox("Plain", Vector3(0, 10, 5));
  smooth->interpolation = RigidbodyInterpolation::Interpolate;
  for (Rigidbody* rb : {smooth, plain}) rb->useGravity = false;
  Step();
  for (Rigidbody* rb : {smooth, plain}) rb->SetVelocity(Vector3(20, 0, 0));
  Step(2);
  const auto xs = TrackX({smooth, plain}, 72, kFrame144);  // half a second

  // Interpolated: every frame moves by 20 m/s x 1/144 s (it shows the pose one step back).
  int plainStill = 0;
  for (size_t f = 1; f < xs[0].size(); ++f) {
    EXPECT_NEAR(xs[0][f] - xs[0][f - 1], 20.0f * kFrame144, 2e-3f) << "frame " << f;
    const float plainDelta = xs[1][f] - xs[1][f - 1];
    if (plainDelta == 0.0f) ++plainStill;
    else EXPECT_NEAR(plainDelta, 20.0f * 0.02f, 1e-3f) << "frame " << f;
  }
  EXPECT_GT(plainStill, 30);  // 144 frames a second over 50 steps: nearly two of three stand still
  // The simulation itself is the same for both, and ahead of the interpolated transform.
  EXPECT_NEAR(smooth->position().x, plain->position().x, 1e-4f);
  EXPECT_EQ(plain->position().x, plain->transform()->position().x);
  const float lag = smooth->position().x - smooth->transform()->position().x;
  EXPECT_GT(lag, 0.0f);
  EXPECT_LE(lag, 20.0f * 0.02f + 1e-3f);
}

// A kill's slow motion runs the steps from a slowed clock: at a time scale of 0.3 and 60 frames a
// second a step comes only every three or four frames, and an interpolated body still moves every
// frame, by its speed times the slowed frame time, while a plain one stands still in between.
TEST_F(PhysicsTest, SlowedTimeStillMovesAnInterpolatedBodyEveryFrameBySlowedSteps) {
  Rigidbody* smooth = BodyBox("Smooth", Vector3(0, 10, 0));
  Rigidbody* plain = BodyBox("Plain", Vector3(0, 10, 5));
  smooth->interpolation = RigidbodyInterpolation::Interpolate;
  for (Rigidbody* rb : {smooth, plain}) rb->useGravity = false;
  Step();
  for (Rigidbody* rb : {smooth, plain}) rb->SetVelocity(Vector3(20, 0, 0));
  Step(2);
  const float plainBefore = plain->position().x;
  Time::timeScale = 0.3f;
  const float frame = 1.0f / 60.0f;
  const auto xs = TrackX({smooth, plain}, 60, frame);  // a real second: 0.3 s of game time
  int plainStill = 0;
  for (size_t f = 2; f < xs[0].size(); ++f) {
    EXPECT_NEAR(xs[0][f] - xs[0][f - 1], 20.0f * 0.3f * frame, 2e-3f) << "frame " << f;
    if (xs[1][f] == xs[1][f - 1]) ++plainStill;
  }
  EXPECT_GT(plainStill, 35) << "15 steps in 60 frames";
  // The simulation covers the slowed time exactly: 15 steps of 0.02 s.
  EXPECT_NEAR(plain->position().x - plainBefore, 20.0f * 0.3f, 0.02f * 20.0f + 1e-3f);
  EXPECT_NEAR(smooth->position().x, plain->position().x, 1e-4f);
}

// Interpolation switched on while a body moves (a corpse going limp) blends from the first step
// after the switch: no stretch of frames standing still while the history fills.
TEST_F(PhysicsTest, InterpolationSwitchedOnBlendsFromTheFirstStepAfter) {
  Rigidbody* rb = BodyBox("Body", Vector3(0, 10, 0));
  rb->useGravity = false;
  Step();
  rb->SetVelocity(Vector3(20, 0, 0));
  Step(2);
  rb->interpolation = RigidbodyInterpolation::Interpolate;
  Step();  // the first step after the switch
  const auto xs = TrackX({rb}, 12, kFrame144);
  for (size_t f = 1; f < xs[0].size(); ++f)
    EXPECT_NEAR(xs[0][f] - xs[0][f - 1], 20.0f * kFrame144, 2e-3f) << "frame " << f;
}

TEST_F(PhysicsTest, InterpolatedFallingBodyDescendsEveryFrame) {
  Floor();
  Rigidbody* rb = BodySphere("Ball", Vector3(0, 8, 0), 0.5f);
  rb->interpolation = RigidbodyInterpolation::Interpolate;
  Step();
  std::vector<float> ys;
  for (int f = 0; f < 100; ++f) {
    World::Get().Frame(kFrame144);
    ys.push_back(rb->transform()->position().y);
  }
  // Free fall for the whole run (about 0.7 s from 8 m): every frame lower, and the steps between
  // frames grow smoothly with the speed instead of jumping between none and a whole step.
  ASSERT_GT(ys.back(), 0.6f);
  for (size_t f = 2; f < ys.size(); ++f) {
    const float d1 = ys[f - 2] - ys[f - 1];
    const float d2 = ys[f - 1] - ys[f];
    EXPECT_GT(d2, 0.0f) << "frame " << f;
    EXPECT_NEAR(d2, d1, 9.81f * 0.02f * kFrame144 + 1e-4f) << "frame " << f;
  }
}

// The same scene with and without the flag, in frames that do not match the step, ends the
// same: blending the shown pose never feeds back into the simulation.
TEST_F(PhysicsTest, InterpolationLeavesTheSimulationUnchanged) {
  struct End {
    Vector3 boxPos, boxVel, ballPos, childPos;
    Quaternion boxRot;
    std::vector<Vector3> seen;  // the child's transform in every FixedUpdate
  };
  auto run = [&](bool interpolate) {
    World::Get().ResetToEmptyScene();
    Time::Reset();
    Floor();
    Rigidbody* box = BodyBox("Box", Vector3(0, 3, 0), Vector3(1, 0.5f, 2));
    box->transform()->SetRotation(Euler(30, 20, 10));
    box->SetAngularVelocity(Vector3(2, 1, 0));
    Rigidbody* ball = BodySphere("Ball", Vector3(4, 1, 0), 0.5f);
    ball->SetVelocity(Vector3(-6, 3, 0));
    // A body under another body's object: its history is kept in its parent's space.
    Rigidbody* child = BodySphere("Child", Vector3(-3, 6, 0), 0.3f);
    child->transform()->SetParent(ball->transform());
    for (Rigidbody* rb : {box, ball, child})
      rb->interpolation = interpolate ? RigidbodyInterpolation::Interpolate : RigidbodyInterpolation::None;
    End end;
    child->gameObject()->AddComponent<FixedHook>()->fn = [&] { end.seen.push_back(child->transform()->position()); };
    for (int f = 0; f < 210; ++f) World::Get().Frame(0.02f * 3.0f / 7.0f);  // 90 steps
    end.boxPos = box->position();
    end.boxVel = box->velocity();
    end.boxRot = box->rotation();
    end.ballPos = ball->position();
    end.childPos = child->position();
    return end;
  };
  const End plain = run(false);
  const End smooth = run(true);
  EXPECT_LT(glm::length(plain.boxPos - smooth.boxPos), 1e-5f);
  EXPECT_LT(glm::length(plain.boxVel - smooth.boxVel), 1e-5f);
  EXPECT_GT(std::fabs(glm::dot(plain.boxRot, smooth.boxRot)), 1.0f - 1e-6f);
  EXPECT_LT(glm::length(plain.ballPos - smooth.ballPos), 1e-5f);
  EXPECT_LT(glm::length(plain.childPos - smooth.childPos), 1e-5f);
  // FixedUpdate reads the simulated pose, never a blend.
  ASSERT_EQ(plain.seen.size(), smooth.seen.size());
  ASSERT_GE(plain.seen.size(), 89u);
  for (size_t i = 0; i < plain.seen.size(); ++i)
    EXPECT_LT(glm::length(plain.seen[i] - smooth.seen[i]), 1e-5f) << "step " << i;
}

// Writing the transform of an interpolated body between frames teleports it there, whether a
// step follows in the next frame or not, and the blend starts over from the new place.
TEST_F(PhysicsTest, WritingAnInterpolatedBodysTransformStillTeleportsIt) {
  for (bool viaBody : {false, true}) {
    SCOPED_TRACE(viaBody ? "Rigidbody::SetPosition" : "Transform::SetPosition");
    World::Get().ResetToEmptyScene();
    Time::Reset();
    Rigidbody* rb = BodyBox("Body", Vector3(0, 10, 0));
    rb->useGravity = false;
    rb->interpolation = RigidbodyInterpolation::Interpolate;
    Step();
    rb->SetVelocity(Vector3(2, 0, 0));
    Step(5);
    World::Get().Frame(0.01f);  // half a step: the transform shows a blend
    ASSERT_LT(rb->transform()->position().x, rb->position().x);
    const Vector3 target(-30, 4, 7);
    if (viaBody) rb->SetPosition(target);
    else rb->transform()->SetPosition(target);
    EXPECT_EQ(rb->position(), target);
    World::Get().Frame(0.005f);  // no step: the written pose stays on show
    EXPECT_EQ(rb->transform()->position(), target);
    EXPECT_EQ(rb->position(), target);
    // The step that follows starts from the written pose and keeps the velocity; shown poses
    // stay between the written place and the simulated one (no smear back toward the old place).
    float lastX = target.x;
    for (int f = 0; f < 8; ++f) {
      World::Get().Frame(kFrame144);
      const float x = rb->transform()->position().x;
      EXPECT_GE(x, lastX - 1e-5f);
      EXPECT_LE(x, rb->position().x + 1e-5f);
      EXPECT_NEAR(rb->transform()->position().y, 4.0f, 1e-4f);
      lastX = x;
    }
    EXPECT_NEAR(rb->velocity().x, 2.0f, 1e-4f);
    EXPECT_GT(rb->position().x, target.x);
    EXPECT_LT(rb->position().x, target.x + 2.0f * 0.1f);
  }
}

TEST_F(PhysicsTest, InterpolatedBodyOnAMovingPlatformIsCarriedSmoothly) {
  Floor();
  GameObject* platform = StaticBox("Platform", Vector3(0, 0.25f, 0), Vector3(6, 0.5f, 6));
  Rigidbody* player = BodyBox("Player", Vector3(0, 1.0f, 0));
  player->freezeRotation = true;
  player->interpolation = RigidbodyInterpolation::Interpolate;
  Step(30);
  player->transform()->SetParent(platform->transform());
  const float startY = player->position().y;
  // The platform moves in every frame at 1 m/s; frames of 1/144 s.
  float lastX = player->transform()->position().x;
  for (int f = 0; f < 144; ++f) {
    platform->transform()->Translate(Vector3(kFrame144, 0, 0), true);
    World::Get().Frame(kFrame144);
    const float x = player->transform()->position().x;
    EXPECT_NEAR(x - lastX, kFrame144, 2e-4f) << "frame " << f;
    lastX = x;
  }
  EXPECT_NEAR(player->position().x, 1.0f, 0.02f);
  EXPECT_NEAR(player->position().y, startY, 0.02f);
  EXPECT_NEAR(player->transform()->position().y, startY, 0.02f);
  // The carried body still simulates: a kick moves it relative to the platform.
  player->AddForce(Vector3(0, 0, 5), ForceMode::VelocityChange);
  Step(5);
  EXPECT_GT(player->transform()->localPosition().z, 0.2f);
}

TEST_F(PhysicsTest, QueriesSeeTheSimulatedPoseOfAnInterpolatedBody) {
  Rigidbody* rb = BodyBox("Body", Vector3(0, 10, 0));
  rb->useGravity = false;
  rb->interpolation = RigidbodyInterpolation::Interpolate;
  Step();
  rb->SetVelocity(Vector3(20, 0, 0));
  Step(3);
  World::Get().Frame(0.01f);
  const Vector3 shown = rb->transform()->position();
  const Vector3 simulated = rb->position();
  ASSERT_GT(simulated.x - shown.x, 0.1f);
  // A ray down through the body's simulated front edge hits it; one through the shown back
  // edge (outside the simulated box) misses.
  RaycastHit hit;
  EXPECT_TRUE(Physics::Raycast(Vector3(simulated.x + 0.45f, 20, 0), Vector3(0, -1, 0), hit));
  EXPECT_FALSE(Physics::Raycast(Vector3(shown.x - 0.45f, 20, 0), Vector3(0, -1, 0), hit));
  // The query neither moved the body nor changed what is shown.
  EXPECT_EQ(rb->position(), simulated);
  EXPECT_EQ(rb->transform()->position(), shown);
}

TEST_F(PhysicsTest, InterpolatedBodyAtRestKeepsItsTransformVersion) {
  Floor();
  Rigidbody* rb = BodyBox("Crate", Vector3(0, 0.5f, 0));
  rb->interpolation = RigidbodyInterpolation::Interpolate;
  Step(200);  // settled and asleep
  ASSERT_TRUE(rb->IsSleeping());
  const uint64_t v = rb->transform()->version();
  for (int f = 0; f < 20; ++f) World::Get().Frame(kFrame144);
  EXPECT_EQ(rb->transform()->version(), v);
}

}  // namespace physics_test
