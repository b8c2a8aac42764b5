#include "weapons/manipulate.h"

#include "platform/data/registry.h"

namespace game {

// Registers the action base with its Activate method; derived classes supply the action.
SB_REGISTER_COMPONENT(Manipulate, engine::Component) { SB_METHOD(Activate); }

}  // namespace game
