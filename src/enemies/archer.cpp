/*
 * Registers Archer as a component without fields or callable methods.
 */
#include "enemies/archer.h"

#include "platform/data/registry.h"

namespace game {

SB_REGISTER_COMPONENT(Archer, engine::Component) {}

}  // namespace game
