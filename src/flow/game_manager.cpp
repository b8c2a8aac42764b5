#include "flow/game_manager.h"

#include "flow/auto_splitter_data.h"
#include "flow/player_link.h"
#include "flow/ui_manager.h"
#include "platform/core/game_object.h"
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

void GameManager::PlayerDied() {
  if (UIManager* ui = UIManager::Instance.get()) ui->HidePause();
  if (engine::GameObject* screen = deathScreen.get()) screen->SetActive(true);
  playerDead = true;
  // While `playing` still holds this deals the player's full health, so the health component
  // runs its kill path, which calls PlayerDied once more; there the damage finds no health left.
  PlayerLink::damage(100);
  playing = false;
}

void GameManager::LevelDone() {
  if (UIManager* ui = UIManager::Instance.get()) ui->HidePause();
  playing = false;
}

SB_REGISTER_COMPONENT(GameManager, engine::Component) {
  SB_FIELD(spawnPos);
  SB_FIELD(enemy);
  SB_FIELD(rewindSymbol);
  SB_FIELD(deathScreen);
  SB_METHOD(PlayerDied);
  SB_METHOD(LevelDone);
}

}  // namespace game
