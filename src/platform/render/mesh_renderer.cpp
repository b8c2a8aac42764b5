/*
 * Keeps the shared list of enabled mesh renderers, which each one joins in OnEnable and leaves in
 * OnDisable, and registers the component's data fields.
 */
#include "platform/render/mesh_renderer.h"

#include <algorithm>

#include "platform/data/registry.h"

#include "platform/core/enabled_list.h"

namespace engine {

using Enabled = EnabledList<MeshRenderer>;

void MeshRenderer::OnEnable() { Enabled::Add(this); }
void MeshRenderer::OnDisable() { Enabled::Remove(this); }
const std::vector<MeshRenderer*>& MeshRenderer::All() { return Enabled::All(); }

SB_REGISTER_COMPONENT(MeshRenderer, Component) {
  SB_FIELD(mesh);
  SB_FIELD(material);
  SB_FIELD(castShadows);
}

}  // namespace engine
