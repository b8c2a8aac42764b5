#pragma once
// State of one scene or template load: where we are (for error messages) and
// the object references that are resolved once every object exists.
#include <functional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

class GameObject;
class Scene;

class LoadContext {
 public:
  std::string file;       // data path of the file being read
  std::string jsonPath;   // e.g. objects[2].components[0].speed
  Scene* scene = nullptr;
  GameObject* templateRoot = nullptr;  // set while reading a template: paths are relative to it
  // The field being read (its component and name): reading it again, as a template override
  // does, drops the lookups of the earlier value, which may point into storage since replaced.
  const void* fieldOwner = nullptr;
  std::string fieldName;
  void BeginField(const void* owner, const std::string& name);

  // Resolves an object path: inside a template relative to its root ("." is the root itself);
  // otherwise from the scene's roots ("Player/Orientation"). A leading '/' always means the scene.
  GameObject* Resolve(const std::string& path) const;

  struct Fixup {
    std::string jsonPath;
    std::string file;
    GameObject* templateRoot;
    const void* fieldOwner;
    std::string fieldName;
    std::function<bool(const LoadContext&, std::string& error)> apply;
  };
  void Defer(std::function<bool(const LoadContext&, std::string& error)> apply);
  // Applies the deferred references; false with `error` (file: path: reason) on the first failure.
  bool ResolveAll(std::string& error);

 private:
  std::vector<Fixup> fixups_;
  // The fields with deferred lookups, by component: most components have none, found by one hash.
  std::unordered_map<const void*, std::vector<std::string>> deferredFields_;
  // Root objects by name while references are being resolved (first of each name wins, as in a scan).
  std::unordered_map<std::string, GameObject*> rootIndex_;
  bool indexed_ = false;
};

}  // namespace engine
