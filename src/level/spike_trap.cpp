/*
 * Moves the spikes between two positions fixed in Awake, with ready_ blocking new entries until
 * the delayed ResetSpikes call.
 */
#include "level/spike_trap.h"

#include "platform/audio/audio_source.h"
#include "platform/core/transform.h"
#include "platform/data/registry.h"

namespace game {

void SpikeTrap::Awake() {
  // Both positions come from the trap's own transform, so where the spikes were placed in the
  // level does not matter.
  outPos_ = transform()->position();
  restPos_ = outPos_ + engine::Vector3(0.0f, -1.0f, 0.0f);
  if (engine::Transform* s = spikes.get()) s->SetPosition(restPos_);
}

void SpikeTrap::OnTriggerEnter(engine::Collider*) {
  if (!ready_) return;  // a later entry neither fires again nor extends the 2 s
  ready_ = false;
  if (engine::Transform* s = spikes.get()) s->SetPosition(outPos_);
  if (engine::AudioSource* a = sfx.get()) a->Play();
  // The name must match the method registered below.
  Invoke("ResetSpikes", 2.0f);
}

void SpikeTrap::ResetSpikes() {
  ready_ = true;
  if (engine::Transform* s = spikes.get()) s->SetPosition(restPos_);
}

SB_REGISTER_COMPONENT(SpikeTrap, engine::Component) {
  SB_FIELD(spikes);
  SB_FIELD(sfx);
  SB_METHOD(ResetSpikes);
}

}  // namespace game
