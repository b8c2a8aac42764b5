#include "platform/render/light.h"

#include <algorithm>

#include "platform/core/transform.h"
#include "platform/data/registry.h"

namespace engine {

namespace {
std::vector<Light*>& List() {
  static std::vector<Light*> list;
  return list;
}
}  // namespace

void Light::OnEnable() { List().push_back(this); }
void Light::OnDisable() { List().erase(std::remove(List().begin(), List().end(), this), List().end()); }
Light* Light::main() { return List().empty() ? nullptr : List().front(); }
Vector3 Light::direction() const { return Normalized(transform()->forward()); }

SB_REGISTER_COMPONENT(Light, Component) {
  SB_FIELD(color);
  SB_FIELD(intensity);
  SB_FIELD(shadows);
  SB_FIELD(shadowStrength);
}

}  // namespace engine
