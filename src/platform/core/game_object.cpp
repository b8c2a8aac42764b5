/*
 * Creates, finds and activates game objects and attaches their components, leaving the resulting
 * state changes to the World. Attach reports a component to the World at once if the object is
 * woken, and otherwise only stores it.
 */
#include "platform/core/game_object.h"

#include <algorithm>

#include "platform/core/scene.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"

namespace engine {

GameObject::~GameObject() = default;

GameObject* GameObject::Create(const std::string& name, Scene* scene) {
  if (!scene) scene = World::Get().activeScene();
  GameObject* go = scene->NewObject(name);
  scene->AddRoot(go);
  // Set before any later AddComponent, so that components added to this object are refreshed
  // immediately.
  go->woken_ = true;
  World::Get().MarkOrderDirty();
  return go;
}

GameObject* GameObject::Find(const std::string& nameOrPath) {
  World& w = World::Get();
  for (Scene* s : {w.activeScene(), w.persistentScene()}) {
    if (!s) continue;
    if (nameOrPath.find('/') != std::string::npos) {
      // An inactive match ends the search in this scene only; the persistent scene is still tried.
      if (GameObject* go = s->FindByPath(nameOrPath); go && go->activeInHierarchy()) return go;
      continue;
    }
    for (GameObject* go : s->AllObjectsInOrder(false))
      if (go->name == nameOrPath && !go->IsDestroyPending()) return go;
  }
  return nullptr;
}

bool GameObject::activeInHierarchy() const {
  // One inactive ancestor is enough to make the object inactive, whatever its own flag says.
  for (Transform* t = transform_; t; t = t->parent())
    if (!t->gameObject()->activeSelf_) return false;
  return true;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  World::Get().RefreshActivation(this);
}

Component* GameObject::AddComponent(const TypeInfo& type) {
  if (!type.create) return nullptr;
  auto c = type.create();
  Component* raw = c.get();
  Attach(std::move(c));
  return raw;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
  Component* c = component.get();
  // The owner is set before the refresh, so code run by it can already use gameObject().
  c->gameObject_ = this;
  components_.push_back(std::move(component));
  World::Get().MarkOrderDirty();
  if (woken_) World::Get().RefreshComponent(c);
}

void GameObject::CollectSubtree(std::vector<GameObject*>& out, bool includeInactive) const {
  std::vector<Transform*> ts;
  transform_->Traverse(ts, includeInactive);
  // Results are appended to out, and objects awaiting destruction are left out.
  for (Transform* t : ts)
    if (!t->gameObject()->IsDestroyPending()) out.push_back(t->gameObject());
}

}  // namespace engine
