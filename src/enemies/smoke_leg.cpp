#include "enemies/smoke_leg.h"

#include <algorithm>

#include "enemies/destroy_object.h"
#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/physics/collider.h"
#include "platform/render/particle_system.h"

namespace game {

void SmokeLeg::OnTriggerEnter(engine::Collider* other) {
  static const int ground = engine::LayerMask::NameToLayer("Ground");
  if (!ready_ || !other || other->gameObject()->layer() != ground) return;
  ready_ = false;
  Invoke("GetReady", cooldown);
  if (!smokeFx) return;
  // At the foot, with the puff's own rotation.
  if (engine::GameObject* puff = TakePuff()) puff->transform()->SetPosition(transform()->position());
}

// A foot lands every step or two: it wakes one of its spent puffs again rather than building the
// template anew each time. A kept puff's particle system puts it away (inactive) once its
// particles are gone, in place of the template's own end (the puff destroying itself).
engine::GameObject* SmokeLeg::TakePuff() {
  std::erase_if(puffs_, [](const engine::Ref<engine::GameObject>& p) { return !p || p->IsDestroyPending(); });
  for (const auto& kept : puffs_) {
    engine::GameObject* puff = kept.get();
    if (puff->activeSelf()) continue;  // still smoking
    puff->SetActive(true);
    if (auto* ps = puff->GetComponent<engine::ParticleSystem>()) ps->Play();
    return puff;
  }
  engine::GameObject* puff = engine::Instantiate(smokeFx);
  if (!puff || puffs_.size() >= kMaxPuffs) return puff;
  auto* ps = puff->GetComponent<engine::ParticleSystem>();
  if (!ps || ps->looping) return puff;  // never ends by itself: it goes as its template says
  ps->stopAction = engine::ParticleStopAction::Disable;
  for (DestroyObject* d : puff->GetComponents<DestroyObject>()) d->SetEnabled(false);
  puffs_.push_back(puff);
  return puff;
}

void SmokeLeg::OnDestroy() {
  // The foot is gone: spent puffs go with it, smoking ones finish and go by themselves.
  for (const auto& kept : puffs_) {
    engine::GameObject* puff = kept.get();
    if (!puff || puff->IsDestroyPending()) continue;
    if (!puff->activeSelf()) {
      engine::Destroy(puff);
    } else if (auto* ps = puff->GetComponent<engine::ParticleSystem>()) {
      ps->stopAction = engine::ParticleStopAction::Destroy;
    }
  }
  puffs_.clear();
}

void SmokeLeg::GetReady() { ready_ = true; }

SB_REGISTER_COMPONENT(SmokeLeg, engine::Component) {
  SB_FIELD(smokeFx);
  SB_FIELD(cooldown);
  SB_METHOD(GetReady);
}

}  // namespace game
