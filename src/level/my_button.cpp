/*
 * Runs the button on one latch: ActivateButton fires the actions and sets done_, and FixedUpdate
 * moves the cap only once it is set.
 */
#include "level/my_button.h"

#include "platform/audio/audio_source.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/data/registry.h"

namespace game {

void MyButton::ActivateButton() {
  if (done_) return;  // a button works once per level
  for (auto& m : manipulations)
    if (Manipulate* action = m.get()) action->Activate();
  done_ = true;
  if (auto* s = GetComponentInChildren<engine::AudioSource>()) s->Play();
}

void MyButton::FixedUpdate() {
  if (!done_) return;
  engine::GameObject* cap = topButton.get();
  if (!cap) return;
  const float k = engine::Mathf::EaseShare(5.0f, engine::Time::deltaTime);
  engine::Transform* t = cap->transform();
  // The goal is a fixed local position, not an offset from where the cap began, so its local x and
  // z ease to 0 too.
  t->SetLocalPosition(engine::Lerp(t->localPosition(), engine::Vector3(0.0f, -0.2f, 0.0f), k));
}

SB_REGISTER_COMPONENT(MyButton, engine::Component) {
  SB_FIELD(manipulations);
  SB_FIELD(topButton);
  SB_METHOD(ActivateButton);
}

}  // namespace game
