// Every shipped level, loaded in-process: a fall off its edge ends the run in its kill volume and
// the level starts over with the player at the spawn.
#include "../player/player_fixture.h"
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
    engine::GameObject::Create("Before the fall");  // goes when the level loads again
    auto reloaded = [] { return engine::GameObject::Find("Before the fall") == nullptr; };
    int frames = 0;
    while (frames < 250 && !reloaded()) {
      Frames(1);
      ++frames;
    }
    ASSERT_TRUE(reloaded()) << "still falling after " << frames << " frames, at y = " << pos().y;
    EXPECT_EQ(engine::World::Get().activeScene()->name(), name) << "the same level again";
    Frames(2);
    EXPECT_LT(glm::length(pos() - spawn), 0.3f) << "back at the spawn";
    EXPECT_TRUE(GameManager::Instance->playing);
    EXPECT_FALSE(GameManager::Instance->playerDead);
  }
}

}  // namespace
}  // namespace game::testing
