/*
 * Enabled lights sit in one shared list, joined in OnEnable and left in OnDisable, and main()
 * answers from it. The block at the end names the fields registered for data.
 */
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
  SB_FIELD(color);
  SB_FIELD(intensity);
  SB_FIELD(shadows);
  SB_FIELD(shadowStrength);
}

}  // namespace engine
