// Rigid bodies: force modes, drag, gravity and kinematic switches, teleports, scale, CCD.
#include <cmath>

#include "physics_fixture.h"
#include "platform/core/log.h"
#include "platform/physics/physics_world.h"

namespace physics_test {

// One push on a weightless body and the vertical speed it must have after the next step.
struct ForceCase {
  const char* name;
  ForceMode mode;
  float mass;
  Vector3 push;
  bool zeroVelocityAfter;  // SetVelocity(0) after the push, in the same step
  bool insideFixedUpdate;
  float expectedVy;
};

class ForceModes : public PhysicsTest, public ::testing::WithParamInterface<ForceCase> {};

// A push is stored and takes effect when the next step begins, so neither reading nor setting the
// velocity in between sees or cancels it. With an impulse of 10 on mass 1, the velocity is set to
// zero and the step then adds 10.
TEST_P(ForceModes, ActWhenTheNextStepBegins) {
  const ForceCase& c = GetParam();
  Rigidbody* rb = BodyBox("Body", Vector3(0, 5, 0), Vector3(1.0f), c.mass);
  rb->useGravity = false;
  Step();  // the body exists and rests in the air
  ASSERT_NEAR(rb->velocity().y, 0.0f, 1e-6f);
  auto push = [&] {
    rb->AddForce(c.push, c.mode);
    // Reading in between returns the velocity before the push.
    EXPECT_NEAR(rb->velocity().y, 0.0f, 1e-6f);
    // Were the push applied at once, this would wipe it out and the expected speed would be zero.
    if (c.zeroVelocityAfter) rb->SetVelocity(Vector3(0.0f));
  };
  if (c.insideFixedUpdate) {
    auto* hook = rb->gameObject()->AddComponent<FixedHook>();
    hook->fn = [&] {
      push();
      // Makes the push happen once; a repeat in a later step would add to the speed being checked.
      hook->fn = nullptr;
    };
    Step();  // Start
    Step();
  } else {
    push();
    Step();
  }
  EXPECT_NEAR(rb->velocity().y, c.expectedVy, 1e-4f);
}

// A step lasts 0.02 s. Force gives 50 / 1 * 0.02 = 1 and Acceleration gives 50 * 0.02 = 1 whatever
// the mass; Impulse gives 10 / 2 = 5 and VelocityChange adds its 3 unchanged. The lambda uses the
// case name as the test name, so names must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Physics, ForceModes,
    ::testing::Values(ForceCase{"ImpulseThenVelocityZeroed", ForceMode::Impulse, 1, {0, 10, 0}, true, false, 10.0f},
                      ForceCase{"ImpulseInFixedUpdate", ForceMode::Impulse, 1, {0, 10, 0}, true, true, 10.0f},
                      ForceCase{"ImpulseDividedByMass", ForceMode::Impulse, 2, {0, 10, 0}, false, false, 5.0f},
                      ForceCase{"ForceOverOneStep", ForceMode::Force, 1, {0, 50, 0}, false, false, 1.0f},
                      ForceCase{"ForceInFixedUpdate", ForceMode::Force, 1, {0, 50, 0}, true, true, 1.0f},
                      ForceCase{"AccelerationIgnoresMass", ForceMode::Acceleration, 4, {0, 50, 0}, false, false, 1.0f},
                      ForceCase{"VelocityChangeIgnoresMass", ForceMode::VelocityChange, 5, {0, 3, 0}, true, false, 3.0f}),
    [](const auto& info) { return std::string(info.param.name); });

struct DragCase {
  const char* name;
  float drag;
  int steps;
  float expected;  // speed after the steps, from 10 m/s
};

class Drag : public PhysicsTest, public ::testing::WithParamInterface<DragCase> {};

