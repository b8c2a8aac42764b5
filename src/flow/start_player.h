#pragma once
// A level's start group: before its first frame it hands its children to the top level of the
// scene (keeping their place in the world), removes itself and, with `spawnWeapon`, hands the
// player the sword.
#include "platform/core/component.h"

namespace game {

class StartPlayer : public engine::Component {
 public:
  bool spawnWeapon = false;

  void Start() override;
};

}  // namespace game
