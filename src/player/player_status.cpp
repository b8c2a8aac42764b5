/*
 * Keeps a hit point count and drives the screen effects from it. Hits arrive through
 * PlayerLink::damage; an accepted one kicks the effects away from rest and re-arms the timed
 * StartHealing call. Update then eases the effects toward targets computed from the missing health
 * and adds points while healing is set. Further hits are dropped while hp is at or below zero, so
 * one death runs Kill once.
 */
#include "player/player_status.h"

#include <algorithm>
#include <cmath>

#include "audio/random_sfx.h"
#include "flow/game_manager.h"
#include "flow/player_link.h"
#include "platform/core/time.h"
#include "platform/data/registry.h"
#include "platform/math/mathf.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/post_process_profile.h"
#include "player/player_actions.h"
#include "player/player_movement.h"

namespace game {

namespace Mathf = engine::Mathf;

void PlayerStatus::Awake() {
  Instance = this;
  hp = maxHp;
  if (engine::PostProcessProfile* p = pp.get()) {
    vignette_ = &p->vignette;
    colorGrading_ = &p->colorGrading;
  }
  PlayerLink::damage.Bind(this, [this](int d) { Damage(d); });
}

void PlayerStatus::Damage(int damage) {
  if (hp <= 0) return;
  if (GameManager* gm = GameManager::Instance.get(); gm && !gm->playing) return;
  hp -= damage;
  // Hits in quick succession compound before Update eases them back: 0.3 becomes 0.45, then 0.675.
  if (vignette_) vignette_->intensity *= 1.5f;
  if (colorGrading_) colorGrading_->colorFilter = engine::Color(1.0f, 0.0f, 0.0f, 1.0f);
  healing = false;
  // Without the cancel, a call pending from an earlier hit would start healing too soon after this
  // one.
  CancelInvoke("StartHealing");
  Invoke("StartHealing", 4.0f);
  if (RandomSfx* s = sfx.get()) s->Randomize();
  if (hp <= 0) Kill();
}

void PlayerStatus::Kill() {
  if (GameManager* gm = GameManager::Instance.get()) gm->PlayerDied();
  if (PlayerMovement* body = PlayerMovement::Instance.get()) {
    if (engine::Rigidbody* rb = body->rb) {
      rb->isKinematic = true;
      rb->SetVelocity(engine::Vector3(0.0f));
    }
    body->SetInput(engine::Vector2(0.0f), false, false);
  }
  // The sword's binding removes a held sword (Sword.RemoveSword when pickedUp).
  PlayerActions::removeSword();
}

void PlayerStatus::Update() {
  const float dt = engine::Time::deltaTime;
  // Share of health missing, with a maxHp of zero counted as all of it to avoid dividing by zero.
  // At 40 of 100 it is 0.6, giving targets of 0.45 vignette, 34 contrast and 0.82 green and blue.
  const float t = maxHp > 0 ? Mathf::Clamp(1.0f - static_cast<float>(hp) / static_cast<float>(maxHp), 0.0f, 1.0f) : 1.0f;
  const float k = Mathf::EaseShare(speed, dt);
  if (vignette_) vignette_->intensity += ((t * 0.25f + defaultVignette) - vignette_->intensity) * k;
  if (colorGrading_) {
    colorGrading_->contrast += ((t * 40.0f + defaultContrast) - colorGrading_->contrast) * k;
    const engine::Color target(1.0f, 1.0f - 0.3f * t, 1.0f - 0.3f * t, 1.0f);
    colorGrading_->colorFilter += (target - colorGrading_->colorFilter) * Mathf::EaseShare(speed * 2.0f, dt);
  }
  // One point per 1/60 s frame: 60 a second, the same at every frame rate (whole points; the
  // rest carries to the next frame).
  if (healing && hp > 0 && hp < maxHp) {
    healCarry_ += 60.0 * static_cast<double>(dt);
    // The small margin counts a carry that rounding left just under a whole point; the subtraction
    // can then dip below zero, hence the max.
    const int points = static_cast<int>(std::floor(healCarry_ + 1e-4));
    healCarry_ = std::max(0.0, healCarry_ - points);
    hp = std::min(maxHp, hp + points);
  } else {
    healCarry_ = 0.0;
  }
}

void PlayerStatus::OnDestroy() {
  // The profile is shared with later scenes: leave it as a healthy player sees it.
  if (vignette_) vignette_->intensity = defaultVignette;
  if (colorGrading_) {
    colorGrading_->contrast = defaultContrast;
    colorGrading_->colorFilter = engine::Color(1.0f, 1.0f, 1.0f, 1.0f);
  }
  // The bound lambda captures this, so it must not outlive the component.
  PlayerLink::damage.Unbind(this);
}

SB_REGISTER_COMPONENT(PlayerStatus, engine::Component) {
  SB_FIELD(maxHp);
  SB_FIELD(pp);
  SB_FIELD(sfx);
  SB_METHOD(Damage);
  SB_METHOD(ResetStatus);
  SB_METHOD(StartHealing);
}

}  // namespace game
