/*
 * Keeps per-leg state in parallel arrays: the ideal footfall, the footfall the foot is committed
 * to, and a step progress that decays from 1 toward 0. A fixed step refreshes the ideal points by
 * raycast, commits the feet that may step, then moves the solver targets, so a step chosen now
 * starts moving in the same pass. A second pass, once a second, commits feet at a smaller drift.
 * Start sizes the arrays, and the stepping code does nothing until it has.
 */
#include "enemies/ik_enemy.h"

#include "enemies/rigid_enemy.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/fx/fabrik_solver.h"
#include "platform/physics/physics.h"

namespace game {

using engine::Vector3;

namespace {
// Progress shrinks by a share of itself and only nears 0, so a foot counts as standing below a
// small value instead of at 0.
constexpr float kPlanted = 0.01f;     // a foot whose step progress is below this stands
constexpr float kLongStride = 4.0f;   // drift at which a foot steps even while its neighbour is up
}  // namespace

bool IkEnemy::LegsReady() const { return !legProgress_.empty() && legProgress_.size() == legs.size(); }

void IkEnemy::Start() {
  rigidEnemy_ = GetComponent<RigidEnemy>();
  const size_t n = legs.size();
  legTargets_.assign(n, nullptr);
  targetPositions_.assign(n, Vector3(0.0f));
  currentPositions_.assign(n, Vector3(0.0f));
  legProgress_.assign(n, 0.0f);
  InitLegTargets();
  if (heightAboveGround == 0.0f && n > 0 && legs[0]) {
    heightAboveGround = legs[0]->TotalChainLength();
    thresholdDistance_ = heightAboveGround;
  }
  UpdateLegTargets();
  // The first two feet start on their footfalls with progress 1, as if just beginning a step.
  for (int i = 0; i < 2 && i < static_cast<int>(n); ++i) UpdateCurrentLegPosition(i);
  InvokeRepeating("SlowUpdate", 1.0f, 1.0f);
}

void IkEnemy::FixedUpdate() {
  // The velocity scaled by the threshold leads the footfall: 2 m/s with a threshold of 0.9 puts it
  // 1.8 m ahead.
  currentVelocity_ = rigidEnemy_ ? rigidEnemy_->GetVelocity() * thresholdDistance_ : Vector3(0.0f);
  UpdateLegTargets();
  UpdateCurrentLegPositions(thresholdDistance_);
  LerpLegs();
}

// A fifth of the usual threshold lets small leftovers be corrected: with a threshold of 1 m, a
// foot 0.3 m off stays put in FixedUpdate but steps here.
void IkEnemy::SlowUpdate() { UpdateCurrentLegPositions(thresholdDistance_ * 0.2f); }

void IkEnemy::InitLegTargets() {
  for (size_t i = 0; i < legs.size() && i < legTargets_.size(); ++i) {
    engine::FabrikSolver* leg = legs[i].get();
    if (!leg) continue;
    engine::Transform* t = leg->transform();
    // Climbs one parent per bone of the chain to reach the hip, stopping early at the top of the
    // hierarchy.
    for (int k = 0; k < leg->chainLength && t->parent(); ++k) t = t->parent();
    legTargets_[i] = t;
  }
}

void IkEnemy::UpdateLegTargets() {
  engine::Transform* r = root.get();
  if (!r) return;
  const Vector3 rootPos = r->position();
  for (size_t i = 0; i < legTargets_.size(); ++i) {
    engine::Transform* hipBone = legTargets_[i].get();
    if (!hipBone) continue;
    const Vector3 hip = hipBone->position();
    // The ray starts 1 m above the hip and is pushed outward: a hip 0.2 m to the side of the root
    // with an x offset of 1.5 gives a start 0.5 m out. When the ray misses, the previous footfall
    // stays.
    const Vector3 origin = hip + (hip - rootPos) * legTargetOffset.x + currentVelocity_ + Vector3(0.0f, 1.0f, 0.0f);
    engine::RaycastHit hit;
    if (engine::Physics::Raycast(origin, Vector3(0.0f, -1.0f, 0.0f), hit, 50.0f, whatIsGround.value))
      targetPositions_[i] = hit.point;
  }
}

bool IkEnemy::OppositeLegGrounded(int leg) const {
  const int n = static_cast<int>(legProgress_.size());
  if (n == 0) return true;
  // The neighbour is the next leg, wrapping round: legs 0 and 1 of a pair watch each other.
  return legProgress_[(leg + 1) % n] < kPlanted;
}

float IkEnemy::CheckDistanceFromTargetPoint(int leg) const {
  return engine::Magnitude(currentPositions_[leg] - targetPositions_[leg]);
}

void IkEnemy::UpdateCurrentLegPosition(int leg) {
  currentPositions_[leg] = targetPositions_[leg];
  legProgress_[leg] = 1.0f;
}

void IkEnemy::UpdateCurrentLegPositions(float threshold) {
  if (!LegsReady()) return;
  for (int i = 0; i < static_cast<int>(legs.size()); ++i) {
    const float drift = CheckDistanceFromTargetPoint(i);
    // A standing foot waits while its neighbour is in the air, unless it has drifted 4 m or more.
    // The wait ends the pass, so later legs are not looked at either.
    if (!OppositeLegGrounded(i) && legProgress_[i] < kPlanted && drift < kLongStride) return;
    if (drift > threshold) UpdateCurrentLegPosition(i);
  }
}

void IkEnemy::LerpLegs() {
  if (!LegsReady()) return;
  const float k = engine::Mathf::EaseShare(legSpeed, engine::Time::deltaTime);
  for (size_t i = 0; i < legs.size(); ++i) {
    legProgress_[i] = engine::Mathf::Lerp(legProgress_[i], 0.0f, k);
    engine::FabrikSolver* leg = legs[i].get();
    engine::Transform* target = leg ? leg->target.get() : nullptr;
    if (!target) continue;
    // The lift fades with progress: with upAmount 2, the goal is 2 m above the footfall at
    // progress 1 and 0.5 m at 0.25.
    const Vector3 goal = currentPositions_[i] + Vector3(0.0f, upAmount * legProgress_[i], 0.0f);
    target->SetPosition(engine::Lerp(target->position(), goal, k));
  }
}

// Moves the target to the solver's own place and restarts the step. The committed footfall is
// kept, so LerpLegs glides the foot back to it.
void IkEnemy::ForceCurrentPosition(int i) {
  if (!LegsReady() || i < 0 || i >= static_cast<int>(legs.size())) return;
  legProgress_[i] = 1.0f;
  engine::FabrikSolver* leg = legs[i].get();
  if (engine::Transform* target = leg ? leg->target.get() : nullptr) target->SetPosition(leg->transform()->position());
}

void IkEnemy::CollectGarbage() {
  for (auto& leg : legs)
    if (leg && leg->target) engine::Destroy(leg->target->gameObject());
}

void IkEnemy::SetLegState(int leg, Vector3 target, Vector3 current, float progress) {
  if (!LegsReady() || leg < 0 || leg >= static_cast<int>(legs.size())) return;
  targetPositions_[leg] = target;
  currentPositions_[leg] = current;
  legProgress_[leg] = progress;
}

SB_REGISTER_COMPONENT(IkEnemy, engine::Component) {
  SB_FIELD(whatIsGround);
  SB_FIELD(heightAboveGround);
  SB_FIELD(legs);
  SB_FIELD(legTargetOffset);
  SB_FIELD(root);
  SB_FIELD(legSpeed);
  SB_FIELD(upAmount);
  SB_METHOD(SlowUpdate);
  SB_METHOD(CollectGarbage);
}

}  // namespace game
