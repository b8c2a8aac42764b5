#include "platform/render/mesh_renderer.h"

#include <algorithm>

#include "platform/data/registry.h"

namespace engine {

namespace {
std::vector<MeshRenderer*>& List() {
  static std::vector<MeshRenderer*> list;
  return list;
}
}  // namespace

void MeshRenderer::OnEnable() { List().push_back(this); }
void MeshRenderer::OnDisable() { List().erase(std::remove(List().begin(), List().end(), this), List().end()); }
const std::vector<MeshRenderer*>& MeshRenderer::All() { return List(); }

SB_REGISTER_COMPONENT(MeshRenderer, Component) {
  SB_FIELD(mesh);
  SB_FIELD(material);
  SB_FIELD(castShadows);
}

}  // namespace engine
