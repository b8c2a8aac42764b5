#pragma once
// The five states of an active-ragdoll enemy's body (RigidEnemy).
#include <cstdint>

namespace game {

enum class EnemyState : int32_t {
  active = 0,      // standing, controllable
  tumbling = 1,    // leaning badly, weakened
  falling = 2,     // knocked down: the legs go limp
  recovering = 3,  // getting up
  dead = 4,
};

const char* ToString(EnemyState s);

}  // namespace game
