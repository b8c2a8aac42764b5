#pragma once
// A loaded scene owns its objects; the scene manager loads scenes by name or
// build index at the end of the frame.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;
class Transform;

class Scene {
 public:
  Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
  ~Scene();
  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  const std::vector<GameObject*>& rootObjects() const { return roots_; }
  // Every object, parents before children, roots in order.
  std::vector<GameObject*> AllObjectsInOrder(bool includeInactive = true) const;
  GameObject* FindByPath(const std::string& path) const;
  size_t objectCount() const { return objects_.size(); }

  // Loader use: an object that is not yet part of the live world (no lifecycle calls until woken).
  GameObject* NewObject(const std::string& name);
  void AddRoot(GameObject* go, int index = -1);

 private:
  friend class GameObject;
  friend class Transform;
  friend class World;
  void RemoveRoot(GameObject* go);
  // Hands ownership of one object (not its children) to another scene.
  void TransferOwnership(GameObject* go, Scene* target);
  std::unique_ptr<GameObject> Release(GameObject* go);
  std::string name_;
  int buildIndex_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<GameObject*> roots_;
};

class SceneManager {
 public:
  // Both take effect at the end of the frame.
  static void LoadScene(const std::string& name);
  static void LoadScene(int buildIndex);
  // Loads the active scene afresh (by build index, or by name for a scene outside the list).
  static void ReloadActiveScene();
  static Scene* GetActiveScene();
  static int sceneCountInBuildSettings();
  static std::string GetSceneNameByBuildIndex(int index);
  static int GetBuildIndexByName(const std::string& name);
  static void SetBuildList(std::vector<std::string> names);
  static const std::vector<std::string>& buildList();
};

// Keeps a root object (and its children) alive across scene loads.
void DontDestroyOnLoad(GameObject* go);

}  // namespace engine
