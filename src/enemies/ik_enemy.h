#pragma once
// Walks the legs of an active-ragdoll enemy. Each leg is a bone chain bent by a FABRIK solver
// toward a target; every frame this finds each foot's ideal footfall below its hip (spread
// outward and led in the direction of travel), lets a foot jump to it only once it has drifted
// far enough and its neighbour is planted, and glides every target toward its footfall with a
// lift that fades as the step completes.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/layers.h"
#include "platform/core/object.h"
#include "platform/math/mathf.h"

namespace engine {
class FabrikSolver;
class Transform;
}  // namespace engine

namespace game {

class RigidEnemy;

class IkEnemy : public engine::Component {
 public:
  // Level data
  engine::LayerMask whatIsGround;
  float heightAboveGround = 0.0f;  // rest height of the root; 0: the first leg's chain length
  std::vector<engine::Ref<engine::FabrikSolver>> legs;  // at least two
  engine::Vector3 legTargetOffset{0.0f};  // x: outward spread, in multiples of the hip's offset
  engine::Ref<engine::Transform> root;
  float legSpeed = 10.0f;
  float upAmount = 2.0f;  // lift of a foot at the start of its step, metres

  void Start() override;
  void FixedUpdate() override;  // the feet are bodies the physics meets: they step in the step

  void ForceCurrentPosition(int i);
  void CollectGarbage();
  bool OppositeLegGrounded(int leg) const;
  float CheckDistanceFromTargetPoint(int leg) const;
  void UpdateCurrentLegPosition(int leg);
  void InitLegTargets();
  void UpdateLegTargets();
  void UpdateCurrentLegPositions(float threshold);
  void LerpLegs();
  void SlowUpdate();

  // Read-outs for tools and tests.
  float thresholdDistance() const { return thresholdDistance_; }
  const std::vector<engine::Vector3>& targetPositions() const { return targetPositions_; }
  const std::vector<engine::Vector3>& currentPositions() const { return currentPositions_; }
  const std::vector<float>& legProgress() const { return legProgress_; }
  engine::Vector3 currentVelocity() const { return currentVelocity_; }
  // Direct access to the per-leg state, for tests of the stepping rule.
  void SetLegState(int leg, engine::Vector3 target, engine::Vector3 current, float progress);

 private:
  bool LegsReady() const;

  std::vector<engine::Ref<engine::Transform>> legTargets_;
  std::vector<engine::Vector3> targetPositions_;
  std::vector<engine::Vector3> currentPositions_;
  float thresholdDistance_ = 0.0f;
  std::vector<float> legProgress_;
  engine::Ref<RigidEnemy> rigidEnemy_;
  engine::Vector3 currentVelocity_{0.0f};
};

}  // namespace game
