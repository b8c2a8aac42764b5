#pragma once
// The engine's frame loop and the owner of the loaded scenes.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/math/mathf.h"

namespace engine {

class Object;
class GameObject;
class Component;
class Scene;
class Transform;
class Template;

class World {
 public:
  static World& Get();

  // One frame: input -> fixed steps -> after-steps hooks -> Update -> delayed calls -> LateUpdate ->
  // destroyed objects removed -> pending scene load -> render -> prefs flush.
  void Frame(float unscaledDeltaTime);
  // Runs only the fixed steps the accumulator allows (used by Frame).
  void RunFixedSteps();
  // How far this frame's time is past the last fixed step, in steps: the accumulator left over
  // divided by the fixed step, in [0, 1). Renderers blend the last two steps' poses by it.
  float fixedStepAlpha() const;
  // The unscaled clock at the moment the running fixed step takes the world to (outside a step,
  // the frame's): inputs timed in real seconds (a replayed script) reach each step at its own time.
  double stepUnscaledTime() const { return stepUnscaledTime_; }

  Scene* activeScene() const { return active_.get(); }
  Scene* persistentScene() const { return persistent_.get(); }

  // Scene loading. The loader builds a scene from data; it is set by the data layer.
  using SceneBuilder = std::function<bool(const std::string& sceneName, Scene& scene, std::string& error)>;
  void SetSceneBuilder(SceneBuilder builder) { builder_ = std::move(builder); }
  void RequestLoad(const std::string& name, int buildIndex);
  // Loads now (outside a frame): tears the active scene down and builds the new one.
  bool LoadSceneNow(const std::string& name, int buildIndex, std::string* error = nullptr);
  bool hasPendingLoad() const { return pendingLoad_; }
  // Scene loads that failed since start (the game stays up; a headless run exits non-zero).
  int failedLoads() const { return failedLoads_; }
  const std::string& lastLoadError() const { return lastLoadError_; }
  // Replaces the active scene with an empty one (tests).
  Scene* ResetToEmptyScene(const std::string& name = "Test");
  // Destroys everything, including surviving objects (tests, quit).
  void Shutdown();

  // Wakes a freshly built tree: Awake of every active object in hierarchy order, then OnEnable.
  void Wake(const std::vector<GameObject*>& objectsInOrder);
  void Destroy(Object* obj, float delay);
  void DestroyImmediate(Object* obj);
  void MoveToPersistent(GameObject* root);

  // Activation bookkeeping called by GameObject/Component.
  void RefreshActivation(GameObject* root);
  void RefreshComponent(Component* c);

  // Phase hooks for engine subsystems (physics, input, render, audio).
  struct Hooks {
    std::function<void()> beginFrame;        // before anything else (input sampling)
    std::function<void()> afterFixedUpdate;  // impulses, physics step, pose sync, events
    std::function<void()> beforeFixedStep;   // transforms -> bodies
    std::function<void()> endFrame;          // render and present
    std::function<void()> afterFixedSteps;   // once a frame, after its fixed steps (also with none)
  };
  std::vector<Hooks>& hooks() { return hooks_; }
  int AddHooks(Hooks h);
  void RemoveHooks(int id);
  // Called whenever a scene is about to be torn down or has been built.
  std::vector<std::function<void(Scene*)>>& onSceneUnloading() { return onSceneUnloading_; }
  std::vector<std::function<void(Scene*)>>& onSceneLoaded() { return onSceneLoaded_; }

  void RunPendingStarts();
  // Velocity of an object's rigid body (zero without one); set by the physics layer.
  static inline std::function<Vector3(GameObject*)> bodyVelocity;
  void MarkOrderDirty() {
    orderDirty_ = true;
    ++structureVersion_;
  }
  // Increases whenever a component or object is added or removed anywhere (caches key on it).
  uint64_t structureVersion() const { return structureVersion_; }
  // Components of all loaded scenes in hierarchy order (persistent scene first).
  // Shared with the phases walking it: a rebuild while one walks makes a new list, never touches theirs.
  std::shared_ptr<const std::vector<Component*>> ComponentsInOrder();
  // A component found to leave a phase method as the base class has it (doing nothing): the
  // phase lists drop it at their next rebuild.
  void MarkPhaseListsDirty() {
    for (bool& d : phaseListDirty_) d = true;
  }

