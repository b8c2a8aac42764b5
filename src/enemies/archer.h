#pragma once
// Marks an active-ragdoll enemy as an archer. It carries no behaviour: the controller's archer
// flag shoots the arrows (PlayerController::Launch) and the arrow does the rest (Arrow).
#include "platform/core/component.h"

namespace game {

class Archer : public engine::Component {};

}  // namespace game
