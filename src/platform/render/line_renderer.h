#pragma once
// A line through points, drawn as a camera-facing ribbon whose width and colour run from the
// start to the end values.
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/math/mathf.h"

namespace engine {

class LineRenderer : public Component {
 public:
  std::vector<Vector3> positions;  // world space, or the object's space when !useWorldSpace
  float startWidth = 0.1f;
  float endWidth = 0.1f;
  float widthMultiplier = 1.0f;
  Color startColor{1.0f, 1.0f, 1.0f, 1.0f};
  Color endColor{1.0f, 1.0f, 1.0f, 1.0f};
  bool useWorldSpace = true;

  int positionCount() const { return static_cast<int>(positions.size()); }
  void SetPositionCount(int count) { positions.resize(static_cast<size_t>(std::max(0, count)), Vector3(0.0f)); }
  // Out-of-range indices are ignored (GetPosition gives zero).
  void SetPosition(int index, const Vector3& p);
  Vector3 GetPosition(int index) const;
  void SetPositions(const std::vector<Vector3>& ps) { positions = ps; }
  void SetColor(const Color& c) { startColor = endColor = c; }
  void SetWidth(float w) { startWidth = endWidth = w; }
  // The points in world space.
  std::vector<Vector3> WorldPositions() const;

  void OnEnable() override;
  void OnDisable() override;
  static const std::vector<LineRenderer*>& All();
};

}  // namespace engine
