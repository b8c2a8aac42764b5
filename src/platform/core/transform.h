#pragma once
// Position, rotation and scale in a parent/child hierarchy. World values are
// composed from the parent chain and cached until something above changes.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/math/mathf.h"

namespace engine {

class Transform : public Component {
 public:
  // World space
  Vector3 position() const;
  void SetPosition(const Vector3& p);
  Quaternion rotation() const;
  void SetRotation(const Quaternion& q);
  Vector3 eulerAngles() const { return EulerAngles(rotation()); }
  void SetEulerAngles(const Vector3& e) { SetRotation(Euler(e)); }
  Vector3 lossyScale() const;
  void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

  // Parent space
  const Vector3& localPosition() const { return localPosition_; }
  void SetLocalPosition(const Vector3& p);
  const Quaternion& localRotation() const { return localRotation_; }
  void SetLocalRotation(const Quaternion& q);
  // Both at once (one walk over the children). The rotation is stored as given (a unit
  // quaternion), so a pose read back earlier is put back bit for bit.
  void SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q);
  Vector3 localEulerAngles() const { return EulerAngles(localRotation_); }
  void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Euler(e)); }
  const Vector3& localScale() const { return localScale_; }
  void SetLocalScale(const Vector3& s);

  Vector3 forward() const { return rotation() * Vector3(0, 0, 1); }
  Vector3 right() const { return rotation() * Vector3(1, 0, 0); }
  Vector3 up() const { return rotation() * Vector3(0, 1, 0); }
  void SetForward(const Vector3& f) { SetRotation(LookRotation(f)); }

  void Translate(const Vector3& delta, bool worldSpace = false);
  void Rotate(const Vector3& eulerDegrees, bool worldSpace = false);
  void RotateAround(const Vector3& point, const Vector3& axis, float degrees);
  void LookAt(const Vector3& target, const Vector3& worldUp = Vector3(0, 1, 0));

  Vector3 TransformPoint(const Vector3& p) const;
  Vector3 InverseTransformPoint(const Vector3& p) const;
  Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
  Vector3 InverseTransformDirection(const Vector3& d) const;
  Vector3 TransformVector(const Vector3& v) const;
  Matrix4 localToWorldMatrix() const;
  Matrix4 worldToLocalMatrix() const;

  // Hierarchy
  Transform* parent() const { return parent_; }
  // keepWorld: the world pose stays the same; otherwise the local pose stays.
  void SetParent(Transform* newParent, bool keepWorld = true);
  Transform* root();
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const { return children_.at(index); }
  const std::vector<Transform*>& children() const { return children_; }
  // Finds a descendant by a path of child names separated by '/'.
  Transform* Find(const std::string& path) const;
  bool IsChildOf(const Transform* other) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  // This transform and every descendant, parents before children, children in order.
  void Traverse(std::vector<Transform*>& out, bool includeInactive = true);
  std::string GetPath() const;

  // Increases whenever the world pose of this transform changes (also when a parent moves).
  uint64_t version() const { return version_; }

  // Watched transforms (the physics layer watches those carrying colliders or bodies) list
  // themselves, once each, whenever their world pose changes, so a subsystem can bring over just
  // what moved since it last looked instead of checking every transform it knows.
  void SetWatched(bool watched) { watched_ = watched; }
  bool watched() const { return watched_; }
  // Watched transforms moved since the last ClearWatchedMoves, each once (destroyed ones leave).
  static const std::vector<Transform*>& watchedMoves() { return watchedMoves_; }
  static void ClearWatchedMoves();
  // Counts SetParent calls that changed a parent, anywhere.
  static uint64_t reparents() { return reparents_; }

  ~Transform() override;

 private:
  friend class GameObject;
  friend class Scene;
  friend class World;
  void MarkDirty();
  void UpdateWorld() const;

  Vector3 localPosition_{0.0f};
  Quaternion localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  Vector3 localScale_{1.0f};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;

  mutable bool dirty_ = true;
  mutable Vector3 worldPosition_{0.0f};
  mutable Quaternion worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  mutable Vector3 worldScale_{1.0f};
  uint64_t version_ = 1;
  bool watched_ = false;
  bool listedMove_ = false;
  static inline std::vector<Transform*> watchedMoves_;
  static inline uint64_t reparents_ = 0;
};

}  // namespace engine

namespace engine {
template <class T> T* GameObject::GetComponentInParent() const {
  for (Transform* t = transform_; t; t = t->parent())
    if (T* c = t->gameObject()->GetComponent<T>()) return c;
  return nullptr;
}
}  // namespace engine
