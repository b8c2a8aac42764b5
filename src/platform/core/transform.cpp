/*
 * Stores each pose in parent space and derives the world values on demand. World-space setters
 * convert through the parent, store local values and mark the whole subtree dirty; the getters
 * call UpdateWorld, which refreshes the parent chain first. Scale is combined per axis, so shear
 * is not represented. Watched transforms also enter a shared list when marked, and SetParent keeps
 * scene ownership and the root list in step with the hierarchy.
 */
#include "platform/core/transform.h"

#include <algorithm>

#include "platform/core/scene.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"

namespace engine {

Transform::~Transform() {
  // listedMove_ is true just while this is in the shared list, so the search is skipped otherwise;
  // without the erase the list would keep a dangling pointer.
  if (listedMove_) std::erase(watchedMoves_, this);
}

void Transform::ClearWatchedMoves() {
  // The flags must be reset along with the list, or these transforms would not list themselves on
  // their next move.
  for (Transform* t : watchedMoves_) t->listedMove_ = false;
  watchedMoves_.clear();
}

// Walks on through children that are already dirty, because version_ and the watch list must
// record each change even when nobody read the world pose in between.
void Transform::MarkDirty() {
  dirty_ = true;
  ++version_;
  if (watched_ && !listedMove_) {
    listedMove_ = true;
    watchedMoves_.push_back(this);
  }
  for (Transform* c : children_) c->MarkDirty();
}

void Transform::UpdateWorld() const {
  // A clean transform has clean ancestors, since MarkDirty reaches all descendants, so stopping
  // here is enough.
  if (!dirty_) return;
  if (parent_) {
    parent_->UpdateWorld();
    worldRotation_ = parent_->worldRotation_ * localRotation_;
    worldScale_ = parent_->worldScale_ * localScale_;
    // A parent at x = 10 with scale 2 and no rotation puts a child with local x = 1 at x = 12.
    worldPosition_ = parent_->worldPosition_ + parent_->worldRotation_ * (parent_->worldScale_ * localPosition_);
  } else {
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
    worldPosition_ = localPosition_;
  }
  dirty_ = false;
}

Vector3 Transform::position() const {
  UpdateWorld();
  return worldPosition_;
}
Quaternion Transform::rotation() const {
  UpdateWorld();
  return worldRotation_;
}
Vector3 Transform::lossyScale() const {
  UpdateWorld();
  return worldScale_;
}

// Divides per axis and gives 0 where the divisor is nearly zero, so a flattened parent axis yields
// no infinities or NaNs.
static Vector3 SafeDiv(const Vector3& a, const Vector3& b) {
  auto d = [](float x, float y) { return std::abs(y) < 1e-12f ? 0.0f : x / y; };
  return Vector3(d(a.x, b.x), d(a.y, b.y), d(a.z, b.z));
}

void Transform::SetPosition(const Vector3& p) {
  if (parent_) {
    parent_->UpdateWorld();
    // Undoes the steps of UpdateWorld in reverse: subtract the position, unrotate, unscale. With
    // the parent at x = 10 and scale 2, world x = 12 becomes local x = 1.
    localPosition_ = SafeDiv(glm::inverse(parent_->worldRotation_) * (p - parent_->worldPosition_), parent_->worldScale_);
  } else {
    localPosition_ = p;
  }
  MarkDirty();
}

void Transform::SetRotation(const Quaternion& q) {
  // Normalising keeps rounding errors from building up when rotations are read, multiplied and
  // written back repeatedly.
  localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : glm::normalize(q);
  MarkDirty();
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
  // Both at once: one walk over the children instead of two (the physics writes every body).
  if (parent_) {
    parent_->UpdateWorld();
    localPosition_ = SafeDiv(glm::inverse(parent_->worldRotation_) * (p - parent_->worldPosition_), parent_->worldScale_);
    localRotation_ = glm::normalize(glm::inverse(parent_->worldRotation_) * q);
  } else {
    localPosition_ = p;
    localRotation_ = glm::normalize(q);
  }
  MarkDirty();
}

void Transform::SetLocalPosition(const Vector3& p) {
  localPosition_ = p;
  MarkDirty();
}
void Transform::SetLocalRotation(const Quaternion& q) {
  localRotation_ = glm::normalize(q);
  MarkDirty();
}
void Transform::SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q) {
  localPosition_ = p;
  localRotation_ = q;
  MarkDirty();
}
void Transform::SetLocalScale(const Vector3& s) {
  localScale_ = s;
  MarkDirty();
}

void Transform::Translate(const Vector3& delta, bool worldSpace) {
  // A local delta is turned by this rotation but not scaled, so its length stays in world units.
  SetPosition(position() + (worldSpace ? delta : rotation() * delta));
}

// A world-space turn multiplies from the left, about the world axes; a local one from the right,
// about the transform's own axes.
void Transform::Rotate(const Vector3& eulerDegrees, bool worldSpace) {
  Quaternion r = Euler(eulerDegrees);
  if (worldSpace)
    SetRotation(r * rotation());
  else
    SetLocalRotation(localRotation_ * r);
}

