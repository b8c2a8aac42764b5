/*
 * Pushes the kept settings into a newly started scene; without a GameState it returns early and
 * the first child stays as it was.
 */
#include "flow/load_settings.h"

#include "flow/game_state.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/data/registry.h"

namespace game {

void LoadSettings::Start() {
  GameState* gs = GameState::Instance.get();
  if (!gs) return;
  gs->ApplySettings();
  const auto& children = transform()->children();
  if (!children.empty()) children.front()->gameObject()->SetActive(false);
}

SB_REGISTER_COMPONENT(LoadSettings, engine::Component) {}

}  // namespace game
