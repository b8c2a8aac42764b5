#pragma once
// The scene's environment: ambient light, fog and the sky gradient. Set from the scene
// section "environment" and back to the defaults whenever a scene unloads.
#include <string>

#include "platform/math/mathf.h"

namespace engine {

class DataValue;

struct RenderSettings {
  // Ambient light from above and from below (sRGB); surfaces blend the two by their normal.
  static inline Color ambientSky{0.52f, 0.58f, 0.68f, 1.0f};
  static inline Color ambientGround{0.30f, 0.28f, 0.27f, 1.0f};
  static inline float ambientIntensity = 1.0f;

  static inline bool fog = true;
  static inline Color fogColor{0.72f, 0.78f, 0.86f, 1.0f};
  static inline float fogStart = 40.0f;  // metres: linear fog from start to end
  static inline float fogEnd = 300.0f;

  static inline Color skyTop{0.28f, 0.46f, 0.74f, 1.0f};
  static inline Color skyHorizon{0.78f, 0.84f, 0.90f, 1.0f};
  static inline Color skyBottom{0.38f, 0.38f, 0.40f, 1.0f};
  static inline bool sun = true;  // a sun disc in the sky toward the light

  static void Reset();
  // {"ambient": {"sky": c, "ground": c, "intensity": x} | c, "fog": {"enabled", "color", "start",
  //  "end"}, "sky": {"top", "horizon", "bottom", "sun"}}; false with `error` on bad data.
  static bool ReadData(const DataValue& j, std::string& error);
};

}  // namespace engine
