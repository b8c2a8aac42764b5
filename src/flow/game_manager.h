#pragma once
// The state holder of one level: places the player at the spawn point when the
// level starts and owns the run-state flags nearly every gameplay component
// consults. The death, finish and rewind operations build on this record.
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/data/assets.h"
#include "platform/math/mathf.h"

namespace game {

class GameManager : public engine::Component {
 public:
  static inline engine::Ref<GameManager> Instance;

  // Level data
  engine::Ref<engine::Transform> spawnPos;      // where the player starts and where a rewind ends
  std::shared_ptr<engine::Template> enemy;      // template the registered enemies are rebuilt from
  engine::Ref<engine::GameObject> rewindSymbol; // shown while a rewind runs
  engine::Ref<engine::GameObject> deathScreen;  // hidden until the player dies

  // Run-state flags
  bool isRewinding = false;
  bool playing = true;
  bool playerDead = false;
  bool paused = false;

  // Run-time state
  engine::Ref<engine::Transform> playerTransform;
  std::vector<engine::Ref<engine::GameObject>> enemies;  // destroyed on the next rewind
  std::vector<engine::Vector3> positions;                 // their starting places, in registration order
  float t = 1.0f;                                         // progress of a running rewind

  // The rewind: the player is pulled back to the spawn point under the rewind effect while the
  // registered enemies are rebuilt at their starting places. Death, finish and rewind all end a
  // kill's slow motion (SlowMotion) and run at normal speed.
  void AddEnemy(engine::GameObject* enemy);  // registers an enemy and its current place
  void StartRewind();
  void StopRewinding();
  void RestartEnemies();
  void FixedUpdate() override;  // the pull, while rewinding
  static constexpr float kRewindRate = 0.17f;    // growth of t per second
  static constexpr float kArriveDistance = 0.1f;  // metres from the spawn point that end the pull

  void Awake() override;
  void Start() override;

  // The level ends by the player's death: normal time, the death screen up, `playerDead` set, the
  // player's health takes the full blow (its kill path comes back here once, which changes
  // nothing more), `playing` cleared. Every "the player died now" (health, bullets, kill volumes)
  // arrives here, through EndRunByPlayerDeath.
  void PlayerDied();
  // The level ends by reaching the finish: normal time, `playing` cleared.
  void LevelDone();
};

}  // namespace game
