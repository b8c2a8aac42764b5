/*
 * Grows a pickup from nothing to its authored scale and, on the player's touch, grants the power,
 * removes the pickup and starts the rewind. Awake stores the scale and switches the trigger off,
 * and a delayed call switches it back on.
 */
#include "weapons/powerup.h"

#include "flow/game_manager.h"
#include "flow/main_text.h"
#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/physics/collider.h"

namespace game {

void Powerup::Awake() {
  collider_ = GetComponent<engine::Collider>();
  if (engine::Collider* c = collider_.get()) c->SetEnabled(false);
  Invoke("EnableCollider", kColliderDelay);
  size_ = transform()->localScale();
  transform()->SetLocalScale(engine::Vector3(0.0f));
}

void Powerup::EnableCollider() {
  if (engine::Collider* c = collider_.get()) c->SetEnabled(true);
}

void Powerup::Update() {
  const float k = engine::Mathf::EaseShare(kGrowRate, engine::Time::deltaTime);
  transform()->SetLocalScale(engine::Lerp(transform()->localScale(), size_, k));
}

void Powerup::OnTriggerEnter(engine::Collider* other) {
  // Taken once: a second contact in the same step finds the pickup already on its way out.
  if (!other || gameObject()->IsDestroyPending()) return;
  if (other->gameObject()->layer() != engine::LayerMask::NameToLayer("Player")) return;
  // Comes before the rewind starts, so level actions fired by a subclass are already under way by
  // then.
  Activate();
  engine::Destroy(gameObject());
  // Without a manager the power is still granted and the pickup still goes; only the rewind is
  // left out.
  if (GameManager* gm = GameManager::Instance.get()) gm->StartRewind();
  // Reads the transform after Destroy, which relies on the object staying alive while its
  // destruction is pending.
  if (destroyFx) engine::Instantiate(destroyFx, transform()->position(), transform()->rotation());
}

void Powerup::ShowMessage(const std::string& text) {
  if (MainText* message = MainText::Instance.get()) message->PutText(text);
}

SB_REGISTER_COMPONENT(Powerup, engine::Component) {
  SB_FIELD(destroyFx);
  SB_METHOD(EnableCollider);
}

}  // namespace game
