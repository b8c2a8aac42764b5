#include "weapons/crosshair.h"

#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/data/registry.h"

namespace game {

void Crosshair::Awake() { Instance = this; }

void Crosshair::ChangeCrosshair(CrosshairMode mode) {
  // Hide every look below the crosshair (not the crosshair's own object), then show the one asked for.
  std::vector<engine::Transform*> all;
  transform()->Traverse(all, true);
  for (engine::Transform* t : all)
    if (t != transform() && t->gameObject()->activeSelf()) t->gameObject()->SetActive(false);
  engine::GameObject* show = mode == CrosshairMode::Button ? button.get() : crosshair.get();
  if (show) show->SetActive(true);
}

SB_REGISTER_COMPONENT(Crosshair, engine::Component) {
  t.Field("crosshair", &Crosshair::crosshair);
  t.Field("button", &Crosshair::button);
  t.Method("ChangeCrosshair", &Crosshair::ChangeCrosshairByIndex);
}

}  // namespace game
