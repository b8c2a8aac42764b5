#pragma once
// Triangle meshes: the built-in primitives and meshes read from files (an OBJ subset, see
// docs/render.md). A mesh is a shared asset; its GPU copy is made when it is first drawn.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/mathf.h"

namespace engine {

enum class PrimitiveType { Cube, Sphere, Capsule, Cylinder, Plane, Quad };

struct MeshVertex {
  Vector3 position{0.0f};
  Vector3 normal{0.0f, 1.0f, 0.0f};
  Vector2 uv{0.0f};
};

class Mesh {
 public:
  // "cube", "sphere", "capsule", "cylinder", "plane", "quad" are the built-in primitives
  // (the same shared mesh every time); any other path is a mesh file under the data folder.
  static std::shared_ptr<Mesh> Load(const std::string& dataPath, std::string& error);
  static std::shared_ptr<Mesh> Primitive(PrimitiveType type);
  // Reads OBJ text (v, vt, vn, f; polygons become fans). `label` names the source in errors.
  static std::shared_ptr<Mesh> FromObj(const std::string& text, const std::string& label, std::string& error);

  std::string name;
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;  // three per triangle

  int triangleCount() const { return static_cast<int>(indices.size() / 3); }
  // Recomputes the bounds; call after editing vertices (also marks the GPU copy stale).
  void RecalculateBounds();
  void MarkModified() { ++version_; RecalculateBounds(); }
  const Vector3& boundsCenter() const { return boundsCenter_; }
  float boundsRadius() const { return boundsRadius_; }
  const Vector3& boundsMin() const { return boundsMin_; }
  const Vector3& boundsMax() const { return boundsMax_; }

  // Adds a triangle, wound so that its face points the way its vertex normals point.
  void AddTriangle(uint32_t a, uint32_t b, uint32_t c);

  // GPU copy, owned by the renderer (names of GL objects; 0 when not uploaded).
  struct Gpu {
    unsigned vao = 0, vbo = 0, ebo = 0;
    unsigned generation = 0;  // Window::contextGeneration() at upload
    uint64_t version = 0;     // mesh version at upload
  };
  mutable Gpu gpu;
  uint64_t version() const { return version_; }

 private:
  uint64_t version_ = 1;
  Vector3 boundsCenter_{0.0f};
  float boundsRadius_ = 0.0f;
  Vector3 boundsMin_{0.0f};
  Vector3 boundsMax_{0.0f};
};

}  // namespace engine
