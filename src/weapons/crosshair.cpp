#include "weapons/crosshair.h"

#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/data/registry.h"

namespace game {

void Crosshair::Awake() { Instance = this; }

void Crosshair::ChangeCrosshair(CrosshairMode mode) {
  // Hide every active object below the crosshair (not the crosshair's own object), then show the
  // look asked for. Parts of a hidden look are not active and keep their state, so a look shows
  // whole when it is switched on.
  std::vector<engine::Transform*> active;
  for (int i = 0; i < transform()->childCount(); ++i) transform()->GetChild(i)->Traverse(active, false);
  for (engine::Transform* t : active) t->gameObject()->SetActive(false);
  engine::GameObject* show = mode == CrosshairMode::Button ? button.get() : crosshair.get();
  if (show) show->SetActive(true);
}

SB_REGISTER_COMPONENT(Crosshair, engine::Component) {
  SB_FIELD(crosshair);
  SB_FIELD(button);
  t.Method("ChangeCrosshair", &Crosshair::ChangeCrosshairByIndex);
}

}  // namespace game