// The offset from the point and the orientation turn by the same r, so the same side keeps facing
// the point.
void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
  Quaternion r = AngleAxis(degrees, axis);
  SetPosition(point + r * (position() - point));
  SetRotation(r * rotation());
}

void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
  Vector3 d = target - position();
  // A target at this position gives no direction, so the rotation stays as it is.
  if (glm::dot(d, d) < 1e-12f) return;
  SetRotation(LookRotation(d, worldUp));
}

Vector3 Transform::TransformPoint(const Vector3& p) const {
  UpdateWorld();
  return worldPosition_ + worldRotation_ * (worldScale_ * p);
}
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
  UpdateWorld();
  return SafeDiv(glm::inverse(worldRotation_) * (p - worldPosition_), worldScale_);
}
Vector3 Transform::InverseTransformDirection(const Vector3& d) const { return glm::inverse(rotation()) * d; }
Vector3 Transform::TransformVector(const Vector3& v) const {
  UpdateWorld();
  return worldRotation_ * (worldScale_ * v);
}

Matrix4 Transform::localToWorldMatrix() const {
  UpdateWorld();
  Matrix4 m = glm::mat4_cast(worldRotation_);
  // Scaling the columns applies the scale before the rotation, which matches TransformPoint.
  m[0] *= worldScale_.x;
  m[1] *= worldScale_.y;
  m[2] *= worldScale_.z;
  m[3] = Vector4(worldPosition_, 1.0f);
  return m;
}
Matrix4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

void Transform::SetParent(Transform* newParent, bool keepWorld) {
  if (newParent == parent_) return;
  for (Transform* p = newParent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  // Read before the links change; afterwards these would be composed from the new parent.
  Vector3 wp = position();
  Quaternion wr = rotation();
  Vector3 ws = lossyScale();
  GameObject* go = gameObject();
  Scene* scene = go->scene();
  ++reparents_;
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  } else if (scene) {
    scene->RemoveRoot(go);
  }
  parent_ = newParent;
  if (parent_) {
    parent_->children_.push_back(this);
    // A child lives in its parent's scene.
    Scene* target = parent_->gameObject()->scene();
    if (target != scene) {
      std::vector<Transform*> sub;
      // Scenes own objects one by one, so the whole subtree, inactive objects included, is handed
      // over object by object.
      Traverse(sub);
      for (Transform* t : sub) t->gameObject()->scene()->TransferOwnership(t->gameObject(), target);
    }
  } else if (scene) {
    scene->AddRoot(go);
  }
  if (keepWorld) {
    if (parent_) {
      Vector3 ps = parent_->lossyScale();
      // World scale 6 under a parent of scale 2 becomes local scale 3.
      localScale_ = SafeDiv(ws, ps);
    } else {
      localScale_ = ws;
    }
    dirty_ = true;
    SetRotation(wr);
    SetPosition(wp);
  }
  // Needed when keepWorld is false: the local pose is unchanged, but the world pose now comes from
  // another parent.
  MarkDirty();
  // The new parent may be active where the old one was not, or the reverse, so the components'
  // live state is worked out again.
  World::Get().RefreshActivation(go);
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

// Each part picks the first live child of that name without backtracking: with two children "A",
// of which only the second has a "B", "A/B" finds nothing. An empty path or a "." part stays on
// the current transform.
Transform* Transform::Find(const std::string& path) const {
  const Transform* cur = this;
  size_t start = 0;
  while (cur && start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    Transform* next = nullptr;
    if (part.empty() || part == ".") {
      next = const_cast<Transform*>(cur);
    } else {
      for (Transform* c : cur->children_)
        if (c->gameObject()->name == part && !c->gameObject()->IsDestroyPending()) {
          next = c;
          break;
        }
    }
    cur = next;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<Transform*>(cur);
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

int Transform::GetSiblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : std::vector<Transform*>{};
  if (parent_) {
    auto it = std::find(list.begin(), list.end(), this);
    return static_cast<int>(it - list.begin());
  }
  if (Scene* s = gameObject()->scene()) {
    auto& roots = s->rootObjects();
    auto it = std::find(roots.begin(), roots.end(), gameObject());
    return static_cast<int>(it - roots.begin());
  }
  return 0;
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  // The index counts positions after the removal: moving A to 2 in A, B, C, D gives B, C, A, D.
  index = std::clamp(index, 0, static_cast<int>(sib.size()));
  sib.insert(sib.begin() + index, this);
}

void Transform::Traverse(std::vector<Transform*>& out, bool includeInactive) {
  // An inactive object leaves out its whole subtree.
  if (!includeInactive && !gameObject()->activeSelf()) return;
  out.push_back(this);
  for (Transform* c : children_) c->Traverse(out, includeInactive);
}

std::string Transform::GetPath() const {
  std::string p = gameObject()->name;
  for (Transform* t = parent_; t; t = t->parent_) p = t->gameObject()->name + "/" + p;
  return p;
}

SB_REGISTER_COMPONENT(Transform, Component) {}

}  // namespace engine
