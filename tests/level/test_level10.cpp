// The shipped Level10, the trap run: its layout loaded in-process, the plank that a run cannot
// pass but the player's sword breaks, and scripted runs through the game's executable.
#include <string>
#include <vector>

#include "../player/player_fixture.h"
#include "audio/music_controller.h"
#include "enemies/player.h"
#include "flow/game_manager.h"
#include "flow/finish_level.h"
#include "level/fall_block.h"
#include "level/plank.h"
#include "level/spike_trap.h"
#include "platform/core/game_object.h"
#include "platform/data/assets.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "player/player_status.h"
#include "weapons/sword.h"
#include "support/run_game.h"

namespace game::testing {
namespace {

using engine::GameObject;
using engine::Vector3;

class Level10Test : public PlayerWorld {
 protected:
  void SetUp() override {
    PlayerWorld::SetUp();
    std::string error;
    ASSERT_TRUE(engine::World::Get().LoadSceneNow("Level10", engine::SceneManager::GetBuildIndexByName("Level10"), &error))
        << error;
    Frames(1);
    ASSERT_NE(body(), nullptr);
  }
  static GameObject* Find(const std::string& path) { return engine::World::Get().activeScene()->FindByPath(path); }
  // The object whose collider is the first thing straight below (x, z) from `fromY`.
  static GameObject* Below(float x, float z, float fromY = 20.0f) {
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast({x, fromY, z}, {0, -1, 0}, hit, 60.0f)) return nullptr;
    return hit.collider ? hit.collider->gameObject() : nullptr;
  }
  static int CountRoots(const std::string& name) {
    int n = 0;
    for (GameObject* go : engine::World::Get().activeScene()->rootObjects()) n += go->name == name;
    return n;
  }
};

TEST_F(Level10Test, TheRunHasItsTrapsAnOpenPitAndAGateAroundTheCorner) {
  EXPECT_NEAR(pos().x, -2.0f, 0.01f);
  for (int i = 1; i <= 3; ++i) EXPECT_NE(Find("Spike Trap " + std::to_string(i))->GetComponent<SpikeTrap>(), nullptr);
  // The fall blocks bridge the pit along the run line (x = -2); nothing solid lies below them.
  for (int i = 1; i <= 5; ++i) {
    const float z = 118.5f + 8.5f * static_cast<float>(i - 1);
    GameObject* block = Find("Fall Block " + std::to_string(i));
    ASSERT_NE(block, nullptr);
    EXPECT_NE(block->GetComponent<FallBlock>(), nullptr);
    EXPECT_EQ(Below(-2, z), block) << "block " << i;
    EXPECT_EQ(Below(-2, z, -2.0f), nullptr) << "below block " << i;
  }
  // The plank bars the doorway beside the crawl hole.
  GameObject* plank = Find("Plank");
  ASSERT_NE(plank, nullptr);
  EXPECT_NE(plank->GetComponent<Plank>(), nullptr);
  EXPECT_EQ(plank->transform()->childCount(), 8);
  ASSERT_NE(Find("Goal/Finish"), nullptr);
  EXPECT_NE(Find("Goal/Finish")->GetComponent<FinishLevel>(), nullptr) << "the gold gate ends the level";
  // The gate stands in the bay east of the end floor, off the run line: the way turns right.
  EXPECT_GT(Find("Goal")->transform()->position().x, 30.0f);
  EXPECT_EQ(Below(30, 185), Find("Greybox/Bay Floor"));
  EXPECT_EQ(CountRoots("Cloud"), 100);
  EXPECT_NE(MusicController::Instance.get(), nullptr) << "the services brought the music";
  EXPECT_NE(Find("ControlMusic"), nullptr);
}

// The spikes carry a kill volume. Down, 1 m under the floor, it misses a player standing on the
// plate (the trap is switched off meanwhile, or his own arrival would fire it); out, it ends his
// run at once. Here an enemy dropped onto the far end of the plate fires the trap, and the same
// spikes kill it too.
TEST_F(Level10Test, OnlySpikesThatAreOutKillWhatStandsOnThePlate) {
  SpikeTrap* trap = Find("Spike Trap 1")->GetComponent<SpikeTrap>();
  GameManager* gm = GameManager::Instance.get();
  ASSERT_NE(gm, nullptr);
  trap->SetEnabled(false);
  body()->transform()->SetPosition({-2.0f, kHalfHeight + 0.05f, 20.0f});
  rb()->SetVelocity(Vector3(0.0f));
  Settle();
  Frames(50);
  EXPECT_TRUE(trap->ready());
  EXPECT_FALSE(gm->playerDead) << "spikes at rest";
  EXPECT_EQ(PlayerStatus::Instance->hp, PlayerStatus::Instance->maxHp);

  trap->SetEnabled(true);
  std::string error;
  auto enemyTemplate = engine::Template::Load("templates/enemy.json", error);
  ASSERT_TRUE(enemyTemplate) << error;
  GameObject* enemy = engine::Instantiate(enemyTemplate, {4.0f, 2.5f, 20.0f}, engine::Quaternion(1, 0, 0, 0));
  ASSERT_NE(enemy, nullptr);
  Player* actor = enemy->GetComponent<Player>();
  ASSERT_NE(actor, nullptr);
  for (int i = 0; i < 100 && trap->ready(); ++i) Frames(1);
  ASSERT_FALSE(trap->ready()) << "the enemy's entry fired the trap";
  Frames(3);
  EXPECT_TRUE(gm->playerDead) << "the spikes came up under the player";
  for (int i = 0; i < 50 && actor->hp > 0; ++i) Frames(1);
  EXPECT_LE(actor->hp, 0) << "the enemy falls onto them within a second, while they are still out";
  EXPECT_FALSE(trap->ready());
}

// A fall into the pit, beside the blocks, ends in the kill volume under it.
TEST_F(Level10Test, AFallIntoThePitEndsTheRun) {
  body()->transform()->SetPosition({3.5f, kHalfHeight + 0.05f, 135.0f});
  rb()->SetVelocity(Vector3(0.0f));
  for (int i = 0; i < 200 && !GameManager::Instance->playerDead; ++i) Frames(1);
  EXPECT_TRUE(GameManager::Instance->playerDead);
  EXPECT_LT(pos().y, -8.0f) << "its feet at the kill volume's top, 10 m down";
}

TEST_F(Level10Test, ARunIntoThePlankStopsAtItUntilASwordBreaksIt) {
  auto runAtThePlank = [&] {
    body()->transform()->SetPosition({2.5f, kHalfHeight + 0.05f, 158.0f});
    rb()->SetVelocity(Vector3(0.0f));
    Settle();
    Axis("Vertical", 1.0f);
    Frames(75);
    Axis("Vertical", 0.0f);
    Frames(5);
  };
  runAtThePlank();
  EXPECT_LT(pos().z, 166.0f) << "the boards (front face at 166.375) hold against a full-speed run";
  ASSERT_NE(Find("Plank"), nullptr);

  // The player's own sword: walk over the one lying by the spawn, then swing at the plank.
  body()->transform()->SetPosition({2.5f, kHalfHeight + 0.05f, -48.0f});
  rb()->SetVelocity(Vector3(0.0f));
  Settle();
  Axis("Vertical", 1.0f);
  for (int i = 0; i < 60 && !Sword::Instance->pickedUp; ++i) Frames(1);
  Axis("Vertical", 0.0f);
  ASSERT_TRUE(Sword::Instance->pickedUp) << "picked up on the way";
  Frames(60);  // the pick-up animation
  runAtThePlank();
  ASSERT_NE(Find("Plank"), nullptr);
  for (int swing = 0; swing < 3 && Find("Plank"); ++swing) {
    Press("Fire1");
    Frames(1);
    Release("Fire1");
    Frames(40);
  }
  EXPECT_EQ(Find("Plank"), nullptr) << "a swing broke it";
  Frames(100);  // the pieces fly off and fall
  runAtThePlank();
  EXPECT_GT(pos().z, 168.0f) << "the doorway is open";
}

// ---- through the executable ---------------------------------------------------------------------

testsupport::GameRun RunLevel10(const std::string& script, int frames) {
  return testsupport::RunGame({"--headless", "--data", SB_DATA_DIR, "--prefs", ::testing::TempDir() + "/sb_level10_prefs",
                               "--scene", "Level10", "--frames", std::to_string(frames), "--input",
                               std::string(SB_SOURCE_DIR) + "/tests/scripts/" + script, "--print", "Player", "--print",
                               "Fall Block 3", "--print", "Spike Trap 1/Spikes", "--print", "Level Flow/Canvas/Win Screen/Time",
                               "--print", "Level Flow/Canvas/Death Screen"});
}

TEST(Level10Run, TheScriptedRunCrossesTheTrapsAndTurnsToTheGate) {
  testsupport::GameRun run = RunLevel10("level10_finish.txt", 900);
  ASSERT_EQ(run.exitCode, 0) << run.out;
  ASSERT_EQ(run.printed.size(), 5u) << run.out;
  const auto& player = run.printed[0]["position"];
  EXPECT_NEAR(player[0].get<float>(), 40.0f, 1.5f) << "at the gate in the east bay";
  EXPECT_NEAR(player[1].get<float>(), 1.5f, 0.1f) << "standing on the bay's floor";
  EXPECT_LT(run.printed[1]["position"][1].get<float>(), -5.0f)
      << "the block the third jump came down on dropped behind the runner";
  EXPECT_NEAR(run.printed[2]["position"][1].get<float>(), -1.0f, 1e-3f) << "the spikes are back down";
  EXPECT_TRUE(run.printed[3].value("active", false)) << "the finish showed the win screen";
  EXPECT_NE(run.printed[3].value("text", ""), "") << "with the run's time";
  EXPECT_FALSE(run.printed[4].value("active", true)) << "the jumps cleared the spikes";

  // The faster line turns for the bay while still sliding under the crawl hole.
  testsupport::GameRun cut = RunLevel10("level10_corner_cut.txt", 900);
  ASSERT_EQ(cut.printed.size(), 5u) << cut.out;
  ASSERT_TRUE(cut.printed[3].value("active", false)) << cut.out;
  EXPECT_LT(cut.printed[3].value("text", ""), run.printed[3].value("text", "")) << "same format: text order is time order";

  // The same run without the crouch: the crawl hole's lintel stops the body.
  testsupport::GameRun standing = RunLevel10("level10_run_standing.txt", 750);
  ASSERT_EQ(standing.exitCode, 0) << standing.out;
  ASSERT_EQ(standing.printed.size(), 5u) << standing.out;
  EXPECT_LT(standing.printed[0]["position"][2].get<float>(), 166.0f);
  EXPECT_GT(standing.printed[0]["position"][2].get<float>(), 164.0f);
  EXPECT_FALSE(standing.printed[3].value("active", true)) << "no finish";

  // Without the jump the runner sets foot on the first plate: its spikes end the run there, 70 m
  // from the spawn and so after the first 3 s.
  testsupport::GameRun onto = RunLevel10("level10_hold_forward.txt", 300);
  ASSERT_EQ(onto.exitCode, 0) << onto.out;
  ASSERT_EQ(onto.printed.size(), 5u) << onto.out;
  EXPECT_NEAR(onto.printed[0]["position"][2].get<float>(), 20.0f, 1.5f) << "stopped on the first plate (z 18.8 to 21.2)";
  EXPECT_TRUE(onto.printed[4].value("active", false)) << "the death screen";
  EXPECT_FALSE(onto.printed[3].value("active", true));

  // The plates lie farther apart than a jump carries: the one jump that clears the first plate
  // comes down short of the second, and the runner meets its spikes.
  testsupport::GameRun oneJump = RunLevel10("level10_one_jump.txt", 450);
  ASSERT_EQ(oneJump.exitCode, 0) << oneJump.out;
  ASSERT_EQ(oneJump.printed.size(), 5u) << oneJump.out;
  EXPECT_NEAR(oneJump.printed[0]["position"][2].get<float>(), 64.0f, 1.5f) << "stopped at the second plate (z 62.8 to 65.2)";
  EXPECT_TRUE(oneJump.printed[4].value("active", false)) << "the death screen";
  EXPECT_FALSE(oneJump.printed[3].value("active", true));
}

// A slide that runs out under the crawl hole's lintel, then forward with crouch still held: the body
// crawls out (it used to stay there for as long as the keys were held), at three frame rates.
TEST(Level10Run, ASlideSpentInTheCrawlHoleCrawlsOutWithCrouchHeld) {
  for (const char* dt : {"0.0333333", "0.0166667", "0.00416667"}) {
    SCOPED_TRACE(dt);
    const int frames = static_cast<int>(15.5 / std::stod(dt));
    testsupport::GameRun run = testsupport::RunGame(
        {"--headless", "--data", SB_DATA_DIR, "--prefs", ::testing::TempDir() + "/sb_level10_crawl_" + dt, "--scene", "Level10",
         "--seed", "1", "--dt", dt, "--frames", std::to_string(frames), "--input",
         std::string(SB_SOURCE_DIR) + "/tests/scripts/level10_crawl_hole_crouch_held.txt", "--print", "Player"});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    ASSERT_EQ(run.printed.size(), 1u) << run.out;
    const auto& p = run.printed[0]["position"];
    EXPECT_GT(p[2].get<float>(), 167.5f) << "past the lintel (z = 166 ... 167)";
    EXPECT_NEAR(p[1].get<float>(), 1.05f, 0.05f) << "still crouched, on the floor";
  }
}

}  // namespace
}  // namespace game::testing
