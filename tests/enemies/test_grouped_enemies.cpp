// Enemies that a level groups under a plain folder object, on real physics with the shipped grunt
// and gunman: a bullet removes only the enemy it touched and a sword swing kills only the grunt it
// crossed; the folder and the other enemies stay.
#include <gtest/gtest.h>

#include <string>

#include "../weapons/sword_world.h"
#include "enemies/player.h"
#include "enemies/rigid_enemy.h"
#include "platform/core/game_object.h"
#include "platform/data/assets.h"
#include "platform/physics/rigidbody.h"
#include "weapons/bullet.h"

namespace game::testing {
namespace {

using engine::GameObject;
using engine::Vector3;

// A grunt standing still (its brain off, as in Level7's showcase) with `hp` health.
nlohmann::json StillGrunt(const std::string& name, Vector3 pos, int hp) {
  return {{"template", "templates/enemy.json"},
          {"name", name},
          {"transform", {{"position", {pos.x, pos.y, pos.z}}, {"rotation", {0, 180, 0}}}},
          {"overrides", {{"", {{"PlayerController", {{"enabled", false}}}, {"Player", {{"hp", hp}}}}}}}};
}

class GroupedEnemiesTest : public SwordWorld {
 protected:
  // An "Enemies" folder: grunt "Near" just ahead of the player, grunt "Far" off to one side and a
  // gunman (holding its fire) off to the other.
  void BuildGroup(int hp) {
    nlohmann::json gunman = {{"template", "templates/gunman.json"},
                             {"name", "Gunman"},
                             {"transform", {{"position", {-4, 0, 6}}}},
                             {"overrides", {{"", {{"Enemy", {{"enabled", false}}}}}}}};
    nlohmann::json folder = {{"name", "Enemies"},
                             {"children", nlohmann::json::array({StillGrunt("Near", {0, 0, 1.2f}, hp),
                                                                 StillGrunt("Far", {4, 0, 6}, hp), gunman})}};
    BuildWithSword(nlohmann::json::array({folder}));
    ASSERT_NE(Grunt("Near"), nullptr);
    ASSERT_NE(Grunt("Far"), nullptr);
  }
  static Player* Grunt(const std::string& name) {
    GameObject* go = GameObject::Find("Enemies/" + name);
    return go ? go->GetComponent<Player>() : nullptr;
  }
};

TEST_F(GroupedEnemiesTest, ABulletRemovesOnlyTheEnemyItTouches) {
  std::string err;
  auto bullet = engine::Template::Load("templates/bullet.json", err);
  ASSERT_TRUE(bullet) << err;
  // A grunt's chest, and a gunman's torso (its parts hang below bones off the "Enemy" layer).
  struct Case {
    const char* enemy;
    const char* part;
  } cases[] = {{"Far", "Pelvis/Torso"}, {"Gunman", "Hips/Torso/Mesh"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.enemy);
    engine::World::Get().ResetToEmptyScene();
    BuildGroup(100);
    const std::string path = std::string("Enemies/") + c.enemy;
    const Vector3 at = GameObject::Find(path + "/" + c.part)->transform()->position();
    // Fired from 3 m off along +x.
    GameObject* shot = engine::Instantiate(bullet, at + Vector3(-3, 0, 0), engine::Quaternion(1, 0, 0, 0));
    shot->GetComponent<engine::Rigidbody>()->SetVelocity(Vector3(30, 0, 0));
    engine::Ref<GameObject> flying(shot);
    for (int i = 0; i < 25 && flying; ++i) Frames(1);
    ASSERT_FALSE(flying) << "the bullet struck something";
    EXPECT_EQ(GameObject::Find(path), nullptr) << "the enemy it touched is gone, whole";
    ASSERT_NE(GameObject::Find("Enemies"), nullptr) << "the folder stays";
    for (const char* other : {"Near", "Far", "Gunman"}) {
      if (std::string(other) != c.enemy) {
        EXPECT_NE(GameObject::Find(std::string("Enemies/") + other), nullptr) << other;
      }
    }
    ASSERT_NE(Grunt("Near"), nullptr);
    EXPECT_EQ(Grunt("Near")->hp, 100);
  }
}

TEST_F(GroupedEnemiesTest, ASwordSwingKillsOnlyTheGruntItCrosses) {
  BuildGroup(50);  // one standing swing (50) kills
  Frames(50);  // looking level, at the grunt settled on its feet
  HoldSword();
  Tap("Fire1");
  UntilIdle();
  Player* near = Grunt("Near");
  Player* far = Grunt("Far");
  ASSERT_NE(near, nullptr);
  ASSERT_NE(far, nullptr);
  EXPECT_EQ(near->hp, 0);
  EXPECT_TRUE(near->killed()) << "the blade found the grunt's actor through its parts";
  EXPECT_EQ(far->hp, 50);
  EXPECT_FALSE(far->killed());
  EXPECT_NE(GameObject::Find("Enemies"), nullptr);
  // The corpse goes 10 s later, alone.
  Frames(static_cast<int>(10.5f / kStep));
  EXPECT_EQ(GameObject::Find("Enemies/Near"), nullptr);
  EXPECT_NE(GameObject::Find("Enemies/Far"), nullptr);
  EXPECT_NE(GameObject::Find("Enemies"), nullptr);
}

}  // namespace
}  // namespace game::testing
