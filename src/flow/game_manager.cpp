#include "flow/game_manager.h"

#include "flow/auto_splitter_data.h"
#include "flow/player_link.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"

namespace game {

void GameManager::Awake() {
  Instance = this;
  enemies = {};
  positions = {};
  if (engine::Scene* scene = engine::World::Get().activeScene())
    AutoSplitterData::levelID() = scene->buildIndex() - 1;
}

void GameManager::Start() {
  if (engine::Transform* body = PlayerLink::body.get()) {
    playerTransform = body;
    if (spawnPos) playerTransform->SetPosition(spawnPos->position());
  }
  t = 1.0f;
  // A level always starts at normal speed, whatever the previous scene left.
  engine::Time::timeScale = 1.0f;
}

SB_REGISTER_COMPONENT(GameManager, engine::Component) {
  t.Field("spawnPos", &GameManager::spawnPos);
  t.Field("enemy", &GameManager::enemy);
  t.Field("rewindSymbol", &GameManager::rewindSymbol);
  t.Field("deathScreen", &GameManager::deathScreen);
}

}  // namespace game
