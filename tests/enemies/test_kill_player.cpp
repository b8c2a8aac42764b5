// Kill volumes with real physics: the player falling into one ends the run through the one death
// path; during a rewind, or for anything that is not the player, nothing happens.
#include <gtest/gtest.h>

#include "../player/player_fixture.h"
#include "enemies/kill_player.h"
#include "enemies/player.h"
#include "platform/data/scene_loader.h"
#include "flow/game_manager.h"
#include "platform/core/game_object.h"
#include "platform/data/assets.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace game::testing {
namespace {

using engine::GameObject;
using engine::Vector3;

// Each test calls BuildPit itself, because the tests differ in what falls into the volume and in
// whether a rewind is running.
class KillPlayerTest : public PlayerWorld {
 protected:
  // The player over open space with a kill volume 10 m below, a game manager and its death screen.
  void BuildPit() {
    // A box 4 m tall centred at y = -10 spans y = -12 to -8, and its 40 m sides reach 20 m from
    // the centre. The tests rely on both: -8 is the surface a falling body meets, and something at
    // x = 30 is clear of the volume.
    nlohmann::json volume = {
        {"name", "Kill Volume"},
        {"transform", {{"position", {0, -10, 0}}}},
        {"components", {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {40, 4, 40}}}, {{"type", "KillPlayer"}}}}};
    // The death screen starts inactive, so finding it active later shows that the run was ended.
    Build(nlohmann::json::array({volume,
                                 {{"name", "GameManager"}, {"components", {{{"type", "GameManager"}, {"deathScreen", "DeathScreen"}}}}},
                                 {{"name", "DeathScreen"}, {"active", false}}}),
          {0, 5, 0});
    gm = GameManager::Instance.get();
    ASSERT_NE(gm, nullptr);
    auto* kill = GameObject::Find("Kill Volume")->GetComponent<KillPlayer>();
    std::string err;
    // A bare named object stands in for the blood effect, so a test can find it by name and read
    // where it was spawned.
    kill->blood = engine::Template::FromText(R"({"name": "Blood"})", "blood", err);
    ASSERT_TRUE(kill->blood) << err;
  }
  GameManager* gm = nullptr;
};

TEST_F(KillPlayerTest, ThePlayerFallingInEndsTheRunUnlessARewindRuns) {
  struct Case {
    const char* what;
    bool rewinding, dies;
  } cases[] = {{"a plain fall", false, true}, {"a fall during a rewind", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both cases share one fixture, so the scene is emptied first; otherwise the first case's
    // blood and ended run would carry over into the second.
    engine::World::Get().ResetToEmptyScene();
    BuildPit();
    // This has to follow BuildPit, which creates a new manager and points gm at it.
    gm->isRewinding = c.rewinding;
    // A fatal fall leaves the loop on the frame the run ends, while the body is still near the
    // point of contact that the blood check below measures from. During a rewind playing stays
    // true, so all 150 frames pass.
    for (int i = 0; i < 150 && gm->playing; ++i) Frames(1);
    EXPECT_LT(pos().y, -6.0f) << "the body reached the volume (its top is at -8)";
    EXPECT_EQ(gm->playerDead, c.dies);
    EXPECT_EQ(gm->playing, !c.dies);
    GameObject* screen = engine::World::Get().activeScene()->FindByPath("DeathScreen");
    EXPECT_EQ(screen->activeSelf(), c.dies) << "the level's death screen shows";
    GameObject* blood = GameObject::Find("Blood");
    EXPECT_EQ(blood != nullptr, c.dies);
    if (blood) {
      EXPECT_LT(glm::length(blood->transform()->position() - pos()), 1.5f) << "where the player touched";
    }
  }
}

TEST_F(KillPlayerTest, OtherThingsFallingInChangeNothing) {
  BuildPit();
  body()->transform()->SetPosition({30, 5, 30});  // the player stands aside, on nothing the volume covers
  // Without gravity the player does not drop while the crate falls, so only the crate can set off
  // the volume.
  rb()->useGravity = false;
  GameObject* crate = GameObject::Create("Crate");
  crate->SetLayer(Layer("Object"));
  crate->transform()->SetPosition({0, 0, 0});
  // The crate is kept inactive until its layer, position, collider and body are all in place, then
  // enters the simulation complete.
  crate->SetActive(false);
  crate->AddComponent<engine::BoxCollider>();
  crate->AddComponent<engine::Rigidbody>();
  crate->SetActive(true);
  Frames(100);
  // Getting below -10, the middle of the volume, shows that the crate really crossed the trigger,
  // so the unchanged state below is not just a miss.
  EXPECT_LT(crate->transform()->position().y, -10.0f) << "the crate fell through the volume";
  EXPECT_FALSE(gm->playerDead);
  EXPECT_TRUE(gm->playing);
  EXPECT_EQ(GameObject::Find("Blood"), nullptr);
}

TEST_F(KillPlayerTest, AFallingEnemyTakesFiveThousandOnceUnlessARewindRuns) {
  struct Case {
    const char* what;
    bool rewinding;
  } cases[] = {{"a plain fall", false}, {"a fall during a rewind", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::World::Get().ResetToEmptyScene();
    BuildPit();
    body()->transform()->SetPosition({30, 5, 30});  // the player stands aside
    rb()->useGravity = false;
    gm->isRewinding = c.rewinding;
    // The grunt starts at y = -3 over the middle of the volume, 5 m above its top.
    nlohmann::json grunt = {{"template", "templates/enemy.json"}, {"name", "E"}, {"transform", {{"position", {0, -3, 0}}}}};
    std::string error;
    ASSERT_TRUE(engine::SceneLoader::LoadSceneText(nlohmann::json({{"objects", {grunt}}}).dump(), "grunt",
                                                   *engine::World::Get().activeScene(), error))
        << error;
    Player* enemy = GameObject::Find("E")->GetComponent<Player>();
    // Blood effects are counted as they appear, one frame at a time. Each counted one is destroyed
    // at once, and those already pending destruction are skipped, so none is counted twice.
    int bursts = 0;
    for (int i = 0; i < 100; ++i) {
      Frames(1);
      for (GameObject* go : engine::World::Get().activeScene()->rootObjects())
        if (go->name == "BloodFx" && !go->IsDestroyPending()) {
          ++bursts;
          engine::Destroy(go);
        }
    }
    EXPECT_LT(enemy->GetRoot()->position().y, -8.0f) << "it fell through the volume";
    // The 5000 damage far exceeds the grunt's 100 health, which stops at 0 rather than going
    // negative.
    EXPECT_EQ(enemy->hp, c.rewinding ? 100 : 0);
    EXPECT_EQ(enemy->killed(), !c.rewinding);
    EXPECT_EQ(bursts, c.rewinding ? 0 : 1) << "one hit, however many of its parts touch the volume";
    EXPECT_FALSE(gm->playerDead);
  }
}

}  // namespace
}  // namespace game::testing
