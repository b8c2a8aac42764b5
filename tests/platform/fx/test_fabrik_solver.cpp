/*
 * Bends a leg of hip, knee and foot by moving a target and running a world frame, in which the
 * FabrikSolver on the foot turns the bones. The tests set the target, pole or solver fields first,
 * call Frame, and then read the joints' world positions. Nearly all of them also check that bones
 * keep their lengths and that children keep their local offsets. The pose carries over from one
 * frame to the next, so looped targets start from the previous solution.
 */
#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/fx/fabrik_solver.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// A leg: Body -> Hip (2 m up) -> Knee (1 m below) -> Foot (0.6 m below) carrying the solver.
class FabrikTest : public sbtest::EngineTest {
 protected:
  void SetUp() override {
    sbtest::EngineTest::SetUp();
    World::Get().ResetToEmptyScene();
    Time::Reset();
    body = GameObject::Create("Body")->transform();
    hip = Child(body, "Hip", Vector3(0.0f, 2.0f, 0.0f));
    knee = Child(hip, "Knee", Vector3(0.0f, -1.0f, 0.0f));
    foot = Child(knee, "Foot", Vector3(0.0f, -0.6f, 0.0f));
    target = GameObject::Create("Target")->transform();
    // Puts the target on the foot, so the chain begins with nothing to solve.
    target->SetPosition(foot->position());
    solver = foot->gameObject()->AddComponent<FabrikSolver>();
    // Counts bones, not joints, upward from the object that carries the solver: two bones span
    // Foot, Knee and Hip.
    solver->chainLength = 2;
    solver->target = Ref<Transform>(target);
  }
  void TearDown() override {
    World::Get().Shutdown();
    sbtest::EngineTest::TearDown();
  }

  static Transform* Child(Transform* parent, const char* name, Vector3 local) {
    Transform* t = GameObject::Create(name)->transform();
    t->SetParent(parent, false);
    t->SetLocalPosition(local);
    return t;
  }
  // The lengths alone would also hold if joints were moved without turning their parents. The
  // local offsets catch that, because a child slides in its parent's space when the parent has the
  // wrong rotation.
  void ExpectLengthsKept() const {
    EXPECT_NEAR(Magnitude(knee->position() - hip->position()), 1.0f, 1e-4f);
    EXPECT_NEAR(Magnitude(foot->position() - knee->position()), 0.6f, 1e-4f);
    // Each bone is turned onto its new direction, so the child keeps its local offset (meshes follow).
    EXPECT_LT(Magnitude(knee->localPosition() - Vector3(0.0f, -1.0f, 0.0f)), 1e-3f);
    EXPECT_LT(Magnitude(foot->localPosition() - Vector3(0.0f, -0.6f, 0.0f)), 1e-3f);
  }

  Transform* body = nullptr;
  Transform* hip = nullptr;
  Transform* knee = nullptr;
  Transform* foot = nullptr;
  Transform* target = nullptr;
  FabrikSolver* solver = nullptr;
};

TEST_F(FabrikTest, MeasuresTheChain) {
  EXPECT_NEAR(solver->TotalChainLength(), 1.6f, 1e-5f);
  ASSERT_EQ(solver->bones().size(), 3u);
  EXPECT_EQ(solver->bones().front(), hip);
  EXPECT_EQ(solver->bones().back(), foot);
}

TEST_F(FabrikTest, ReachesReachableTargetsWithinACentimetre) {
  // Each point lies between 0.4 m (1.0 - 0.6) and 1.6 m (1.0 + 0.6) from the hip, the range two
  // bones of these lengths can reach. The last one, for instance, is 1.5 m away.
  const Vector3 targets[] = {{0.5f, 0.8f, 0.3f}, {0.0f, 1.2f, 0.0f}, {-0.9f, 1.5f, -0.6f},
                             {0.2f, 2.9f, 0.1f}, {1.2f, 2.0f, 0.0f}, {0.0f, 0.5f, 0.0f}};
  for (const Vector3& p : targets) {
    target->SetPosition(p);
    World::Get().Frame(kDt);
    EXPECT_LT(Magnitude(foot->position() - p), 0.01f) << "target " << p.x << "," << p.y << "," << p.z;
    EXPECT_EQ(hip->position(), Vector3(0.0f, 2.0f, 0.0f)) << "the chain's top stays put";
    ExpectLengthsKept();
  }
}

