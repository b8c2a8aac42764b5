// The legs' stepping rule on a small rig (no balance component: no lead), and the lead and the
// threshold taken from the chain on the shipped enemy.
#include <gtest/gtest.h>

#include <vector>

#include "enemies/ik_enemy.h"
#include "enemy_world.h"
#include "platform/fx/fabrik_solver.h"
#include "platform/physics/collider.h"

namespace game::testing {
namespace {

using engine::Vector3;

// A root 1 m above a floor with `n` legs of two 0.5 m bones, hips 0.3 m apart along x.
class LegRig : public EnemyWorld {
 protected:
  IkEnemy* Make(int n, float heightAboveGround = 0.0f) {
    Build({FlatFloor()});
    engine::GameObject* top = engine::GameObject::Create("Rig");
    top->SetActive(false);
    engine::Transform* root = Bone("Root", top->transform(), {0, 1.0f, 0});
    ik = top->AddComponent<IkEnemy>();
    ik->whatIsGround = engine::LayerMask::GetMask({"Ground"});
    ik->heightAboveGround = heightAboveGround;
    ik->root = root;
    for (int i = 0; i < n; ++i) {
      engine::Transform* hip = Bone("Hip", root, {0.3f * i, 0, 0});
      engine::Transform* knee = Bone("Knee", hip, {0, -0.5f, 0.05f});
      engine::Transform* foot = Bone("Foot", knee, {0, -0.45f, -0.05f});
      auto* solver = foot->gameObject()->AddComponent<engine::FabrikSolver>();
      solver->chainLength = 2;
      solver->target = Bone("Target", top->transform(), foot->position());
      ik->legs.emplace_back(solver);
    }
    top->SetActive(true);
    Frames(1);  // Start
    return ik;
  }
  static engine::Transform* Bone(const char* name, engine::Transform* parent, Vector3 local) {
    engine::Transform* t = engine::GameObject::Create(name)->transform();
    t->SetParent(parent, false);
    t->SetLocalPosition(local);
    return t;
  }
  // Leg i committed to the origin, its ideal footfall `drift` metres away along z.
  void Leg(int i, float drift, float progress) {
    ik->SetLegState(i, Vector3(0, 0, drift), Vector3(0.0f), progress);
  }
  std::vector<bool> Stepped(float threshold) {
    const std::vector<Vector3> before = ik->currentPositions();
    ik->UpdateCurrentLegPositions(threshold);
    std::vector<bool> out;
    for (size_t i = 0; i < before.size(); ++i) out.push_back(ik->currentPositions()[i] != before[i]);
    return out;
  }

