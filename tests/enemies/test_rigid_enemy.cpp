// The balance of the shipped enemy on real physics: standing, knocked down and getting up,
// falling off an edge, the lean classes, getting up only near ground, and the death of the body.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "enemy_world.h"
#include "flow/player_link.h"
#include "platform/fx/fabrik_solver.h"
#include "platform/physics/collider.h"
#include "platform/physics/joints.h"
#include "platform/physics/physics.h"

namespace game::testing {
namespace {

using engine::Vector3;

// Puts the shipped enemy on simple ground, disturbs it by a shove, a tilt, lost ground or damage,
// and follows its state step by step. The helpers read the body pointer, so Stand, or an
// assignment after Build, has to come first. Trace samples the state after each frame, so a state
// that lasts a single step is still seen. Death removes the balance component, so the tests that
// kill the enemy take the transforms and objects they still need beforehand.
class RigidEnemyTest : public EnemyWorld {
 protected:
  // The list is taken by value because the floor and the enemy are appended to it. The enemy is
  // named E, the name the helpers look up.
  RigidEnemy* Stand(Vector3 feet = Vector3(0.0f), std::vector<nlohmann::json> extra = {}) {
    extra.push_back(FlatFloor());
    extra.push_back(EnemyAt("E", feet));
    Build(extra);
    body = Body("E");
    EXPECT_NE(body, nullptr);
    return body;
  }
  float RootHeight() const { return body->root->position().y; }
  // Every body of the enemy, its held sword too.
  std::vector<engine::Rigidbody*> Bodies() const { return Find("E")->GetComponentsInChildren<engine::Rigidbody>(); }
  // The state after each of `frames` frames (one physics step each).
  std::vector<EnemyState> Trace(int frames) {
    std::vector<EnemyState> out;
    for (int i = 0; i < frames; ++i) {
      Frames(1);
      out.push_back(body->state);
    }
    return out;
  }
  static bool Has(const std::vector<EnemyState>& trace, EnemyState s) {
    for (EnemyState t : trace)
      if (t == s) return true;
    return false;
  }

