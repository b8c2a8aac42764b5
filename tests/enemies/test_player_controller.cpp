// The ragdoll enemies' brain on real physics and the shipped templates: the chase that keeps its
// distance, the pacing of the swings, the archer's ballistic shot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "combat_world.h"
#include "platform/core/random.h"
#include "flow/game_manager.h"
#include "player/player_status.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"

namespace game::testing {
namespace {

using engine::Vector3;

// The grunt's reach: the distance it keeps from the player's centre (its template's keepDistance).
constexpr float kGruntReach = 1.75f;

class PlayerControllerTest : public CombatWorld {
 protected:
  // The player's body held still at `at`, one enemy from `tmpl` at `enemyAt` facing it.
  void Arena(const std::string& tmpl, Vector3 enemyAt, Vector3 at = {0, kHalfHeight, 0}) {
    Build(nlohmann::json::array({Floor(), At(tmpl, "E", enemyAt, 180)}), at);
    rb()->isKinematic = true;
  }
};

TEST_F(PlayerControllerTest, TheChaseClosesInToItsKeepDistanceAndBacksOffInside) {
  // Pushed along the 3D line to the player: away just inside the distance it keeps, toward it just
  // outside. The reacher keeps the brain's own 4.3 m, the grunt its sword's reach.
  struct Case {
    const char* tmpl;
    float gap;
    float sign;
  } cases[] = {{"templates/enemy_reacher.json", 4.2f, -1.0f},
               {"templates/enemy_reacher.json", 4.4f, 1.0f},
               {"templates/enemy.json", kGruntReach - 0.1f, -1.0f},
               {"templates/enemy.json", kGruntReach + 0.1f, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.tmpl << " at " << c.gap);
    engine::World::Get().ResetToEmptyScene();
    Arena(c.tmpl, {0, 0, 10});
    Brain("E")->distance = 0.0f;  // no swings: only the chase
    EXPECT_EQ(Brain("E")->keepDistance, std::string(c.tmpl) == "templates/enemy.json" ? kGruntReach : 4.3f);
    Frames(1);
    // Put the player exactly `gap` from the pelvis, level with it, and watch one step's push.
    const Vector3 root = Body("E")->root->position();
    body()->transform()->SetPosition(root + Vector3(0, 0, -c.gap));
    const float before = Body("E")->rootBody()->velocity().z;
    Frames(1);
    const float after = Body("E")->rootBody()->velocity().z;
    EXPECT_GT((after - before) * -c.sign, 0.0f) << "toward the player is -z";
  }
  // From 12 m a grunt walks up, stays on its feet and keeps about its distance.
  engine::World::Get().ResetToEmptyScene();
  Arena("templates/enemy.json", {0, 0, 12});
  Brain("E")->distance = 0.0f;
  const auto reach = [&] { return engine::Magnitude(Body("E")->root->position() - pos()); };
  Frames(50 * 12);
  EXPECT_EQ(Body("E")->state, EnemyState::active);
  EXPECT_NEAR(reach(), kGruntReach, 0.3f);
  const float still = Gap("E");
  Frames(50 * 3);
  EXPECT_NEAR(Gap("E"), still, 0.3f) << "it holds there";
  EXPECT_EQ(Body("E")->state, EnemyState::active);
}

TEST_F(PlayerControllerTest, SwingsComeAtLeastASecondAfterTheStartThenEveryPointSevenToThreeSeconds) {
  Arena("templates/enemy.json", {0, 0, kGruntReach});
  PlayerController* brain = Brain("E");
  brain->weapon.reset();  // paced as usual, but no push: the body stays up and in range
  std::vector<float> swings;
  EXPECT_FALSE(brain->readyToAttack()) << "not ready when created";
  // The re-arm is a delayed call that runs before the step, whose swing then spends it: count the
  // swings themselves.
  int counted = brain->swingCount();
  for (int i = 1; i <= 50 * 30; ++i) {
    Frames(1);
    if (brain->swingCount() > counted) swings.push_back(i * kStep);
    counted = brain->swingCount();
  }
  ASSERT_GE(swings.size(), 8u);
  EXPECT_GE(swings[0], 1.0f);
  EXPECT_LE(swings[0], 2.0f + 2 * kStep);
  for (size_t i = 1; i < swings.size(); ++i) {
    EXPECT_GE(swings[i] - swings[i - 1], 0.7f - kStep) << i;
    EXPECT_LE(swings[i] - swings[i - 1], 3.0f + 2 * kStep) << i;
  }
}

TEST_F(PlayerControllerTest, AWindUpWarnsBeforeEachSwingAndLeavingItsReachCallsItOff) {
  Arena("templates/enemy.json", {0, 0, kGruntReach});
  PlayerController* brain = Brain("E");
  brain->weapon.reset();  // no push: the body stays up and in range
  brain->windUp = 0.5f;
  engine::GameObject* glow = engine::GameObject::Create("Glow");
  glow->SetActive(false);
  brain->windUpMark = glow;
  float warned = -1.0f, swung = -1.0f;
  for (int i = 1; i <= 50 * 4 && swung < 0.0f; ++i) {
    const bool wasReady = brain->readyToAttack();
    Frames(1);
    if (warned < 0.0f && brain->windingUp()) warned = i * kStep;
    if (wasReady && !brain->readyToAttack()) swung = i * kStep;
    EXPECT_EQ(glow->activeSelf(), brain->windingUp()) << "the mark shows exactly while winding up";
  }
  ASSERT_GT(warned, 0.0f) << "the wind-up began";
  ASSERT_GT(swung, 0.0f) << "and the swing came";
  EXPECT_NEAR(swung - warned, 0.5f, 2 * kStep);
  EXPECT_FALSE(brain->windingUp());

  // The next wind-up, then the player steps out of reach: no swing comes, and back in reach the
  // warning starts over.
  for (int i = 0; i < 50 * 4 && !brain->windingUp(); ++i) Frames(1);
  ASSERT_TRUE(brain->windingUp());
  const Vector3 near = pos();
  body()->transform()->SetPosition(near + Vector3(0, 0, -6));
  Frames(50);
  EXPECT_FALSE(brain->windingUp());
  EXPECT_FALSE(glow->activeSelf());
  EXPECT_TRUE(brain->readyToAttack()) << "the swing it wound up never came";
}

TEST_F(PlayerControllerTest, AGruntSwingingAtAStandingPlayerKeepsItsFeetAndItsBladeHurts) {
  // Ten seconds of swings at a player standing still, for a few draws of the pauses between them.
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    engine::World::Get().ResetToEmptyScene();
    engine::Random::InitState(seed);
    Build(nlohmann::json::array({Floor(), At("templates/enemy.json", "E", {0, 0, kGruntReach}, 180)}));
    engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
    auto* status = engine::GameObject::Create("Player Status")->AddComponent<PlayerStatus>();
    Frames(1);
    status->hp = 10000;  // the player outlasts every strike (and, above its maximum, never heals)
    RigidEnemy* e = Body("E");
    engine::Transform* torso = e->torso.get();
    ASSERT_NE(torso, nullptr);
    PlayerController* brain = Brain("E");
    const int before = brain->swingCount();
    float mostTilt = 0.0f;
    for (int i = 0; i < 50 * 10; ++i) {
      Frames(1);
      mostTilt = std::max(mostTilt, engine::Angle(torso->up(), Vector3(0, 1, 0)));
      ASSERT_EQ(e->state, EnemyState::active) << "at " << i * kStep << " s";
    }
    EXPECT_GE(brain->swingCount() - before, 3);
    EXPECT_LT(mostTilt, e->tumbleAngle) << "the swings never tip it into a tumble";
    EXPECT_GT(torso->position().y, 1.2f) << "it stands at its height, not lying on the player";
    EXPECT_GT(Gap("E"), 1.1f) << "and keeps its distance";
    EXPECT_LT(status->hp, 10000) << "its blade reached the player";
    EXPECT_EQ((10000 - status->hp) % 40, 0) << "in whole strikes";
  }
}

TEST_F(PlayerControllerTest, BallisticSpeedThrowsThroughTheTargetOrNotAtAll) {
  const float g = -9.81f;
  struct Case {
    float d, rise, angle;
  } reachable[] = {{30, 0, 20}, {30, -1.5f, 5}, {12, 2, 45}, {60, 3, 60}};
  for (const Case& c : reachable) {
    const float v = PlayerController::BallisticSpeed(c.d, c.rise, c.angle, g);
    ASSERT_GT(v, 0.0f);
    // Height of the arc when it has gone d horizontally.
    const float t = c.d / v, up = v * std::tan(c.angle * engine::kDeg2Rad);
    EXPECT_NEAR(up * t + 0.5f * g * t * t, c.rise, 1e-3f) << c.d << " " << c.angle;
  }
  // Above every arc of that angle, straight above the bow, or on the bow itself: no throw.
  EXPECT_EQ(PlayerController::BallisticSpeed(10, 10, 30, g), 0.0f);
  EXPECT_EQ(PlayerController::BallisticSpeed(0, 3, 5, g), 0.0f);
  EXPECT_EQ(PlayerController::BallisticSpeed(0, 0, 0, g), 0.0f);
}

TEST_F(PlayerControllerTest, AnArcherThirtyMetresOffDrawsItsAngleUpToThirtyAndItsArrowMeetsThePlayer) {
  Arena("templates/enemy_archer.json", {0, 0, 30});
  PlayerController* brain = Brain("E");
  ASSERT_TRUE(brain->archer);
  ASSERT_GE(brain->distance, 31.0f);
  engine::GameObject* arrow = nullptr;
  for (int i = 0; i < 50 * 3 && !arrow; ++i) {
    Frames(1);
    arrow = brain->lastArrow();
  }
  ASSERT_NE(arrow, nullptr) << "it shot within 3 s";
  EXPECT_GE(brain->LaunchAngle, 5.0f);
  EXPECT_LE(brain->LaunchAngle, 31.0f);  // the horizontal distance read as degrees
  // Follow the arrow until its contact with the player's body removes it.
  engine::Ref<engine::GameObject> flying(arrow);
  float closest = 1e9f;
  for (int i = 0; i < 50 * 6 && flying; ++i) {
    closest = std::min(closest, engine::Magnitude(flying->transform()->position() - pos()));
    Frames(1);
  }
  EXPECT_FALSE(flying) << "it struck something and went";
  EXPECT_LT(closest, 1.0f) << "it came down on the player";
}

TEST_F(PlayerControllerTest, OnlyAStandingLivingEnemyChasesAndTheWorldsFloorIsFatal) {
  Arena("templates/enemy.json", {0, 0, 12});
  Brain("E")->distance = 0.0f;
  Frames(25);
  RigidEnemy* e = Body("E");
  // Knocked down: no push toward the player while it is not active.
  e->UpdateState(EnemyState::falling);
  const Vector3 v0 = e->rootBody()->velocity();
  Frames(1);
  EXPECT_LT(engine::Magnitude(e->rootBody()->velocity() - v0), 0.2f + 9.81f * kStep);
  // Standing on ground far below the world (y < -50) costs it 2000 in that step.
  engine::World::Get().ResetToEmptyScene();
  Build(nlohmann::json::array({Box("Deep Floor", {0, -60.5f, 0}, {40, 1, 40}), At("templates/enemy.json", "E", {0, -60, 12}, 180)}),
        {0, kHalfHeight, 0});
  rb()->isKinematic = true;
  Actor("E")->hp = 2500;
  for (int i = 0; i < 5 && Actor("E")->hp == 2500; ++i) Frames(1);
  EXPECT_EQ(Actor("E")->hp, 500) << "2000 in its first standing step";
}

}  // namespace
}  // namespace game::testing
