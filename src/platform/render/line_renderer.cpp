/*
 * Keeps the enabled lines in a shared list, which All() hands to the render passes, and stores the
 * points they draw. SetPosition changes only existing points, so the count must be set first.
 */
#include "platform/render/line_renderer.h"

#include <algorithm>

#include "platform/core/enabled_list.h"
#include "platform/core/transform.h"
#include "platform/data/registry.h"

namespace engine {

using Enabled = EnabledList<LineRenderer>;

void LineRenderer::OnEnable() { Enabled::Add(this); }
void LineRenderer::OnDisable() { Enabled::Remove(this); }
const std::vector<LineRenderer*>& LineRenderer::All() { return Enabled::All(); }

void LineRenderer::SetPosition(int index, const Vector3& p) {
  if (index >= 0 && index < positionCount()) positions[index] = p;
}

Vector3 LineRenderer::GetPosition(int index) const {
  return index >= 0 && index < positionCount() ? positions[index] : Vector3(0.0f);
}

// The transform is applied at each call, so local points follow the object as it moves. The result
// is a copy, which the caller may alter freely.
std::vector<Vector3> LineRenderer::WorldPositions() const {
  if (useWorldSpace) return positions;
  std::vector<Vector3> out;
  out.reserve(positions.size());
  for (const auto& p : positions) out.push_back(transform()->TransformPoint(p));
  return out;
}

SB_REGISTER_COMPONENT(LineRenderer, Component) {
  SB_FIELD(positions);
  SB_FIELD(startWidth);
  SB_FIELD(endWidth);
  SB_FIELD(widthMultiplier);
  SB_FIELD(startColor);
  SB_FIELD(endColor);
  SB_FIELD(useWorldSpace);
}

}  // namespace engine
