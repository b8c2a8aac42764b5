#pragma once
// What the player's own components hand to the held weapons, whose folder sits
// above the player's: the weapons bind these hooks when they are created.
#include "platform/core/hook.h"

namespace game {

struct PlayerActions {
  // "Fire1" pressed: PlayerPowers.FireGun.
  static inline engine::Hook<void()> fireGun;
  // The player died: Sword.RemoveSword when a sword is in hand.
  static inline engine::Hook<void()> removeSword;
};

}  // namespace game
