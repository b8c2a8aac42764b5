/*
 * Shows a short message by setting its object to full scale and easing that scale back to zero.
 * PutText starts with a slow rate and schedules UpSpeed, which raises it; Update applies the rate
 * and then matches the font size to the new scale.
 */
#include "flow/main_text.h"

#include "platform/audio/audio_source.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/data/registry.h"
#include "platform/ui/text.h"

namespace game {

void FollowScale(engine::Text* text, float fontSizeAtFull, const engine::Vector3& scale, const engine::Vector3& full) {
  if (!text) return;
  // Only y is compared: a scale of 0.5 against a full 2 gives a quarter of the font size. A zero
  // full height gives 0 instead of a division by zero.
  const float f = full.y != 0.0f ? scale.y / full.y : 0.0f;
  text->fontSize = fontSizeAtFull * engine::Mathf::Clamp01(f);
}

void PopUpText::Wake(engine::Component& owner) {
  // The full scale must be read before the object is shrunk below; a second Wake would record zero
  // as full size.
  maxSize = owner.transform()->localScale();
  audio = owner.GetComponent<engine::AudioSource>();
  textMesh = owner.GetComponent<engine::Text>();
  if (engine::Text* t = textMesh.get()) fontSize = t->fontSize;
  owner.transform()->SetLocalScale(engine::Vector3(0.0f));
  Follow(owner);
}

void PopUpText::Follow(engine::Component& owner) const {
  FollowScale(textMesh.get(), fontSize, owner.transform()->localScale(), maxSize);
}

void MainText::Awake() {
  Instance = this;
  pop_.Wake(*this);
}

void MainText::Update() {
  const float k = engine::Mathf::EaseShare(speed_, engine::Time::deltaTime);
  // Each frame covers the share k of the distance left to zero.
  const engine::Vector3 s = transform()->localScale();
  transform()->SetLocalScale(s + (engine::Vector3(0.0f) - s) * k);
  pop_.Follow(*this);
}

void MainText::PutText(const std::string& text) {
  if (engine::Text* t = pop_.textMesh.get()) t->SetText(text);
  speed_ = 0.1f;
  Invoke("UpSpeed", 0.6f);
  transform()->SetLocalScale(pop_.maxSize);
  pop_.Follow(*this);
  if (engine::AudioSource* a = pop_.audio.get()) a->PlayDelayed(0.1f);
}

SB_REGISTER_COMPONENT(MainText, engine::Component) {
  SB_METHOD(PutText);
  SB_METHOD(UpSpeed);
}

}  // namespace game
