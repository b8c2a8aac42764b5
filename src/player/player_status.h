#pragma once
// The player's health: takes damage from enemies and hazards, heals back after four quiet
// seconds (one point per rendered frame), shows the state through the level's post-processing
// profile (vignette, contrast and a colour filter that turns red) and carries out the death.
#include <memory>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace engine {
class PostProcessProfile;
struct VignetteSettings;
struct ColorGradingSettings;
}  // namespace engine

namespace game {

class RandomSfx;

class PlayerStatus : public engine::Component {
 public:
  static inline engine::Ref<PlayerStatus> Instance;

  // Level data
  int maxHp = 100;
  std::shared_ptr<engine::PostProcessProfile> pp;  // the level's profile (shared with its camera)
  engine::Ref<RandomSfx> sfx;                      // hurt sounds

  int hp = 100;
  bool healing = false;

  static constexpr float speed = 13.0f;            // easing rate of the effects, per second
  static constexpr float defaultVignette = 0.3f;   // vignette intensity at full health
  static constexpr float defaultContrast = 10.0f;  // contrast at full health

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  // Ignored once dead or once the level has ended; otherwise hurts, flashes, restarts the
  // four-second wait before healing, plays a hurt sound, and kills at zero.
  void Damage(int damage);
  void ResetStatus() { hp = maxHp; }
  void StartHealing() { healing = true; }

 private:
  double healCarry_ = 0.0;  // healing due but not yet a whole point
  void Kill();
  engine::VignetteSettings* vignette_ = nullptr;
  engine::ColorGradingSettings* colorGrading_ = nullptr;
};

}  // namespace game