TEST_F(FabrikTest, UnreachableTargetStretchesTheChainStraightAtIt) {
  const Vector3 targets[] = {{3.0f, 2.0f, 0.0f}, {0.0f, -5.0f, 0.0f}, {-2.0f, 0.0f, 2.0f}};
  for (const Vector3& p : targets) {
    target->SetPosition(p);
    World::Get().Frame(kDt);
    const Vector3 dir = Normalized(p - hip->position());
    // All three targets are 3 m or more from the hip. The best the leg can do is a straight line,
    // with the knee 1.0 m and the foot 1.6 m along it.
    EXPECT_LT(Magnitude(knee->position() - (hip->position() + dir * 1.0f)), 1e-4f);
    EXPECT_LT(Magnitude(foot->position() - (hip->position() + dir * 1.6f)), 1e-4f);
    ExpectLengthsKept();
  }
}

TEST_F(FabrikTest, PoleChoosesTheSideTheKneeBendsTo) {
  Transform* pole = GameObject::Create("Pole")->transform();
  solver->pole = Ref<Transform>(pole);
  for (float side : {1.0f, -1.0f}) {
    // The pole lies in front for one pass and behind for the other. Multiplying the knee's z by
    // side lets one check cover both.
    pole->SetPosition(Vector3(0.0f, 1.0f, 2.0f * side));
    target->SetPosition(Vector3(0.0f, 0.9f, 0.0f));  // straight below, closer than the leg is long
    World::Get().Frame(kDt);
    // With the target 1.1 m from the hip, bones of 1.0 and 0.6 m put the knee about 0.54 m off the
    // line, so 0.3 is a clear bend and not noise.
    EXPECT_GT(knee->position().z * side, 0.3f);
    EXPECT_NEAR(knee->position().x, 0.0f, 1e-3f);
    EXPECT_LT(Magnitude(foot->position() - target->position()), 0.01f);
    ExpectLengthsKept();
  }
}

TEST_F(FabrikTest, StraightChainFoldsForATargetOnItsOwnLine) {
  target->SetPosition(Vector3(0.0f, 1.0f, 0.0f));  // straight below the hip, 1 m away
  // All joints and the target share one line here, so plain FABRIK passes would slide the joints
  // along it and find no direction to fold in. The solver has to supply one. A full fold puts the
  // knee about 0.57 m off the line.
  World::Get().Frame(kDt);
  EXPECT_LT(Magnitude(foot->position() - target->position()), 0.01f);
  EXPECT_GT(knee->position().z, 0.3f) << "without a pole the knee folds toward the body's forward";
  ExpectLengthsKept();
}

TEST_F(FabrikTest, FollowsAMovingTargetOnATurnedBody) {
  body->SetRotation(Euler(0.0f, 90.0f, 0.0f));
  body->SetPosition(Vector3(5.0f, 0.0f, 1.0f));
  // Ninety steps of 0.1 rad go round the path more than once. The target stays between roughly 0.8
  // and 1.4 m from the hip, so each frame has a solution, and a miss stops the test before later
  // frames build on a bad pose.
  for (int i = 0; i < 90; ++i) {
    const float a = i * 0.1f;
    const Vector3 p = body->position() + Vector3(0.6f * std::sin(a), 0.9f + 0.3f * std::cos(a), 0.2f);
    target->SetPosition(p);
    World::Get().Frame(kDt);
    ASSERT_LT(Magnitude(foot->position() - p), 0.01f) << "frame " << i;
  }
  ExpectLengthsKept();
}