// Each step multiplies the velocity by 1 - drag * 0.02, never going below zero. Drag 1 turns 10
// into 9.8 in one step, drag 2 gives a factor of 0.96 per step, and drag 100 would give -1, which
// is held at 0 so that the body stops and does not reverse.
TEST_P(Drag, ScalesVelocityEachStep) {
  const DragCase& c = GetParam();
  Rigidbody* rb = BodyBox("Body", Vector3(0, 50, 0));
  rb->useGravity = false;
  rb->drag = c.drag;
  rb->angularDrag = c.drag;
  Step();
  // Set after the first step, so that the drag acts for exactly the number of steps in the case.
  rb->SetVelocity(Vector3(10, 0, 0));
  rb->SetAngularVelocity(Vector3(0, 5, 0));
  Step(c.steps);
  EXPECT_NEAR(rb->velocity().x, c.expected, 1e-3f);
  // The spin starts at 5, half the linear speed, and shrinks by the same factor.
  EXPECT_NEAR(rb->angularVelocity().y, c.expected * 0.5f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Physics, Drag,
                         ::testing::Values(DragCase{"None", 0.0f, 10, 10.0f},
                                           DragCase{"OneStep", 1.0f, 1, 9.8f},
                                           DragCase{"TenSteps", 2.0f, 10, 10.0f * std::pow(0.96f, 10.0f)},
                                           DragCase{"HugeDragStops", 100.0f, 1, 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, GravitySwitchTakesEffectAtTheNextStep) {
  Rigidbody* rb = BodyBox("Body", Vector3(0, 50, 0));
  rb->angularDrag = 0.0f;
  Step(5);
  const float vy = rb->velocity().y;
  // Five steps of 0.02 s give -0.981 m/s.
  EXPECT_NEAR(vy, -9.81f * 0.02f * 5, 1e-3f);
  rb->useGravity = false;
  Step(5);
  // Switching gravity off stops the acceleration but keeps the speed already gained.
  EXPECT_NEAR(rb->velocity().y, vy, 1e-4f);
  rb->useGravity = true;
  Step(1);
  EXPECT_NEAR(rb->velocity().y, vy - 9.81f * 0.02f, 1e-3f);
}

TEST_F(PhysicsTest, KinematicSwitchKeepsThePose) {
  Rigidbody* rb = BodyBox("Body", Vector3(1, 20, 2));
  // Lets the body fall first, so that the held pose differs from the one it was created with.
  Step(10);
  const Vector3 held = rb->position();
  ASSERT_LT(held.y, 20.0f);
  rb->isKinematic = true;
  Step(10);
  EXPECT_NEAR(glm::length(rb->position() - held), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::length(rb->velocity()), 0.0f, 1e-5f);
  rb->AddForce(Vector3(0, 1000, 0), ForceMode::Impulse);  // ignored while kinematic
  rb->isKinematic = false;
  Step(5);
  // Had the upward impulse been kept until the switch back, the body would be rising here.
  EXPECT_LT(rb->position().y, held.y);
  EXPECT_LT(rb->velocity().y, 0.0f);
}

TEST_F(PhysicsTest, WritingTheTransformTeleportsAndKeepsVelocity) {
  Rigidbody* rb = BodyBox("Body", Vector3(0, 10, 0));
  rb->useGravity = false;
  Step();
  rb->SetVelocity(Vector3(2, 0, 0));
  Step(5);
  rb->transform()->SetPosition(Vector3(-30, 4, 7));
  Step();
  // The teleport is taken over before the step moves the body, so x is -30 + 2 * 0.02 = -29.96.
  EXPECT_NEAR(rb->position().x, -30.0f + 2.0f * 0.02f, 1e-4f);
  EXPECT_NEAR(rb->position().y, 4.0f, 1e-4f);
  EXPECT_NEAR(rb->position().z, 7.0f, 1e-4f);
  EXPECT_NEAR(rb->velocity().x, 2.0f, 1e-4f);
  // The body's own pose setter moves body and transform at once.
  rb->SetPosition(Vector3(5, 5, 5));
  // Compared exactly and without a step in between, since the setter must write the transform
  // itself.
  EXPECT_EQ(rb->transform()->position(), Vector3(5, 5, 5));
  EXPECT_EQ(World::bodyVelocity(rb->gameObject()), rb->velocity());
}

TEST_F(PhysicsTest, KinematicMovePositionGlidesAndCarriesWhatRestsOnIt) {
  Floor();
  GameObject* plat = StaticBox("Platform", Vector3(0, 0.25f, 0), Vector3(6, 0.5f, 6));
  Rigidbody* platform = plat->AddComponent<Rigidbody>();
  // Set before the first step, so the platform never falls as a dynamic body.
  platform->isKinematic = true;
  Rigidbody* crate = BodyBox("Crate", Vector3(0, 1.0f, 0));
  Step(30);  // settle
  for (int i = 0; i < 50; ++i) {
    platform->MovePosition(platform->position() + Vector3(0.02f, 0, 0));  // 1 m/s
    Step();
  }
  EXPECT_NEAR(platform->position().x, 1.0f, 1e-3f);
  // The velocity of a kinematic body comes from its motion: 0.02 m in a 0.02 s step.
  EXPECT_NEAR(platform->velocity().x, 1.0f, 1e-2f);
  // The bound is loose because the crate starts at rest and lags until friction has brought it up
  // to the platform's speed.
  EXPECT_GT(crate->position().x, 0.5f);  // carried by friction
}

// Unlike the kinematic platform above, this one has no Rigidbody and is moved through its
// transform, so the player follows as its child.
TEST_F(PhysicsTest, BodyParentedUnderAMovingObjectMovesWithIt) {
  Floor();
  GameObject* platform = StaticBox("Platform", Vector3(0, 0.25f, 0), Vector3(6, 0.5f, 6));
  Rigidbody* player = BodyBox("Player", Vector3(0, 1.0f, 0));
  player->freezeRotation = true;
  Step(30);
  player->transform()->SetParent(platform->transform());
  const float startY = player->position().y;
  for (int i = 0; i < 50; ++i) {
    platform->transform()->Translate(Vector3(0.02f, 0, 0), true);
    Step();
  }
  EXPECT_NEAR(player->position().x, 1.0f, 0.02f);
  // An unchanged height shows that the player is neither pressed into the platform nor lifted off
  // it.
  EXPECT_NEAR(player->position().y, startY, 0.02f);
  // The carried body still simulates: a kick moves it relative to the platform.
  player->AddForce(Vector3(0, 0, 5), ForceMode::VelocityChange);
  Step(5);
  // Without friction the kick would cover 5 * 0.02 * 5 = 0.5 m; contact with the platform slows
  // it, hence the lower bound.
  EXPECT_GT(player->transform()->localPosition().z, 0.2f);
}

TEST_F(PhysicsTest, ScaleChangeReshapesACapsule) {
  Floor();
  GameObject* go = Object("Player", Vector3(0, 1.0f, 0));
  auto* capsule = go->AddComponent<CapsuleCollider>();
  capsule->radius = 0.5f;
  capsule->height = 2.0f;
  Rigidbody* rb = go->AddComponent<Rigidbody>();
  rb->freezeRotation = true;
  Step(50);
  EXPECT_NEAR(rb->position().y, 1.0f, 0.05f);
  EXPECT_NEAR(capsule->bounds().size.y, 2.0f, 1e-4f);
  go->transform()->SetLocalScale(Vector3(1, 0.5f, 1));  // crouch
  // Read before any step, so the bounds have to follow the scale at once. Half of 2.0 is 1.0,
  // twice the radius, which leaves the capsule as a sphere.
  EXPECT_NEAR(capsule->bounds().size.y, 1.0f, 1e-4f);
  Step(50);
  EXPECT_NEAR(rb->position().y, 0.5f, 0.05f);  // rests on its shorter shape
  // Standing up where it rests puts the lower end about 0.5 m below the floor, and the following
  // steps must push the body back up to 1.0.
  go->transform()->SetLocalScale(Vector3(1, 1, 1));
  Step(50);
  EXPECT_NEAR(rb->position().y, 1.0f, 0.05f);
}

// At 60 m/s the sphere covers 1.2 m per step, so its centre would go from z = 4.8 to 6.0 while the
// wall spans only 4.9 to 5.1. Checking for overlap at the end of each step would miss the wall, so
// the motion in between has to be tested too.
TEST_F(PhysicsTest, FastSmallBodyDoesNotTunnelThroughAThinWall) {
  StaticBox("Wall", Vector3(0, 1, 5), Vector3(4, 4, 0.2f));
  Rigidbody* rb = BodySphere("Bullet", Vector3(0, 1, 0), 0.05f, 0.05f);
  rb->useGravity = false;
  Step();
  rb->SetVelocity(Vector3(0, 0, 60));
  Step(20);
  EXPECT_LT(rb->position().z, 5.0f);
}

TEST_F(PhysicsTest, AngularVelocityIsCappedAndRotationCanBeFrozen) {
  Rigidbody* spin = BodyBox("Spin", Vector3(0, 10, 0));
  spin->useGravity = false;
  spin->angularDrag = 0.0f;
  Step();
  spin->SetAngularVelocity(Vector3(0, 50, 0));
  Step();
  // 50 rad/s is cut to the default limit of 7.
  EXPECT_NEAR(glm::length(spin->angularVelocity()), 7.0f, 1e-3f);
  // The limit is raised before the torque, so the 1000 rad/s it adds is cut to 300 and not to 7.
  spin->maxAngularVelocity = 300.0f;
  spin->AddTorque(Vector3(0, 1000, 0), ForceMode::VelocityChange);
  Step();
  EXPECT_NEAR(glm::length(spin->angularVelocity()), 300.0f, 1e-2f);

  Rigidbody* frozen = BodyBox("Frozen", Vector3(5, 10, 0));
  frozen->useGravity = false;
  frozen->freezeRotation = true;
  Step();
  frozen->AddTorque(Vector3(10, 10, 10), ForceMode::Impulse);
  // The point lies 0.5 m off the centre, which would spin a free body. Here only the linear part
  // of the push may remain, and the velocity check below expects all of it.
  frozen->AddForceAtPosition(Vector3(0, 0, 10), Vector3(5.5f, 10, 0), ForceMode::Impulse);
  Step(10);
  EXPECT_NEAR(Angle(frozen->rotation(), Quaternion(1, 0, 0, 0)), 0.0f, 1e-3f);
  EXPECT_NEAR(frozen->velocity().z, 10.0f, 1e-3f);
}

TEST_F(PhysicsTest, CollidersOnChildObjectsBelongToTheBody) {
  GameObject* root = Object("Root", Vector3(0, 5, 0));
  Rigidbody* rb = root->AddComponent<Rigidbody>();
  root->AddComponent<BoxCollider>();
  GameObject* arm = Object("Arm", Vector3(2, 5, 0));
  // Parenting keeps the arm's world position. Were (2, 5, 0) taken as local, the two would be
  // about 5.4 m apart and the distance check at the end would fail.
  arm->transform()->SetParent(root->transform());
  auto* armBox = arm->AddComponent<SphereCollider>();
  Step();
  EXPECT_EQ(armBox->attachedRigidbody(), rb);
  const Bounds b = rb->worldBounds();
  // The box reaches from -0.5 to 0.5 and the sphere from 1.5 to 2.5, so the body's bounds cover
  // both shapes and the gap between them.
  EXPECT_NEAR(b.min().x, -0.5f, 1e-4f);
  EXPECT_NEAR(b.max().x, 2.5f, 1e-4f);
  // Centre of mass between the two shapes, weighted by volume (box 1, sphere 0.52).
  EXPECT_GT(rb->worldCenterOfMass().x, 0.3f);
  EXPECT_LT(rb->worldCenterOfMass().x, 1.0f);
  // Both fall together and keep their layout.
  Step(20);
  EXPECT_NEAR(glm::length(arm->transform()->position() - root->transform()->position()), 2.0f, 1e-3f);
  EXPECT_LT(root->transform()->position().y, 5.0f);
}

TEST_F(PhysicsTest, TimeScaleZeroRunsNoSteps) {
  Rigidbody* rb = BodyBox("Body", Vector3(0, 10, 0));
  Step();
  const Vector3 p = rb->position();
  Time::timeScale = 0.0f;
  Step(10);
  // Compared exactly, because with no step run nothing may write the pose.
  EXPECT_EQ(rb->position(), p);
  // The time scale is static, so it has to be put back for the body to move again.
  Time::timeScale = 1.0f;
  Step();
  EXPECT_LT(rb->position().y, p.y);
}

TEST_F(PhysicsTest, ShutdownLeavesTheBulletWorldEmpty) {
  Floor();
  Rigidbody* a = BodyBox("A", Vector3(0, 1, 0));
  Rigidbody* b = BodyBox("B", Vector3(0, 3, 0));
  b->gameObject()->AddComponent<HingeJoint>()->connectedBody = a;
  Step(5);
  auto& w = physics_detail::PhysicsWorld::Get();
  // The floor and the two boxes; the hinge is the single constraint.
  EXPECT_EQ(w.objectCount(), 3);
  EXPECT_EQ(w.constraintCount(), 1);
  // The reference to the physics world is still used afterwards, since only its contents are
  // expected to go.
  World::Get().Shutdown();
  EXPECT_EQ(w.objectCount(), 0);
  EXPECT_EQ(w.constraintCount(), 0);
  EXPECT_EQ(w.pairCount(), 0u);
}


// A force far beyond anything a level makes turns a body's state to infinity and then NaN; that
// body (and one it was touching within that step) goes back to its last finite pose at rest with
// one log line each, and NaN reaches no transform and no other body.
TEST_F(PhysicsTest, ABodyWhoseStateTurnsNonFiniteIsPutBackAndNothingElseIsTouched) {
  std::vector<std::string> warnings;
  const int token = Log::AddListener([&](Log::Level level, const std::string& line) {
    if (level != Log::Level::Info) warnings.push_back(line);
  });
  Floor();
  Rigidbody* wild = BodySphere("Wild", Vector3(0, 2, 0), 0.5f);
  // Its left face is at x = 0.4 and the sphere reaches 0.5, so the two overlap from the start.
  Rigidbody* touching = BodyBox("Touching", Vector3(0.9f, 2, 0));
  Rigidbody* apart = BodyBox("Apart", Vector3(10, 0.5f, 0));
  Step(3);
  const Vector3 before = wild->transform()->position();
  for (int i = 0; i < 20; ++i) {
    // Float ends at about 3.4e38, so adding two such values or squaring one overflows to infinity,
    // and infinity minus infinity gives NaN. Repeating the push for 20 steps also tests that the
    // message is not repeated.
    wild->AddForce(Vector3(3e38f, 3e38f, 0), ForceMode::Force);
    wild->AddTorque(Vector3(0, 3e38f, 3e38f), ForceMode::Force);
    Step();
  }
  Step(10);
  // The listener holds a reference to the local vector, so it must be removed before the test
  // returns.
  Log::RemoveListener(token);
  for (Rigidbody* rb : {wild, touching, apart}) {
    const Vector3 p = rb->transform()->position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << rb->gameObject()->name;
    const Vector3 v = rb->velocity();
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << rb->gameObject()->name;
  }
  // Only rules out that the body was flung away; after being put back it goes on falling and
  // colliding, so its exact place is not fixed.
  EXPECT_LT(glm::length(wild->transform()->position() - before), 1e6f);
  EXPECT_NEAR(apart->transform()->position().x, 10.0f, 1e-3f);
  int wildLines = 0;
  for (const std::string& w : warnings) {
    // The comparison adds 1 for each matching line and 0 otherwise.
    wildLines += w.find("\"Wild\" turned non-finite") != std::string::npos;
    EXPECT_EQ(w.find("\"Apart\""), std::string::npos) << w;
  }
  EXPECT_EQ(wildLines, 1) << "one line for the body, however many steps it keeps trying";
  // At most one line for the pushed body and one for the box it touches.
  EXPECT_LE(warnings.size(), 2u);
}

}  // namespace physics_test
