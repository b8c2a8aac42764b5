#include "weapons/damageable.h"

#include "platform/core/game_object.h"
#include "platform/core/transform.h"

namespace game {

Damageable* Damageable::OnRootOf(engine::GameObject* touched) {
  if (!touched) return nullptr;
  engine::GameObject* root = touched->transform()->root()->gameObject();
  if (!root) return nullptr;
  for (const auto& component : root->components()) {
    if (component->IsDestroyPending()) continue;
    if (auto* target = dynamic_cast<Damageable*>(component.get())) return target;
  }
  return nullptr;
}

}  // namespace game
