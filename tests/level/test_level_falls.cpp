// Every shipped level, loaded in-process: a fall off its edge ends the run in its kill volume (the
// death screen comes up) and the death screen's Restart starts the level over at the spawn.
#include "../player/player_fixture.h"
#include "flow/death_screen.h"
#include "flow/game_manager.h"
#include "platform/core/scene.h"
#include "platform/physics/physics.h"

namespace game::testing {
namespace {

using engine::Vector3;

class LevelFallTest : public PlayerWorld {};

TEST_F(LevelFallTest, FallingOffAnyLevelsEdgeRestartsIt) {
  const int count = engine::SceneManager::sceneCountInBuildSettings();
  ASSERT_GE(count, 3);
  for (int index = 1; index < count; ++index) {  // index 0 is the menu
    const std::string name = engine::SceneManager::GetSceneNameByBuildIndex(index);
    SCOPED_TRACE(name);
    std::string error;
    ASSERT_TRUE(engine::World::Get().LoadSceneNow(name, index, &error)) << error;
    Frames(1);
    ASSERT_NE(body(), nullptr);
    ASSERT_NE(GameManager::Instance.get(), nullptr);
    const Vector3 spawn = pos();
    // Behind the start, past the level's back edge, over nothing.
    const Vector3 drop = spawn + Vector3(0, 2, -40);
    engine::RaycastHit hit;
    ASSERT_FALSE(engine::Physics::Raycast(drop, {0, -1, 0}, hit, 200.0f)) << "nothing solid below the drop point";
    body()->transform()->SetPosition(drop);
    rb()->SetVelocity(Vector3(0.0f));
    GameManager* gm = GameManager::Instance.get();
    int frames = 0;
    while (frames < 250 && !gm->playerDead) {
      Frames(1);
      ++frames;
    }
    ASSERT_TRUE(gm->playerDead) << "still falling after " << frames << " frames, at y = " << pos().y;
    EXPECT_FALSE(gm->playing);
    ASSERT_TRUE(gm->deathScreen && gm->deathScreen->activeSelf()) << "the death screen is up";
    gm->deathScreen->GetComponent<DeathScreen>()->RestartLevel();
    Frames(2);
    EXPECT_EQ(engine::World::Get().activeScene()->name(), name) << "the same level again";
    EXPECT_LT(glm::length(pos() - spawn), 0.3f) << "back at the spawn";
    EXPECT_TRUE(GameManager::Instance->playing);
    EXPECT_FALSE(GameManager::Instance->playerDead);
  }
}

}  // namespace
}  // namespace game::testing
