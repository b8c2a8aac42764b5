#include "platform/fx/fabrik_solver.h"

#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/data/registry.h"

namespace engine {

namespace {

// The unit normal of the plane bone i bends in with its neighbours (`dirs` are the bone
// vectors); `fallback` when the chain is straight there.
Vector3 BendSide(const std::vector<Vector3>& dirs, size_t i, const Vector3& fallback) {
  const Vector3 d = Normalized(dirs[i]);
  Vector3 n(0.0f);
  if (i + 1 < dirs.size()) n = glm::cross(d, Normalized(dirs[i + 1]));
  if (Magnitude(n) < 1e-3f && i > 0) n = glm::cross(Normalized(dirs[i - 1]), d);
  if (Magnitude(n) < 1e-3f) n = ProjectOnPlane(fallback, d);
  return Normalized(n);
}

// The rotation that takes the frame (dir, side) onto (dir2, side2); both pairs orthonormal.
Quaternion AlignFrames(const Vector3& dir, const Vector3& side, const Vector3& dir2, const Vector3& side2) {
  const glm::mat3 a(dir, side, glm::cross(dir, side));
  const glm::mat3 b(dir2, side2, glm::cross(dir2, side2));
  return glm::normalize(glm::quat_cast(b * glm::transpose(a)));
}

}  // namespace

SB_REGISTER_COMPONENT(FabrikSolver, engine::Component) {
  SB_FIELD(chainLength);
  SB_FIELD(target);
  SB_FIELD(pole);
  SB_FIELD(iterations);
  SB_FIELD(delta);
  SB_FIELD(solve);
  SB_FIELD(matchTargetRotation);
}

void FabrikSolver::Awake() { Init(); }

Quaternion FabrikSolver::RootRotation() const {
  Transform* r = root_.get();
  return r ? r->rotation() : Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
}

bool FabrikSolver::ChainIntact() const {
  if (builtLength_ != chainLength || bones_.empty()) return false;
  for (size_t i = 0; i < bones_.size(); ++i) {
    if (!boneRefs_[i]) return false;
    if (i > 0 && bones_[i]->parent() != bones_[i - 1]) return false;  // re-parented since
  }
  return true;
}

void FabrikSolver::Init() {
  builtLength_ = chainLength;
  solved_ = false;
  bones_.clear();
  boneRefs_.clear();
  Transform* t = transform();
  std::vector<Transform*> up{t};
  for (int i = 0; i < chainLength && up.back()->parent(); ++i) up.push_back(up.back()->parent());
  if (static_cast<int>(up.size()) - 1 < chainLength)
    Log::Warning("FabrikSolver on \"" + gameObject()->name + "\": chain of " + std::to_string(chainLength) +
                 " bones but only " + std::to_string(up.size() - 1) + " parents; using those");
  bones_.assign(up.rbegin(), up.rend());
  for (Transform* b : bones_) boneRefs_.emplace_back(b);
  root_ = Ref<Transform>(bones_.front()->parent());

  const Quaternion rootInv = glm::inverse(RootRotation());
  const size_t n = bones_.size();
  lengths_.assign(n > 0 ? n - 1 : 0, 0.0f);
  startDirs_.assign(lengths_.size(), Vector3(0.0f));
  startSides_.assign(lengths_.size(), Vector3(1.0f, 0.0f, 0.0f));
  startRots_.assign(n, Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
  points_.assign(n, Vector3(0.0f));
  total_ = 0.0f;
  for (size_t i = 0; i < n; ++i) {
    startRots_[i] = rootInv * bones_[i]->rotation();
    if (i + 1 < n) {
      Vector3 d = bones_[i + 1]->position() - bones_[i]->position();
      lengths_[i] = Magnitude(d);
      startDirs_[i] = rootInv * d;
      total_ += lengths_[i];
    }
  }
  for (size_t i = 0; i < startDirs_.size(); ++i)
    if (Magnitude(startDirs_[i]) > 1e-6f) startSides_[i] = BendSide(startDirs_, i, Vector3(1.0f, 0.0f, 0.0f));
  builtTarget_ = target.get();
  if (builtTarget_) startTargetRot_ = rootInv * builtTarget_->rotation();
}

float FabrikSolver::TotalChainLength() {
  if (!ChainIntact()) Init();
  return total_;
}

const std::vector<Transform*>& FabrikSolver::bones() {
  if (!ChainIntact()) Init();
  return bones_;
}

void FabrikSolver::LateUpdate() {
  if (solve) Solve();
}

void FabrikSolver::Solve() {
  Transform* goal = target.get();
  if (!goal) return;
  if (!ChainIntact()) Init();
  if (goal != builtTarget_) {
    builtTarget_ = goal;
    startTargetRot_ = glm::inverse(RootRotation()) * goal->rotation();
  }
  const size_t n = bones_.size();
  if (n < 2) return;

  const Vector3 goalPos = goal->position();
  // A tip already within `delta` of its target stays as it is, unless the pole moved about the
  // chain since the last solve (a standing leg costs nothing).
  Transform* poleT = pole.get();
  const Vector3 poleLocal = poleT ? glm::inverse(RootRotation()) * (poleT->position() - bones_[0]->position()) : Vector3(0.0f);
  const Vector3 miss0 = bones_[n - 1]->position() - goalPos;
  if (solved_ && glm::dot(miss0, miss0) < delta * delta && (!poleT || Magnitude(poleLocal - solvedPole_) < delta)) return;
  solved_ = true;
  solvedPole_ = poleLocal;

  for (size_t i = 0; i < n; ++i) points_[i] = bones_[i]->position();
  const Vector3 base = points_[0];
  const Vector3 toGoal = goalPos - base;

  if (glm::dot(toGoal, toGoal) >= total_ * total_) {
    // Out of reach: stretch straight toward the target.
    const Vector3 dir = Normalized(toGoal);
    for (size_t i = 1; i < n; ++i) points_[i] = points_[i - 1] + dir * lengths_[i - 1];
  } else {
    const float tol2 = delta * delta;
    // A chain lying on the line to its target has no side to bend to; give it one
    // (toward the pole, else the root's forward) so the reaching passes can fold it.
    const Vector3 axis = Normalized(toGoal);
    Vector3 side(0.0f);
    if (Transform* p = pole.get()) side = ProjectOnPlane(p->position() - base, axis);
    if (Magnitude(side) < 1e-5f) side = ProjectOnPlane(RootRotation() * Vector3(0, 0, 1), axis);
    if (Magnitude(side) < 1e-5f) side = ProjectOnPlane(RootRotation() * Vector3(1, 0, 0), axis);
    side = Normalized(side);
    for (size_t i = 1; i + 1 < n; ++i) {
      const Vector3 off = ProjectOnPlane(points_[i] - base, axis);
      if (Magnitude(off) < 1e-4f * total_) points_[i] += side * (0.01f * total_);
    }
    for (int it = 0; it < iterations; ++it) {
      // Backward: pin the tip on the target and pull each bone after it.
      points_[n - 1] = goalPos;
      for (size_t i = n - 1; i-- > 1;)
        points_[i] = points_[i + 1] + Normalized(points_[i] - points_[i + 1]) * lengths_[i];
      // Forward: pin the top back on its base.
      for (size_t i = 1; i < n; ++i)
        points_[i] = points_[i - 1] + Normalized(points_[i] - points_[i - 1]) * lengths_[i - 1];
      const Vector3 miss = points_[n - 1] - goalPos;
      if (glm::dot(miss, miss) < tol2) break;
    }
  }

  if (Transform* p = pole.get()) {
    // Swing every inner joint about the line through its neighbours to the pole's side.
    const Vector3 polePos = p->position();
    for (size_t i = 1; i + 1 < n; ++i) {
      const Vector3 axis = Normalized(points_[i + 1] - points_[i - 1]);
      if (axis == Vector3(0.0f)) continue;
      const Vector3 joint = ProjectOnPlane(points_[i] - points_[i - 1], axis);
      const Vector3 wanted = ProjectOnPlane(polePos - points_[i - 1], axis);
      if (Magnitude(joint) < 1e-6f || Magnitude(wanted) < 1e-6f) continue;
      const float angle = SignedAngle(joint, wanted, axis);
      points_[i] = AngleAxis(angle, axis) * (points_[i] - points_[i - 1]) + points_[i - 1];
    }
  }

  // Write back top to tip: turn each bone onto its new direction and bend plane, then place the
  // next one. The plane's side keeps the one that agrees with the start pose carried along, so a
  // knee passing through straight does not flip its bones over.
  const Quaternion rootRot = RootRotation();
  const Quaternion rootInv = glm::inverse(rootRot);
  dirs_.resize(n - 1);
  for (size_t i = 0; i + 1 < n; ++i) dirs_[i] = rootInv * (points_[i + 1] - points_[i]);
  for (size_t i = 0; i + 1 < n; ++i) {
    const Vector3 dir = dirs_[i];
    if (Magnitude(dir) > 1e-6f && Magnitude(startDirs_[i]) > 1e-6f) {
      const Vector3 d0 = Normalized(startDirs_[i]), d1 = Normalized(dir);
      const Vector3 carried = FromToRotation(d0, d1) * startSides_[i];
      Vector3 side = BendSide(dirs_, i, carried);
      if (glm::dot(side, carried) < 0.0f) side = -side;
      bones_[i]->SetRotation(rootRot * (AlignFrames(d0, startSides_[i], d1, side) * startRots_[i]));
    }
    bones_[i + 1]->SetPosition(points_[i + 1]);
  }
  if (matchTargetRotation)
    bones_[n - 1]->SetRotation(goal->rotation() * glm::inverse(rootRot * startTargetRot_) * rootRot *
                               startRots_[n - 1]);
}

}  // namespace engine
