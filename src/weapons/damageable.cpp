/*
 * Finds the enemy behind a touched object by climbing its parents until one carries a live actor,
 * then picks the wanted interface from that object's components.
 */
#include "weapons/damageable.h"

#include "platform/core/game_object.h"
#include "platform/core/transform.h"

namespace game {

namespace {

EnemyActor* ActorOn(engine::GameObject* go) {
  for (const auto& component : go->components()) {
    // A component awaiting destruction no longer counts, so the climb can pass its object.
    if (component->IsDestroyPending()) continue;
    if (auto* actor = dynamic_cast<EnemyActor*>(component.get())) return actor;
  }
  return nullptr;
}

}  // namespace

engine::GameObject* EnemyActor::OwnerOf(engine::GameObject* touched) {
  for (engine::Transform* t = touched ? touched->transform() : nullptr; t; t = t->parent())
    if (engine::GameObject* go = t->gameObject(); go && ActorOn(go)) return go;
  return nullptr;
}

EnemyActor* EnemyActor::Of(engine::GameObject* touched) {
  engine::GameObject* owner = OwnerOf(touched);
  return owner ? ActorOn(owner) : nullptr;
}

Damageable* Damageable::Of(engine::GameObject* touched) {
  engine::GameObject* owner = OwnerOf(touched);
  if (!owner) return nullptr;
  // Only the nearest owner is searched; one without health ends the search rather than passing the
  // hit to a parent.
  for (const auto& component : owner->components()) {
    if (component->IsDestroyPending()) continue;
    if (auto* target = dynamic_cast<Damageable*>(component.get())) return target;
  }
  return nullptr;
}

}  // namespace game
