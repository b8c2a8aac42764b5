// The level's manager: start-of-level placement, time scale and the splitter's level number.
#include <gtest/gtest.h>

#include <cstring>

#include <nlohmann/json.hpp>

#include "flow/auto_splitter_data.h"
#include "flow/game_manager.h"
#include "platform/core/application.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "platform/input/input.h"
#include "player/player_movement.h"
#include "support/engine_fixture.h"

namespace game {
namespace {

using GameManagerTest = sbtest::EngineTest;

// Loads a level and checks what its manager has set, partly right after the load and partly after
// the first frame. The player is put at (40, 9, 40), far from the spawn, so ending at (3, 1.6, -4)
// can only come from the manager's placement. The splitter tests share one static record, which
// holds the level number and begins with a fixed marker.
TEST_F(GameManagerTest, LevelStartsWithThePlayerAtTheSpawnAndNormalSpeed) {
  nlohmann::json scene = {
      {"objects",
       {{{"name", "GameManager"}, {"components", {{{"type", "GameManager"}, {"spawnPos", "Spawn"}}}}},
        {{"name", "Spawn"}, {"transform", {{"position", {3, 1.6, -4}}}}},
        {{"template", "templates/player.json"}, {"name", "Player"}, {"transform", {{"position", {40, 9, 40}}}}},
        {{"template", "templates/camera_rig.json"}, {"name", "CameraRig"}},
        {{"name", "Floor"},
         {"layer", "Ground"},
         {"transform", {{"position", {0, -0.5, 0}}}},
         {"components", {{{"type", "BoxCollider"}, {"size", {20, 1, 20}}}}}}}}};
  engine::Time::timeScale = 0.0f;  // the previous scene was left paused
  std::string error;
  ASSERT_TRUE(engine::SceneLoader::LoadSceneText(scene.dump(), "test", *engine::World::Get().activeScene(), error))
      << error;
  // The instance and its flags are already valid after the load, before any frame has run.
  GameManager* gm = GameManager::Instance.get();
  ASSERT_NE(gm, nullptr);
  EXPECT_TRUE(gm->playing);
  EXPECT_FALSE(gm->playerDead || gm->paused || gm->isRewinding);
  engine::World::Get().Frame(0.02f);
  EXPECT_EQ(engine::Time::timeScale, 1.0f);
  EXPECT_EQ(gm->t, 1.0f);
  ASSERT_TRUE(gm->playerTransform);
  EXPECT_EQ(gm->playerTransform.get(), PlayerMovement::Instance->transform());
  const engine::Vector3 p = gm->playerTransform->position();
  EXPECT_NEAR(p.x, 3.0f, 1e-3f);
  EXPECT_NEAR(p.z, -4.0f, 1e-3f);
  // Height gets a wider margin than x and z, since the player may begin to drop within the frame.
  EXPECT_NEAR(p.y, 1.6f, 0.05f);
}

TEST_F(GameManagerTest, SplitterLevelNumberIsTheBuildIndexMinusOne) {
  const int index = engine::SceneManager::GetBuildIndexByName("Level0");
  ASSERT_EQ(index, 1);
  // 42 is a value the load cannot produce here, so reading 0 afterwards (1 - 1) shows that the
  // number was written.
  AutoSplitterData::levelID() = 42;
  std::string error;
  ASSERT_TRUE(engine::World::Get().LoadSceneNow("Level0", index, &error)) << error;
  EXPECT_EQ(AutoSplitterData::levelID(), 0);
  EXPECT_TRUE(GameManager::Instance);
}

TEST(AutoSplitterRecordTest, MarkerLeadsTheRecordInMemory) {
  const auto& r = AutoSplitterData::Record();
  unsigned char bytes[8];
  // Copying the bytes out checks the layout in memory itself: 0x37 at even offsets, 0x13 at odd
  // ones.
  std::memcpy(bytes, &r, 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(bytes[i], i % 2 == 0 ? 0x37 : 0x13) << i;
  EXPECT_EQ(sizeof(AutoSplitterRecord) % 8, 0u);
  // An alignment of 8 puts the marker at an address divisible by 8.
  EXPECT_EQ(alignof(AutoSplitterRecord), 8u);
}

}  // namespace
}  // namespace game
