#include "flow/game_manager.h"

#include "flow/auto_splitter_data.h"
#include "flow/pp_controller.h"
#include "flow/player_link.h"
#include "flow/slow_motion.h"
#include "flow/ui_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/input/cursor.h"
#include "platform/physics/rigidbody.h"

namespace game {

// ---- the rewind ------------------------------------------------------------------------------

void GameManager::AddEnemy(engine::GameObject* enemy) {
  enemies.push_back(enemy);
  positions.push_back(enemy ? enemy->transform()->position() : engine::Vector3(0.0f));
}

void GameManager::StartRewind() {
  // The pull runs on scaled time: a kill's slow motion ends here, at normal speed.
  SlowMotion::CancelRunning();
  t = 0.0f;
  isRewinding = true;
  if (engine::Rigidbody* rb = PlayerLink::rb.get()) {
    rb->useGravity = false;
    rb->SetVelocity(engine::Vector3(0.0f));
  }
  if (PPController* fx = PPController::Instance.get()) fx->StartRewind();
  if (engine::GameObject* symbol = rewindSymbol.get()) symbol->SetActive(true);
  RestartEnemies();
}

void GameManager::RestartEnemies() {
  for (const auto& e : enemies) engine::Destroy(e);  // one already gone reads empty
  enemies = {};
  // The copies register themselves again (before their first frame, or even while being made):
  // they go to the new lists, never into the one walked here.
  const std::vector<engine::Vector3> starts = std::move(positions);
  positions = {};
  for (const engine::Vector3& p : starts)
    if (engine::GameObject* copy = enemy ? engine::Instantiate(enemy, p, engine::Quaternion(1, 0, 0, 0)) : nullptr)
      enemies.push_back(copy);
}

void GameManager::FixedUpdate() {
  // The pull runs in the fixed step, so it ends on the same step at every frame rate and the
  // body's movement resumes on that step. Its fraction t is given per 1/60 s frame; a step
  // covers 1 - (1 - t)^(60 x step) of the remaining way.
  if (!isRewinding || engine::Time::deltaTime <= 0.0f) return;
  engine::Transform* player = playerTransform.get();
  if (!player || !spawnPos) return;
  const engine::Vector3 spawn = spawnPos->position();
  const float dt = engine::Time::deltaTime;
  player->SetPosition(engine::Lerp(player->position(), spawn, engine::Mathf::FrameShare(t, dt)));
  t += dt * kRewindRate;
  if (PPController* fx = PPController::Instance.get()) fx->UpdateFx(engine::Mathf::Clamp01(10.0f * t));
  if (engine::Magnitude(player->position() - spawn) < kArriveDistance) StopRewinding();
}

void GameManager::StopRewinding() {
  isRewinding = false;
  if (engine::Rigidbody* rb = PlayerLink::rb.get()) rb->useGravity = true;
  t = 1.0f;
  if (PPController* fx = PPController::Instance.get()) fx->StopRewind();
  if (engine::GameObject* symbol = rewindSymbol.get()) symbol->SetActive(false);
}

// ---- the level's start -----------------------------------------------------------------------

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
  // A level always starts at normal speed and with the mouse looking, whatever the previous scene
  // left (a pause menu frees the pointer; its Menu, Restart or a console scene change never
  // passes through Resume).
  engine::Time::timeScale = 1.0f;
  engine::Cursor::Lock();
}

void GameManager::PlayerDied() {
  SlowMotion::CancelRunning();
  if (UIManager* ui = UIManager::Instance.get()) ui->HidePause();
  if (engine::GameObject* screen = deathScreen.get()) screen->SetActive(true);
  playerDead = true;
  // While `playing` still holds this deals the player's full health, so the health component
  // runs its kill path, which calls PlayerDied once more; there the damage finds no health left.
  PlayerLink::damage(100);
  playing = false;
}

void GameManager::LevelDone() {
  SlowMotion::CancelRunning();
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
  SB_METHOD(StartRewind);
  SB_METHOD(StopRewinding);
  SB_METHOD(RestartEnemies);
}

}  // namespace game
