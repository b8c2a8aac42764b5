#pragma once
// The game's one seedable random generator. The numbers are computed from the
// raw Mersenne Twister output by our own code, so one seed gives the same
// sequence on every platform and standard library.
#include <cstdint>

#include "platform/math/mathf.h"

namespace engine {

class Random {
 public:
  static void InitState(uint32_t seed);  // the default state is InitState(1)
  static int Range(int a, int b);        // a inclusive, b exclusive; a when b <= a
  static float Range(float a, float b);  // both inclusive, bounds in either order
  static float value();                  // [0, 1], both inclusive
  static Vector3 insideUnitSphere();
  static Vector3 onUnitSphere();
  static Vector2 insideUnitCircle();
};

}  // namespace engine
