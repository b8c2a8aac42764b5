#include "platform/render/light.h"

#include <algorithm>

#include "platform/core/enabled_list.h"
#include "platform/core/transform.h"
#include "platform/data/registry.h"

namespace engine {

using Enabled = EnabledList<Light>;

void Light::OnEnable() { Enabled::Add(this); }
void Light::OnDisable() { Enabled::Remove(this); }
Light* Light::main() { return Enabled::First(); }
Vector3 Light::direction() const { return Normalized(transform()->forward()); }

SB_REGISTER_COMPONENT(Light, Component) {
  t.Field("color", &Light::color);
  t.Field("intensity", &Light::intensity);
  t.Field("shadows", &Light::shadows);
  t.Field("shadowStrength", &Light::shadowStrength);
}

}  // namespace engine
