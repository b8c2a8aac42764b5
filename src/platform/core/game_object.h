#pragma once
// A scene object: name, layer, tag, active flag, a Transform and components.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace engine {

class Component;
class Transform;
class Scene;
struct TypeInfo;

class GameObject : public Object {
 public:
  ~GameObject() override;

  // Creates an empty object at the root of the active scene (or of `scene`).
  static GameObject* Create(const std::string& name, Scene* scene = nullptr);
  // Finds an active object by name, or by a '/'-separated path from a root.
  static GameObject* Find(const std::string& nameOrPath);

  std::string name;
  std::string tag = "Untagged";

  int layer() const { return layer_; }
  void SetLayer(int layer) {
    if (layer != layer_) ++layerChanges_;
    layer_ = layer;
  }
  // Counts layer changes of every object (the physics layer's queries check it).
  static uint64_t layerChanges() { return layerChanges_; }
  bool CompareTag(const std::string& t) const { return tag == t; }

  Transform* transform() const { return transform_; }
  Scene* scene() const { return scene_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  bool woken() const { return woken_; }
  void SetActive(bool active);

  template <class T> T* AddComponent() {
    auto owned = std::make_unique<T>();
    T* raw = owned.get();
    Attach(std::move(owned));
    return raw;
  }
  // Adds a component made by the type registry.
  Component* AddComponent(const TypeInfo& type);

  template <class T> T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyPending()) return t;
    return nullptr;
  }
  template <class T> std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyPending()) out.push_back(t);
    return out;
  }
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T> T* GetComponentInParent() const;

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class World;
  friend class Scene;
  friend class Transform;
  friend class Component;
  GameObject() = default;
  void Attach(std::unique_ptr<Component> component);
  void CollectSubtree(std::vector<GameObject*>& out, bool includeInactive) const;

  int layer_ = 0;
  static inline uint64_t layerChanges_ = 0;
  bool activeSelf_ = true;
  bool woken_ = false;  // part of the live world: activation changes run lifecycle calls
  Transform* transform_ = nullptr;
  Scene* scene_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T> T* GameObject::GetComponentInChildren(bool includeInactive) const {
  std::vector<GameObject*> objs;
  CollectSubtree(objs, includeInactive);
  for (GameObject* o : objs)
    if (T* t = o->GetComponent<T>()) return t;
  return nullptr;
}

template <class T> std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<GameObject*> objs;
  CollectSubtree(objs, includeInactive);
  std::vector<T*> out;
  for (GameObject* o : objs)
    for (T* t : o->GetComponents<T>()) out.push_back(t);
  return out;
}

}  // namespace engine

namespace engine {
template <class T> T* Component::GetComponent() const { return gameObject_->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T> T* Component::GetComponentInParent() const { return gameObject_->GetComponentInParent<T>(); }
template <class T> std::vector<T*> Component::GetComponents() const { return gameObject_->GetComponents<T>(); }
template <class T> std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
  return gameObject_->GetComponentsInChildren<T>(includeInactive);
}
}  // namespace engine

#include "platform/core/transform.h"
