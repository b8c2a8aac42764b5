#pragma once
// The kill slow motion: when an enemy dies, time drops to `scale`, stays there for `hold` seconds
// and eases back to normal speed over `recover` seconds, all counted in real time (a slowed clock
// would stretch its own recovery). The sounds of the level sink in pitch with it (the listener's
// pitch; the music bypasses it). Only while the player's slow-motion setting is on.
//
// The time scale has other owners, and they win: the pause menu (0), the level's ends and scene
// loads (1). Every frame the slow motion checks that the time scale is still the one it wrote;
// when someone else has written it, the slow motion stops without writing again. Death, finish
// and rewind cancel it outright, and a rewind (which writes no time scale of its own) gets normal
// speed back. One per level, in the level's flow.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace game {

class SlowMotion : public engine::Component {
 public:
  static inline engine::Ref<SlowMotion> Instance;

  // Level data
  float scale = 0.3f;    // time scale right after the kill
  float hold = 0.08f;    // real seconds held at `scale`
  float recover = 0.4f;  // real seconds of easing back to 1
  float pitch = 0.7f;    // the listener's pitch at `scale`; it follows the time scale back to 1

  // An enemy died: starts the slow motion (from its deepest point again if one runs), when the
  // setting is on, the level is in play (not paused, ended or rewinding) and no one else holds
  // the time scale.
  void EnemyKilled();
  // Ends a running slow motion: normal speed and pitch, if the time scale is still its own.
  void Cancel();
  // EnemyKilled and Cancel on the level's slow motion, when there is one.
  static void OnEnemyKilled();
  static void CancelRunning();

  bool running() const { return running_; }

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Write(float timeScale);
  void End(bool restore);
  bool running_ = false;
  float elapsed_ = 0.0f;   // real seconds since the kill
  float written_ = 1.0f;   // the time scale this wrote last
  double startTime_ = 0.0;  // the kill's moment, unscaled seconds
};

}  // namespace game