  RigidEnemy* body = nullptr;
};

TEST_F(RigidEnemyTest, DroppedUprightItSettlesActiveWithinTwoSecondsAndStaysUp) {
  Stand(Vector3(0, 0.4f, 0));  // 40 cm above the floor
  // The weight is read after one step and kept, so that the last check can compare it 12 s later.
  Frames(1);
  const float W = body->weight();
  EXPECT_GT(W, 50.0f) << "the weight counts the simulated bodies only, the kinematic legs not";
  Seconds(2.0f);
  EXPECT_EQ(body->state, EnemyState::active);
  EXPECT_LT(body->Lean(), 3.0f);
  const float H = Legs("E")->heightAboveGround;
  // The leg spring and push hold the root where 2 x (1 - c/H) + 0.55 = 1: at 0.775 H.
  EXPECT_NEAR(RootHeight(), 0.775f * H, 0.03f);
  const Vector3 settled = body->root->position();
  for (int second = 0; second < 10; ++second) {
    // 50 steps of 0.02 s make one second, so a failure names the second in which the balance
    // broke.
    const auto trace = Trace(50);
    for (EnemyState s : trace) ASSERT_EQ(s, EnemyState::active) << "second " << second;
    ASSERT_LT(body->Lean(), 5.0f);
    ASSERT_TRUE(body->minOneGrounded) << "its feet stand on the floor";
  }
  EXPECT_LT(engine::Magnitude(engine::VectorExtensions::XZVector(body->root->position() - settled)), 0.1f) << "it stands still";
  EXPECT_NEAR(body->weight(), W, 1e-4f) << "the weight is measured once";
}

// The impulse is the horizontal strength; degrees is the heading about the vertical axis, with 0
// along +z and 90 along +x.
struct Shove {
  float impulse, degrees;
};

TEST_F(RigidEnemyTest, ShovedHardItGoesDownAndGetsBackUp) {
  for (const Shove& s : {Shove{60, 0}, Shove{60, 135}, Shove{100, 270}}) {
    // Each shove gets a fresh world. The test framework also calls SetUp before the loop and
    // TearDown after it, so both must bear being called twice in a row.
    SetUp();
    Stand();
    Seconds(1.0f);
    const float a = s.degrees * engine::kDeg2Rad;
    // The upward 0.3 comes on top of the horizontal push. At 60 and 135 degrees the impulse is
    // about (42.4, 18, -42.4).
    body->torsoBody()->AddForce(Vector3(std::sin(a), 0.3f, std::cos(a)) * s.impulse, engine::ForceMode::Impulse);
    const auto trace = Trace(600);  // 12 s
    EXPECT_TRUE(Has(trace, EnemyState::tumbling) || Has(trace, EnemyState::falling)) << s.degrees;
    EXPECT_TRUE(Has(trace, EnemyState::falling)) << "a hard shove knocks it down, " << s.degrees;
    EXPECT_EQ(trace.back(), EnemyState::active) << s.degrees;
    EXPECT_LT(body->Lean(), 5.0f) << s.degrees;
    EXPECT_NEAR(RootHeight(), 0.775f * Legs("E")->heightAboveGround, 0.05f) << "standing at full height again";
    EXPECT_FALSE(body->legsRagdoll());
    TearDown();
  }
}

TEST_F(RigidEnemyTest, OverADropItFallsInTheFirstStepWithoutGroundBelow) {
  // It stands on a trapdoor over a pit 6 m deep; the trapdoor goes in mid-step.
  Build({GroundBox("Trapdoor", {0, -0.5f, 0}, {4, 1, 4}), GroundBox("Pit", {0, -6.5f, 0}, {20, 1, 20}),
         EnemyAt("E", {0, 0, 0})});
  body = Body("E");
  Seconds(1.0f);
  ASSERT_EQ(body->state, EnemyState::active);
  // With the trapdoor gone the nearest ground is 6 m down, too far to count. The lean is still
  // small in the next step, so only the missing ground can cause the fall.
  Find("Trapdoor")->SetActive(false);
  Frames(1);
  EXPECT_EQ(body->state, EnemyState::falling) << "the very next step, while it is still upright";
  EXPECT_LT(body->Lean(), 5.0f);
  EXPECT_TRUE(body->legsRagdoll());
  EXPECT_TRUE(body->recovering);
  EXPECT_TRUE(body->IsInvoking("GetUp"));
}

TEST_F(RigidEnemyTest, LandingUprightItStandsAtOnceWithoutGettingUp) {
  Build({FlatFloor(), EnemyAt("E", {0, 4.0f, 0})});  // 4 m up: more than 3 H above the floor
  body = Body("E");
  const auto trace = Trace(300);
  ASSERT_TRUE(Has(trace, EnemyState::falling));
  EXPECT_FALSE(Has(trace, EnemyState::recovering)) << "upright and close to the ground it is active again at once";
  EXPECT_EQ(trace.back(), EnemyState::active);
  EXPECT_FALSE(body->legsRagdoll()) << "its legs are back on IK";
  EXPECT_FALSE(body->recovering);
  // The fall had scheduled a GetUp. It must be withdrawn on becoming active, or it would fire on
  // an enemy that already stands.
  EXPECT_FALSE(body->IsInvoking("GetUp"));
}

TEST_F(RigidEnemyTest, ALeanOfExactlyFallAngleChangesNothingJustAboveItFalls) {
  struct Case {
    float lean;
    float fallAngleOffset;  // fallAngle = measured lean + this
    // The state expected after a single step. With fallAngle near 70 in the last two cases, a lean
    // of 45 tumbles and a lean of 20 stays active, so the lower limit lies between them.
    EnemyState expected;
  };
  for (const Case& c : {Case{70, 0.0f, EnemyState::active}, Case{70, -0.01f, EnemyState::falling},
                        Case{45, 25.0f, EnemyState::tumbling}, Case{20, 50.0f, EnemyState::active}}) {
    SetUp();
    Stand();
    Seconds(1.0f);
    ASSERT_EQ(body->state, EnemyState::active);
    // Tip the whole figure about its pelvis just before the step reads the lean.
    engine::Transform* root = body->root.get();
    // Turning the root carries its child parts along, so the figure tips as one piece.
    root->SetRotation(engine::AngleAxis(c.lean, Vector3(1, 0, 0)));
    // The limit is set from the measured lean, not from c.lean, so the equal case is exact despite
    // rounding. Equality leaves the state alone; a limit 0.01 degrees lower makes it fall.
    body->fallAngle = body->Lean() + c.fallAngleOffset;
    Frames(1);
    EXPECT_EQ(body->state, c.expected) << "lean " << c.lean << ", fallAngle " << body->fallAngle;
    TearDown();
  }
}

TEST_F(RigidEnemyTest, GetUpWaitsForGroundNearTheRootAndRetriesEveryRecoverTime) {
  // Knocked down onto a crate that is not ground, 4 m above the floor.
  Build({FlatFloor(), GroundBox("Crate", {0, 3.5f, 0}, {3, 1, 3}, Vector3(0.0f), "Object"),
         EnemyAt("E", {0, 4.05f, 0})});
  body = Body("E");
  Frames(1);
  // The crate's top is at 4 m, right under the feet, but its layer is not ground, so each try to
  // get up has to fail.
  body->Concuss();
  const auto down = Trace(500);  // 10 s: a first try after 1.4 - 3 s, then one every 2 s
  for (EnemyState s : down) ASSERT_EQ(s, EnemyState::falling);
  EXPECT_TRUE(body->IsInvoking("GetUp")) << "it keeps trying";
  // Only the layer changes. The body has not moved, so getting up now proves that the ground test
  // was what held it back.
  Find("Crate")->SetLayer(engine::LayerMask::NameToLayer("Ground"));
  // One full retry interval plus 5 spare steps: with a recoverTime of 2 s that is 100 + 5.
  const auto up = Trace(static_cast<int>(body->recoverTime / kEnemyStep) + 5);
  EXPECT_TRUE(Has(up, EnemyState::recovering)) << "the next try, at most recoverTime later, finds the ground";
}

TEST_F(RigidEnemyTest, ItTurnsToFaceThePlayerWhileStanding) {
  engine::GameObject* player = engine::GameObject::Create("PlayerBody");
  // Behind-left (225 degrees), far enough that the chase leaves it out of swinging range.
  player->transform()->SetPosition(Vector3(-14, 1, -14));
  // The link is static and outlives this test's enemy, so it is cleared again at the end.
  PlayerLink::body = player->transform();
  Stand();
  Seconds(4.0f);
  // DeltaAngle compares round the circle, so a yaw of -135 would count as 225.
  EXPECT_NEAR(engine::Mathf::DeltaAngle(body->root->eulerAngles().y, 225.0f), 0.0f, 3.0f);
  EXPECT_EQ(body->state, EnemyState::active);
  PlayerLink::body.reset();
}

TEST_F(RigidEnemyTest, KilledWhileConcussedItNeverGetsUp) {
  Stand();
  Seconds(1.0f);
  body->Concuss();
  // Without a pending GetUp here, the later check that it is cancelled would prove nothing.
  ASSERT_TRUE(body->IsInvoking("GetUp"));
  Seconds(0.5f);
  Actor("E")->Damage(1000, body->torso->position());
  EXPECT_EQ(body->state, EnemyState::dead);
  EXPECT_FALSE(body->IsInvoking()) << "the pending GetUp is cancelled";
  // The root is fetched while the component still exists. The transform stays usable because the
  // corpse lies for 10 s and this test ends about 9 s after the death.
  engine::Transform* root = body->root.get();
  Frames(1);
  EXPECT_EQ(Find("E")->GetComponent<RigidEnemy>(), nullptr) << "the balance is gone";
  Seconds(1.0f);  // it finishes falling
  // Measuring starts only after the fall, so the standing height does not count. The 8 s that
  // follow outlast the longest first wait for a GetUp, 3 s.
  float highest = 0.0f;
  for (int i = 0; i < 400; ++i) {  // 8 s
    Frames(1);
    highest = std::max(highest, root->position().y);
  }
  EXPECT_LT(highest, 0.5f) << "the corpse stays down";
}

TEST_F(RigidEnemyTest, DeathTagsEveryPartAndRemovesTheEnemyTenSecondsLater) {
  Stand();
  Seconds(1.0f);
  engine::GameObject* enemy = Find("E");
  engine::Transform* grapple = enemy->transform()->Find("Pelvis/Torso/GrapplePoint");
  ASSERT_NE(grapple, nullptr);
  // A Ref turns false once its object is destroyed, where a plain pointer would dangle. The leg
  // targets are held the same way, and collected before the death removes the component that lists
  // them.
  engine::Ref<engine::GameObject> grappleRef(grapple->gameObject());
  std::vector<engine::Ref<engine::GameObject>> targets;
  for (auto& leg : Legs("E")->legs) targets.emplace_back(leg->target->gameObject());
  body->UpdateState(EnemyState::dead);
  Frames(1);
  EXPECT_FALSE(grappleRef) << "grapple points go in the frame of death";
  for (auto& t : targets) EXPECT_FALSE(t) << "the legs' IK targets are removed";
  std::vector<engine::Transform*> parts;
  enemy->transform()->Traverse(parts, false);
  for (engine::Transform* t : parts) EXPECT_EQ(t->gameObject()->tag, "Dead") << t->GetPath();
  EXPECT_EQ(enemy->GetComponent<RigidEnemy>(), nullptr);
  EXPECT_EQ(enemy->GetComponent<IkEnemy>(), nullptr);
  for (engine::FabrikSolver* leg : enemy->GetComponentsInChildren<engine::FabrikSolver>()) EXPECT_FALSE(leg->solve);
  // The legs are limp and jointed; the parts collide with each other again.
  engine::Transform* shin = enemy->transform()->Find("Pelvis/LeftThigh/LeftShin");
  EXPECT_FALSE(shin->GetComponent<engine::Rigidbody>()->isKinematic);
  EXPECT_NE(shin->GetComponent<engine::CharacterJoint>(), nullptr);
  auto* torsoBox = enemy->transform()->Find("Pelvis/Torso")->GetComponent<engine::Collider>();
  auto* headBall = enemy->transform()->Find("Pelvis/Torso/Head")->GetComponent<engine::Collider>();
  EXPECT_FALSE(engine::Physics::GetIgnoreCollision(torsoBox, headBall));

  engine::Ref<engine::GameObject> ref(enemy);
  // With the frame already run this is 9.92 s after the death; the next wait brings it to 10.12 s,
  // so the two checks enclose the 10 s limit.
  Seconds(9.9f);
  EXPECT_TRUE(ref) << "the corpse lies for 10 s";
  Seconds(0.2f);
  EXPECT_FALSE(ref) << "then it is removed";
}

TEST_F(RigidEnemyTest, ItsOwnPartsNeverTouchEachOtherWhileItLives) {
  Stand();
  Frames(1);
  const auto colliders = Find("E")->GetComponentsInChildren<engine::Collider>();
  // Guards against an empty or tiny list, for which the pair loop would pass without testing much.
  ASSERT_GT(colliders.size(), 10u);
  for (size_t i = 0; i < colliders.size(); ++i)
    for (size_t j = i + 1; j < colliders.size(); ++j)
      ASSERT_TRUE(engine::Physics::GetIgnoreCollision(colliders[i], colliders[j]))
          << colliders[i]->gameObject()->name << " / " << colliders[j]->gameObject()->name;
}

}  // namespace
}  // namespace game::testing
