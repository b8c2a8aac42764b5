/*
 * Keeps a scene's objects in two lists: one owns every object in no fixed order, the other points
 * at the roots in sibling order. Walks and path lookups start from the roots, so an owned object
 * that is neither a root nor below one does not turn up in them. Scene loads are only handed to
 * the World as requests, and the build list maps a name to its position.
 */
#include "platform/core/scene.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/world.h"

namespace engine {
namespace {
std::vector<std::string>& BuildList() {
  static std::vector<std::string> list;
  return list;
}
}  // namespace

// Defined here because destroying the owning pointers needs the complete GameObject type, which
// the header only forward-declares.
Scene::~Scene() = default;

// The new object is owned by the scene but is not a root yet; it needs AddRoot or a parent before
// walks can reach it.
GameObject* Scene::NewObject(const std::string& name) {
  auto go = std::unique_ptr<GameObject>(new GameObject());
  go->name = name;
  go->scene_ = this;
  auto t = std::make_unique<Transform>();
  go->transform_ = t.get();
  t->gameObject_ = go.get();
  go->components_.push_back(std::move(t));
  GameObject* raw = go.get();
  objects_.push_back(std::move(go));
  return raw;
}

void Scene::AddRoot(GameObject* go, int index) {
  // A negative index, or one at or past the end, appends.
  if (index < 0 || index >= static_cast<int>(roots_.size()))
    roots_.push_back(go);
  else
    roots_.insert(roots_.begin() + index, go);
  World::Get().MarkOrderDirty();
}

void Scene::RemoveRoot(GameObject* go) {
  roots_.erase(std::remove(roots_.begin(), roots_.end(), go), roots_.end());
  World::Get().MarkOrderDirty();
}

std::unique_ptr<GameObject> Scene::Release(GameObject* go) {
  for (auto it = objects_.begin(); it != objects_.end(); ++it) {
    if (it->get() == go) {
      // The last owner fills the gap instead of shifting the rest, so the order of objects_
      // changes. If the object is itself the last, an already emptied pointer is moved onto
      // itself, which does nothing.
      std::unique_ptr<GameObject> owned = std::move(*it);
      *it = std::move(objects_.back());
      objects_.pop_back();
      return owned;
    }
  }
  return nullptr;
}

void Scene::TransferOwnership(GameObject* go, Scene* target) {
  if (target == this) return;
  auto owned = Release(go);
  if (!owned) return;
  go->scene_ = target;
  target->objects_.push_back(std::move(owned));
}

std::vector<GameObject*> Scene::AllObjectsInOrder(bool includeInactive) const {
  std::vector<Transform*> ts;
  ts.reserve(objects_.size());
  for (GameObject* r : roots_) r->transform()->Traverse(ts, includeInactive);
  std::vector<GameObject*> out;
  out.reserve(ts.size());
  for (Transform* t : ts) out.push_back(t->gameObject());
  return out;
}

// "/A/B/C" looks for a root "A" and then "B/C" below it. If that root lacks the rest, the next
// root of the same name is tried.
GameObject* Scene::FindByPath(const std::string& path) const {
  std::string p = path;
  if (!p.empty() && p[0] == '/') p = p.substr(1);
  size_t slash = p.find('/');
  std::string first = p.substr(0, slash);
  for (GameObject* r : roots_) {
    if (r->name != first || r->IsDestroyPending()) continue;
    if (slash == std::string::npos) return r;
    if (Transform* t = r->transform()->Find(p.substr(slash + 1))) return t->gameObject();
  }
  return nullptr;
}

void SceneManager::LoadScene(const std::string& name) { World::Get().RequestLoad(name, GetBuildIndexByName(name)); }

void SceneManager::LoadScene(int buildIndex) {
  World::Get().RequestLoad(GetSceneNameByBuildIndex(buildIndex), buildIndex);
}

void SceneManager::ReloadActiveScene() {
  Scene* s = GetActiveScene();
  if (!s) return;
  World::Get().RequestLoad(s->name(), s->buildIndex());
}

Scene* SceneManager::GetActiveScene() { return World::Get().activeScene(); }
int SceneManager::sceneCountInBuildSettings() { return static_cast<int>(BuildList().size()); }

std::string SceneManager::GetSceneNameByBuildIndex(int index) {
  if (index < 0 || index >= static_cast<int>(BuildList().size())) return "";
  return BuildList()[index];
}

int SceneManager::GetBuildIndexByName(const std::string& name) {
  auto& l = BuildList();
  auto it = std::find(l.begin(), l.end(), name);
  return it == l.end() ? -1 : static_cast<int>(it - l.begin());
}

void SceneManager::SetBuildList(std::vector<std::string> names) { BuildList() = std::move(names); }
const std::vector<std::string>& SceneManager::buildList() { return BuildList(); }

// A child may be passed: the root above it moves, with its whole tree.
void DontDestroyOnLoad(GameObject* go) {
  if (!go) return;
  World::Get().MoveToPersistent(go->transform()->root()->gameObject());
}

}  // namespace engine
