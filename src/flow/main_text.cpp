#include "flow/main_text.h"

#include "platform/audio/audio_source.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/data/registry.h"
#include "platform/ui/text.h"

namespace game {

void FollowScale(engine::Text* text, float fontSizeAtFull, const engine::Vector3& scale, const engine::Vector3& full) {
  if (!text) return;
  const float f = full.y != 0.0f ? scale.y / full.y : 0.0f;
  text->fontSize = fontSizeAtFull * engine::Mathf::Clamp01(f);
}

void MainText::Awake() {
  Instance = this;
  maxSize_ = transform()->localScale();
  audio_ = GetComponent<engine::AudioSource>();
  textMesh_ = GetComponent<engine::Text>();
  if (engine::Text* t = textMesh_.get()) fontSize_ = t->fontSize;
  transform()->SetLocalScale(engine::Vector3(0.0f));
  FollowScale(textMesh_.get(), fontSize_, transform()->localScale(), maxSize_);
}

void MainText::Update() {
  const float k = engine::Mathf::EaseShare(speed_, engine::Time::deltaTime);
  const engine::Vector3 s = transform()->localScale();
  transform()->SetLocalScale(s + (engine::Vector3(0.0f) - s) * k);
  FollowScale(textMesh_.get(), fontSize_, transform()->localScale(), maxSize_);
}

void MainText::PutText(const std::string& text) {
  if (engine::Text* t = textMesh_.get()) t->SetText(text);
  speed_ = 0.1f;
  Invoke("UpSpeed", 0.6f);
  transform()->SetLocalScale(maxSize_);
  FollowScale(textMesh_.get(), fontSize_, maxSize_, maxSize_);
  if (engine::AudioSource* a = audio_.get()) a->PlayDelayed(0.1f);
}

SB_REGISTER_COMPONENT(MainText, engine::Component) {
  SB_METHOD(PutText);
  SB_METHOD(UpSpeed);
}

}  // namespace game
