/*
 * Pops up a random phrase by moving a target scale. PutText sets the target to full size and
 * schedules its return to zero, while Update eases the object's scale toward whichever target
 * stands and lets pop_ follow it.
 */
#include "flow/sub_text.h"

#include "flow/main_text.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/data/registry.h"
#include "platform/fx/camera_shaker.h"
#include "platform/ui/text.h"

namespace game {

void SubText::Awake() {
  Instance = this;
  pop_.Wake(*this);
}

void SubText::Update() {
  const float k = engine::Mathf::EaseShare(speed_, engine::Time::deltaTime);
  const engine::Vector3 s = transform()->localScale();
  transform()->SetLocalScale(s + (desiredScale_ - s) * k);
  pop_.Follow(*this);
}

void SubText::PutText() {
  // An empty list has no index to draw, so nothing is animated or played either.
  if (texts.empty()) {
    engine::Log::Warning("SubText: no phrases to show");
    return;
  }
  if (engine::Text* t = pop_.textMesh.get()) t->SetText(texts[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(texts.size())))]);
  speed_ = 25.0f;
  // Fires 0.1 s after DelayRemove below, so the shrink starts at rate 25 and goes on at 30.
  Invoke("UpSpeed", 0.6f);
  desiredScale_ = pop_.maxSize;
  if (engine::AudioSource* a = pop_.audio.get()) a->PlayDelayed(0.1f);
  Invoke("DelayRemove", 0.5f);
  if (engine::CameraShaker* shaker = engine::CameraShaker::Instance.get()) shaker->ShakeOnce(7.0f, 5.0f, 0.3f, 0.3f);
}

SB_REGISTER_COMPONENT(SubText, engine::Component) {
  SB_FIELD(texts);
  SB_METHOD(PutText);
  SB_METHOD(UpSpeed);
  SB_METHOD(DelayRemove);
}

}  // namespace game
