// The stationary gunman on real physics with the shipped template: it turns its hips to the
// player, fires only with a clear line to the player, holds still and silent while the level
// rewinds, and a rewind puts a fresh one at its starting place.
#include <gtest/gtest.h>

#include <string>

#include "combat_world.h"
#include "enemies/enemy.h"
#include "flow/game_manager.h"
#include "weapons/weapon.h"

namespace game::testing {
namespace {

using engine::GameObject;
using engine::Vector3;

class GunmanTest : public CombatWorld {
 protected:
  // The player at the origin looking down +Z, a gunman `ahead` metres away on +Z (its own forward
  // +Z too, unless `yaw` turns it), a game manager that rebuilds gunmen, and `extra` geometry.
  void Range(float ahead, float yaw = 0.0f, nlohmann::json extra = nlohmann::json::array()) {
    extra.push_back(Floor());
    extra.push_back(At("templates/gunman.json", "Gunman", {0, 0, ahead}, yaw));
    extra.push_back({{"name", "GameManager"}, {"components", {{{"type", "GameManager"}, {"enemy", "templates/gunman.json"}}}}});
    Build(extra);
    rb()->isKinematic = true;
    gunman = Find("Gunman")->GetComponent<Enemy>();
    ASSERT_NE(gunman, nullptr);
  }
  GameManager* gm() const { return GameManager::Instance.get(); }
  float HipsYaw() const { return gunman->hips->eulerAngles().y; }
  static int Bullets() {
    int n = 0;
    for (GameObject* go : engine::World::Get().activeScene()->rootObjects())
      if (go->name == "EnemyBullet" && !go->IsDestroyPending()) ++n;
    return n;
  }
  Enemy* gunman = nullptr;
};

TEST_F(GunmanTest, ItFiresOnlyWhenItSeesThePlayerButTurnsEitherWay) {
  struct Case {
    const char* what;
    bool wall;
  } cases[] = {{"a clear line", false}, {"a wall between", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::World::Get().ResetToEmptyScene();
    nlohmann::json extra = nlohmann::json::array();
    if (c.wall) extra.push_back(Box("Wall", {0, 2, 7}, {6, 4, 0.5f}));
    Range(15.0f, 0.0f, extra);
    Frames(1);
    ASSERT_EQ(gm()->enemies.size(), 1u) << "it registered in its first frame";
    int shots = 0;
    for (int i = 0; i < 50 * 3 && shots == 0; ++i) {
      Frames(1);
      shots = Bullets();
    }
    EXPECT_EQ(shots > 0, !c.wall);
    if (!c.wall) {
      EXPECT_GE(gunman->gun->cooldown, Enemy::kMinPause);
      EXPECT_LE(gunman->gun->cooldown, Enemy::kMaxPause);
    }
    Frames(50);
    EXPECT_NEAR(engine::Mathf::DeltaAngle(HipsYaw(), 180.0f), 0.0f, 12.0f) << "the hips turned to the player behind it";
  }
}

TEST_F(GunmanTest, WhileTheLevelRewindsItNeitherTurnsNorFires) {
  Range(15.0f);
  gm()->isRewinding = true;
  const float yaw = HipsYaw();
  Frames(50 * 3);
  EXPECT_EQ(Bullets(), 0);
  EXPECT_TRUE(gunman->gun->readyToShoot());
  EXPECT_FLOAT_EQ(HipsYaw(), yaw);
  gm()->isRewinding = false;
  for (int i = 0; i < 50 && Bullets() == 0; ++i) Frames(1);
  EXPECT_GT(Bullets(), 0) << "and fires once the rewind is over";
}

TEST_F(GunmanTest, APlayerWithinTenDegreesOfItsFacingLeavesTheHipsWhereTheyAre) {
  // Turned to face the player (yaw 180); the player stands 5 degrees off that line, behind a wall
  // so no shot ends the test.
  Range(15.0f, 180.0f, nlohmann::json::array({Box("Wall", {0, 2, 7}, {6, 4, 0.5f})}));
  body()->transform()->SetPosition({15.0f * std::tan(5.0f * engine::kDeg2Rad), kHalfHeight, 0});
  const float yaw = HipsYaw();
  Frames(100);
  EXPECT_FLOAT_EQ(HipsYaw(), yaw);
  // 20 degrees off, they turn after the player.
  body()->transform()->SetPosition({15.0f * std::tan(20.0f * engine::kDeg2Rad), kHalfHeight, 0});
  Frames(100);
  EXPECT_GT(std::abs(engine::Mathf::DeltaAngle(HipsYaw(), yaw)), 5.0f);
}

TEST_F(GunmanTest, ARewindPutsAFreshGunmanAtItsStartingPlaceEachTime) {
  Range(15.0f, 0.0f, nlohmann::json::array({Box("Wall", {0, 2, 7}, {6, 4, 0.5f})}));
  Frames(1);
  engine::Ref<GameObject> first(gunman->gameObject());
  for (int rewind = 0; rewind < 2; ++rewind) {
    SCOPED_TRACE(rewind);
    gm()->StartRewind();
    Frames(2);
    EXPECT_FALSE(first) << "the old one is gone";
    int copies = 0;
    for (Enemy* e : engine::FindObjectsOfType<Enemy>()) {
      ++copies;
      EXPECT_LT(engine::Magnitude(e->transform()->position() - Vector3(0, 0, 15)), 1e-4f);
      first = e->gameObject();
    }
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(gm()->positions.size(), 1u) << "each start place recorded once";
  }
}

}  // namespace
}  // namespace game::testing
