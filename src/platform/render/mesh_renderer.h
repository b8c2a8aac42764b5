#pragma once
// Draws a mesh with a material at its object's transform.
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

namespace engine {

class MeshRenderer : public Component {
 public:
  std::shared_ptr<Mesh> mesh;          // level data: "cube", "sphere", ... or a mesh file
  std::shared_ptr<Material> material;  // level data: "materials/x.json"; null draws plain grey
  bool castShadows = true;

  // The material shared with every other user (changing it changes them all).
  const std::shared_ptr<Material>& sharedMaterial() const { return material; }

  void OnEnable() override;
  void OnDisable() override;

  // Every enabled renderer on an active object, in the order they were enabled.
  static const std::vector<MeshRenderer*>& All();
};

}  // namespace engine