TEST_F(FabrikTest, BonesTurnInTheirBendPlaneWithoutSpinningAboutThemselves) {
  // A leg bent forward, then swung far out to the side and behind: a pure "shortest turn" per
  // bone would spin thigh and shin differently about their own axes (a foot turned sideways,
  // ragdoll joints built on a twisted pose). Both bones must keep sharing the knee's axis.
  target->SetPosition(Vector3(0.0f, 1.0f, 0.6f));
  // This first bend lies in the plane of up and forward, so the knee's axis starts out along the
  // bones' right vectors.
  World::Get().Frame(kDt);
  const Vector3 targets[] = {{1.1f, 1.8f, -0.4f}, {-0.8f, 2.6f, -0.9f}, {0.3f, 3.1f, 0.2f}, {0.9f, 0.7f, 0.1f}};
  for (const Vector3& p : targets) {
    target->SetPosition(p);
    World::Get().Frame(kDt);
    ASSERT_LT(Magnitude(foot->position() - p), 0.01f);
    const Vector3 thigh = Normalized(knee->position() - hip->position());
    const Vector3 shin = Normalized(foot->position() - knee->position());
    // The normal of the bend plane, which exists just while the leg is bent. The targets stay
    // closer than 1.6 m, so the cross product does not vanish.
    const Vector3 axis = Normalized(glm::cross(thigh, shin));
    // The absolute value accepts either sign of the normal, and 0.999 allows about 2.5 degrees of
    // twist.
    EXPECT_GT(std::abs(glm::dot(hip->right(), axis)), 0.999f) << "target " << p.x << "," << p.y << "," << p.z;
    EXPECT_GT(std::abs(glm::dot(knee->right(), axis)), 0.999f) << "target " << p.x << "," << p.y << "," << p.z;
    ExpectLengthsKept();
  }
}

TEST_F(FabrikTest, ATipAlreadyOnItsTargetIsLeftAsItIs) {
  target->SetPosition(Vector3(0.3f, 0.9f, 0.2f));
  World::Get().Frame(kDt);
  const Quaternion hipTurn = hip->rotation();
  // Nudged by less than `delta` (something else turned the hip a hair): nothing is re-solved.
  target->SetPosition(foot->position() + Vector3(0.0f, 0.0005f, 0.0f));
  World::Get().Frame(kDt);
  // Equal to the last bit, which shows that the bones were not written with a nearly identical
  // solution.
  EXPECT_EQ(hip->rotation(), hipTurn);
  // Past `delta` it reaches again.
  target->SetPosition(foot->position() + Vector3(0.0f, 0.05f, 0.0f));
  World::Get().Frame(kDt);
  EXPECT_LT(Magnitude(foot->position() - target->position()), 0.01f);
  EXPECT_NE(hip->rotation(), hipTurn);
}

TEST_F(FabrikTest, SwitchedOffOrWithoutTargetLeavesTheChainAlone) {
  target->SetPosition(Vector3(0.5f, 0.8f, 0.3f));
  // The target has already moved away from the foot, so an unchanged foot means that nothing was
  // solved.
  const Vector3 rest = foot->position();
  solver->solve = false;
  World::Get().Frame(kDt);
  EXPECT_EQ(foot->position(), rest);
  // Switched on again so that the missing target is the one thing holding the solver back.
  solver->solve = true;
  solver->target.reset();
  World::Get().Frame(kDt);
  EXPECT_EQ(foot->position(), rest);
}

TEST_F(FabrikTest, ShortHierarchyUsesTheParentsThereAre) {
  // Five bones would need six joints, but the chain ends at Body, which has no parent. The length
  // then gains the 2 m from Body to Hip: 2.0 + 1.0 + 0.6 = 3.6. No frame runs in between, so the
  // new chainLength has to show at once.
  solver->chainLength = 5;
  EXPECT_EQ(solver->bones().size(), 4u);  // Body, Hip, Knee, Foot
  EXPECT_NEAR(solver->TotalChainLength(), 3.6f, 1e-5f);
}

}  // namespace