 private:
  // The order, less the components that do nothing in a phase (FixedUpdate, Update, LateUpdate):
  // a scene's plain objects and meshes cost the phases nothing.
  std::shared_ptr<const std::vector<Component*>> PhaseList(int phase);
  World();
  // While a phase walks its snapshot, freed objects wait here until the phase ends.
  struct PhaseScope {
    explicit PhaseScope(World& w);
    ~PhaseScope();
    World& world;
    std::shared_ptr<const std::vector<Component*>> snapshot;
  };
  void Bury(std::unique_ptr<GameObject> go);
  void Bury(std::unique_ptr<Component> c);
  int phaseDepth_ = 0;
  std::vector<std::unique_ptr<GameObject>> graveyardObjects_;
  std::vector<std::unique_ptr<Component>> graveyardComponents_;
  void ProcessDelayedDestroys();
  void RemoveDestroyed();
  void DestroyObjectNow(GameObject* go, bool runCallbacks);
  void TearDown(Scene* scene);

  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> persistent_;
  SceneBuilder builder_;
  bool pendingLoad_ = false;
  std::string pendingName_;
  int pendingIndex_ = -1;
  int failedLoads_ = 0;
  std::string lastLoadError_;
  double fixedAccumulator_ = 0.0;  // double: 1/144 s frames add up to whole steps without drift
  double stepUnscaledTime_ = 0.0;

  struct DelayedDestroy {
    std::weak_ptr<struct LifeToken> token;
    Object* obj;
    double dueTime;
  };
  std::vector<DelayedDestroy> delayedDestroys_;
  // Objects to remove at the end of the frame, with their life tokens: a scene torn down before
  // then (a load outside a frame) frees them, and the token tells.
  struct QueuedDestroy {
    std::weak_ptr<struct LifeToken> token;
    Object* obj;
  };
  std::vector<QueuedDestroy> destroyQueue_;
  std::vector<Hooks> hooks_;
  std::vector<int> hookIds_;
  int nextHookId_ = 1;
  std::vector<std::function<void(Scene*)>> onSceneUnloading_;
  std::vector<std::function<void(Scene*)>> onSceneLoaded_;
  std::shared_ptr<std::vector<Component*>> order_;
  std::shared_ptr<std::vector<Component*>> phaseLists_[3];
  bool phaseListDirty_[3] = {true, true, true};
  // Components gone live so far, and as of the last pass of RunPendingStarts.
  uint64_t wokenCount_ = 0, wokenSinceStarts_ = 0;
  bool orderDirty_ = true;
  uint64_t structureVersion_ = 1;
};

// Destroys an object or component at the end of the frame (after `delay` seconds of scaled time).
void Destroy(Object* obj, float delay = 0.0f);
template <class T> void Destroy(const Ref<T>& ref, float delay = 0.0f) {
  if (auto* p = ref.get()) Destroy(p, delay);
}

// Finds the first live, active component of a type in the loaded scenes.
template <class T> T* FindObjectOfType();
template <class T> std::vector<T*> FindObjectsOfType();
std::vector<GameObject*> AllLoadedObjects(bool includeInactive);
// How many objects the searches above have walked since the program started: nothing that runs
// every frame may search the whole world (tests read the count before and after frames).
std::size_t ObjectsWalked();

}  // namespace engine

#include "platform/core/game_object.h"

namespace engine {
template <class T> T* FindObjectOfType() {
  for (GameObject* go : AllLoadedObjects(false))
    if (T* c = go->GetComponent<T>()) return c;
  return nullptr;
}
template <class T> std::vector<T*> FindObjectsOfType() {
  std::vector<T*> out;
  for (GameObject* go : AllLoadedObjects(false))
    for (T* c : go->GetComponents<T>()) out.push_back(c);
  return out;
}
}  // namespace engine
