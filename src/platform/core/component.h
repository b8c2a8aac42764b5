#pragma once
// Behaviour attached to a GameObject. The engine calls the lifecycle methods;
// see docs/engine.md for their order.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/object.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
struct Collision;
struct TypeInfo;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool value);
  // Enabled, on an active object, and woken.
  bool isActiveAndEnabled() const { return live_; }

  // Lifecycle
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // The base versions do nothing, and say so once: the world then leaves the component out of
  // that phase (an override that calls them would be left out too: call none of these three).
  virtual void Update() { PhaseUnused(kUpdatePhase); }
  virtual void LateUpdate() { PhaseUnused(kLateUpdatePhase); }
  virtual void FixedUpdate() { PhaseUnused(kFixedUpdatePhase); }
  enum Phase { kFixedUpdatePhase = 0, kUpdatePhase = 1, kLateUpdatePhase = 2 };
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionStay(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}
  virtual void OnTriggerEnter(Collider*) {}
  virtual void OnTriggerStay(Collider*) {}
  virtual void OnTriggerExit(Collider*) {}

  // Delayed calls of a registered method by name, in scaled time.
  void Invoke(const std::string& method, float delay);
  void InvokeRepeating(const std::string& method, float time, float repeatRate);
  void CancelInvoke();
  void CancelInvoke(const std::string& method);
  bool IsInvoking(const std::string& method) const;
  bool IsInvoking() const;

  // Calls a registered no-argument method by name now; false if there is none.
  bool SendMessage(const std::string& method);

  template <class T> T* GetComponent() const;
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T> T* GetComponentInParent() const;
  template <class T> std::vector<T*> GetComponents() const;
  template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

  // The registered type of this component (null if the type was never registered).
  const TypeInfo* type() const;
  const std::string& typeName() const;

  bool started() const { return started_; }

 private:
  friend class GameObject;
  friend class World;
  friend class Scene;
  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool live_ = false;     // OnEnable called and not yet OnDisable
  bool started_ = false;
  mutable const TypeInfo* type_ = nullptr;
  uint8_t unusedPhases_ = 0;  // a bit per Phase whose method is the base one

  void PhaseUnused(Phase phase);
};

}  // namespace engine

#include "platform/core/game_object.h"
