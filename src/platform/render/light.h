#pragma once
// The scene's directional light: it shines along its object's +Z. The first enabled light is used.
#include <vector>

#include "platform/core/component.h"
#include "platform/math/mathf.h"

namespace engine {

class Light : public Component {
 public:
  Color color{1.0f, 0.96f, 0.9f, 1.0f};
  float intensity = 1.0f;
  bool shadows = true;          // drawn when the quality preset has shadows
  float shadowStrength = 0.8f;  // 0: no darkening, 1: only ambient light in the shadow

  static Light* main();
  Vector3 direction() const;    // the way the light travels (world)

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
