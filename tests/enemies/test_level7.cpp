// The shipped Level7 arena, loaded in-process: its layout, and a minute of play in which the
// enemies stand (and one is shoved into the pit), nothing tunnels, flies off or goes NaN.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "enemy_world.h"
#include "flow/finish_level.h"
#include "level/platform_mover.h"
#include "platform/core/scene.h"
#include "platform/physics/physics.h"

namespace game::testing {
namespace {

using engine::Vector3;

class Level7Test : public EnemyWorld {
 protected:
  void SetUp() override {
    EnemyWorld::SetUp();
    std::string error;
    ASSERT_TRUE(engine::World::Get().LoadSceneNow("Level7", engine::SceneManager::GetBuildIndexByName("Level7"), &error))
        << error;
    Frames(1);
    for (RigidEnemy* e : engine::FindObjectsOfType<RigidEnemy>()) enemies.emplace_back(e);
  }
  // Height of the ground surface straight below (x, z), or NaN.
  static float GroundAt(float x, float z) {
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast({x, 30, z}, {0, -1, 0}, hit, 60.0f, engine::LayerMask::GetMask({"Ground"}).value))
      return std::nanf("");
    return hit.point.y;
  }
  RigidEnemy* Named(const std::string& name) const {
    for (auto& e : enemies)
      if (e && e->gameObject()->name == name) return e.get();
    return nullptr;
  }

  std::vector<engine::Ref<RigidEnemy>> enemies;
};

TEST_F(Level7Test, EnemiesStandOnFlatGroundARampALedgeAndBesideAPit) {
  EXPECT_EQ(engine::SceneManager::GetBuildIndexByName("Level7"), engine::SceneManager::GetBuildIndexByName("Level6") + 1);
  ASSERT_GE(enemies.size(), 5u);
  // The ramp is 20 degrees steep under its enemy.
  RigidEnemy* ramp = Named("Grunt Ramp");
  ASSERT_NE(ramp, nullptr);
  engine::RaycastHit hit;
  const Vector3 rp = ramp->root->position();
  ASSERT_TRUE(engine::Physics::Raycast(rp, {0, -1, 0}, hit, 5.0f, engine::LayerMask::GetMask({"Ground"}).value));
  EXPECT_NEAR(engine::Angle(hit.normal, Vector3(0, 1, 0)), 20.0f, 0.5f);
  // The ledge enemy stands 2.5 m up, a step from its edge.
  RigidEnemy* ledge = Named("Grunt Ledge");
  ASSERT_NE(ledge, nullptr);
  const Vector3 lp = ledge->root->position();
  EXPECT_NEAR(GroundAt(lp.x, lp.z), 2.5f, 0.01f);
  EXPECT_NEAR(GroundAt(lp.x, lp.z - 4.0f), 0.0f, 0.01f) << "the floor lies 2.5 m below the ledge's front";
  // The pit beside its enemy is 4 m deep, and something moves toward it.
  RigidEnemy* pit = Named("Grunt Pit Edge");
  ASSERT_NE(pit, nullptr);
  EXPECT_NEAR(GroundAt(8.5f, 10.5f), -4.0f, 0.01f);
  EXPECT_NEAR(GroundAt(pit->root->position().x, pit->root->position().z), 0.0f, 0.01f);
  EXPECT_FALSE(engine::FindObjectsOfType<PlatformMover>().empty());
  engine::GameObject* finish = engine::World::Get().activeScene()->FindByPath("Finish");
  ASSERT_NE(finish, nullptr);
  EXPECT_NE(finish->GetComponent<FinishLevel>(), nullptr) << "the gold gate ends the level";
}

TEST_F(Level7Test, AMinuteLaterEveryEnemyStandsButThePitsAndNothingTunnelsOrFliesOff) {
  struct Watch {
    engine::Ref<RigidEnemy> enemy;
    engine::Transform* root;
    std::string name;
    bool inPit = false;
  };
  std::vector<Watch> watched;
  for (auto& e : enemies) {
    watched.push_back({e, e->root.get(), e->gameObject()->name});
  }
  float fastest = 0.0f;
  std::string fastestBody;
  for (int frame = 0; frame < 60 * 60; ++frame) {
    engine::World::Get().Frame(1.0f / 60.0f);
    for (engine::Rigidbody* rb : engine::FindObjectsOfType<engine::Rigidbody>()) {
      const Vector3 v = rb->velocity(), p = rb->position();
      ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << rb->gameObject()->name;
      if (engine::Magnitude(v) > fastest) {
        fastest = engine::Magnitude(v);
        fastestBody = rb->transform()->GetPath();
      }
    }
    for (Watch& w : watched) {
      const Vector3 p = w.root->position();
      if (p.x > 6 && p.x < 11 && p.z > 8 && p.z < 13 && p.y < -1) w.inPit = true;
      // The root never sinks below the ground surface under it (the pit's floor over the pit).
      ASSERT_GT(p.y, GroundAt(p.x, p.z) - 0.05f) << w.name << " sank through the ground at frame " << frame;
    }
  }
  EXPECT_LT(fastest, 50.0f) << fastestBody;
  int pitted = 0;
  for (Watch& w : watched) {
    ASSERT_TRUE(w.enemy) << w.name;
    pitted += w.inPit;
    if (w.inPit) continue;
    EXPECT_EQ(w.enemy->state, EnemyState::active) << w.name;
    EXPECT_LT(w.enemy->Lean(), 10.0f) << w.name;
  }
  EXPECT_EQ(pitted, 1) << "the pusher shoves one enemy into the pit";
}

}  // namespace
}  // namespace game::testing