  IkEnemy* ik = nullptr;
};

struct StepCase {
  const char* what;
  std::vector<float> drift, progress;
  std::vector<bool> steps;
};

TEST_F(LegRig, SteppingRuleAlternatesFeetUnlessOneDriftedFourMetres) {
  const StepCase cases[] = {
      {"both planted and far: the first steps, the second then waits for it", {0.5f, 0.5f}, {0, 0}, {true, false}},
      {"a planted foot waits while its neighbour is in the air", {0.1f, 0.5f}, {0, 0.5f}, {false, false}},
      {"a foot still in the air is re-aimed at any time", {0.5f, 0.5f}, {0.5f, 0}, {true, false}},
      {"4 m of drift steps even while the neighbour is up", {0.1f, 4.0f}, {0, 0.5f}, {false, false}},
      {"past 4 m a planted foot steps at once; its neighbour, in the air, is re-aimed", {4.5f, 0.5f}, {0, 0.5f},
       {true, true}},
      {"under the threshold nobody steps", {0.2f, 0.2f}, {0, 0}, {false, false}},
  };
  Make(2);
  for (const StepCase& c : cases) {
    for (int i = 0; i < 2; ++i) Leg(i, c.drift[i], c.progress[i]);
    EXPECT_EQ(Stepped(0.3f), c.steps) << c.what;
  }
  // The 4 m override: leg 1 has drifted 4.1 m while leg 0 is in the air.
  Leg(0, 0.1f, 0.5f);
  Leg(1, 4.1f, 0.0f);
  EXPECT_EQ(Stepped(0.3f), (std::vector<bool>{false, true}));
  EXPECT_EQ(ik->legProgress()[1], 1.0f) << "a new step starts at full lift";
}

TEST_F(LegRig, ABlockedFootEndsThePassForTheLegsAfterIt) {
  Make(3);
  Leg(0, 0.1f, 0.0f);  // planted, near
  Leg(1, 0.2f, 0.0f);  // planted, its neighbour (leg 2) in the air: the pass ends here
  Leg(2, 3.0f, 0.5f);  // far and in the air: would be re-aimed, but is never examined
  EXPECT_EQ(Stepped(0.15f), (std::vector<bool>{false, false, false}));
  Leg(1, 0.2f, 0.5f);  // leg 1 in the air now: leg 0 waits, the pass ends at once
  EXPECT_EQ(Stepped(0.15f), (std::vector<bool>{false, false, false}));
  Leg(0, 0.3f, 0.0f);
  Leg(1, 0.1f, 0.0f);
  Leg(2, 3.0f, 0.5f);  // leg 0 steps; leg 1 (neighbour of 2, in the air) waits and ends the pass
  EXPECT_EQ(Stepped(0.15f), (std::vector<bool>{true, false, false}));
}

TEST_F(LegRig, StartTakesHeightAndThresholdFromTheFirstChainUnlessAHeightIsGiven) {
  Make(2);
  EXPECT_FLOAT_EQ(ik->thresholdDistance(), ik->heightAboveGround);
  EXPECT_NEAR(ik->heightAboveGround, engine::Magnitude(Vector3(0, -0.5f, 0.05f)) + engine::Magnitude(Vector3(0, -0.45f, -0.05f)),
              1e-4f);
  // Start aims the first two feet at the floor below their hips, at full lift.
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(ik->currentPositions()[i].y, 0.0f, 1e-4f);
    EXPECT_NEAR(ik->currentPositions()[i].x, 0.3f * i, 1e-4f);
  }
  TearDown();
  SetUp();
  Make(2, 1.5f);
  EXPECT_FLOAT_EQ(ik->heightAboveGround, 1.5f);
  EXPECT_EQ(ik->thresholdDistance(), 0.0f) << "a preset height leaves the threshold at 0";
  // With threshold 0 any drift at all steps a planted foot whose neighbour stands.
  Leg(0, 0.001f, 0.0f);
  Leg(1, 0.0f, 0.0f);
  EXPECT_EQ(Stepped(ik->thresholdDistance()), (std::vector<bool>{true, false}));
}

TEST_F(LegRig, AStepGlidesTheTargetInAnArcOntoTheFootfall) {
  Make(2);
  engine::Transform* target = ik->legs[0]->target.get();
  target->SetPosition(Vector3(0, 0, 0));
  ik->SetLegState(0, Vector3(0, 0, 1), Vector3(0, 0, 1), 1.0f);
  const float dt = 1.0f / 60.0f, k = dt * ik->legSpeed;
  float progress = 1.0f, peak = 0.0f;
  Vector3 expected(0.0f);
  for (int frame = 0; frame < 60; ++frame) {
    engine::Time::deltaTime = dt;
    ik->LerpLegs();
    progress += (0.0f - progress) * k;
    expected += (Vector3(0, 0, 1) + Vector3(0, ik->upAmount * progress, 0) - expected) * k;
    ASSERT_NEAR(ik->legProgress()[0], progress, 1e-5f);
    ASSERT_LT(engine::Magnitude(target->position() - expected), 1e-4f) << "frame " << frame;
    peak = std::max(peak, target->position().y);
  }
  EXPECT_GT(peak, 0.2f) << "the foot lifts on its way";
  EXPECT_LT(engine::Magnitude(target->position() - Vector3(0, 0, 1)), 0.01f) << "and lands on the footfall";
}

// The shipped enemy: its feet lead the body by the threshold at most, in the direction it moves.
class EnemyLegs : public EnemyWorld {};

TEST_F(EnemyLegs, FootfallsLeadTheBodyByAtMostTheThreshold) {
  Build({FlatFloor(), EnemyAt("E", {0, 0, 0})});
  Frames(50);
  IkEnemy* legs = Legs("E");
  RigidEnemy* body = Body("E");
  ASSERT_NE(legs, nullptr);
  EXPECT_FLOAT_EQ(legs->thresholdDistance(), legs->heightAboveGround);
  EXPECT_NEAR(legs->heightAboveGround, legs->legs[0]->TotalChainLength(), 1e-5f);
  body->rootBody()->SetVelocity(Vector3(12, 0, 0));  // 12 x 0.25 = 3, limited to 1
  engine::World::Get().Frame(0.02f);  // the legs step with the fixed step, from its velocity
  EXPECT_NEAR(legs->currentVelocity().x, legs->thresholdDistance(), 1e-4f);
  EXPECT_NEAR(legs->currentVelocity().z, 0.0f, 1e-4f);
  body->rootBody()->SetVelocity(Vector3(0, 0, -2));   // 2 x 0.25 = 0.5 of the threshold
  engine::World::Get().Frame(0.02f);
  EXPECT_NEAR(legs->currentVelocity().z, -0.5f * legs->thresholdDistance(), 1e-4f);
}

}  // namespace
}  // namespace game::testing
