#include "platform/core/world.h"

#include <algorithm>
#include <cmath>

#include "platform/core/invoke.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"

namespace engine {

World& World::Get() {
  static World world;
  return world;
}

World::World()
    : active_(std::make_unique<Scene>("Empty", -1)), persistent_(std::make_unique<Scene>("DontDestroyOnLoad", -1)) {}

int World::AddHooks(Hooks h) {
  hooks_.push_back(std::move(h));
  // hookIds_ runs parallel to hooks_. Ids are not reused, so a caller's id stays right when
  // removals shift the positions.
  hookIds_.push_back(nextHookId_);
  return nextHookId_++;
}

void World::RemoveHooks(int id) {
  for (size_t i = 0; i < hookIds_.size(); ++i)
    if (hookIds_[i] == id) {
      hooks_.erase(hooks_.begin() + static_cast<long>(i));
      hookIds_.erase(hookIds_.begin() + static_cast<long>(i));
      return;
    }
}

std::shared_ptr<const std::vector<Component*>> World::ComponentsInOrder() {
  if (orderDirty_) {
    // A phase still walking the old list keeps it; otherwise its storage is reused.
    if (!order_ || order_.use_count() > 1) order_ = std::make_shared<std::vector<Component*>>();
    order_->clear();
    for (Scene* s : {persistent_.get(), active_.get()})
      for (GameObject* go : s->AllObjectsInOrder(true))
        for (auto& c : go->components_) order_->push_back(c.get());
    orderDirty_ = false;
    MarkPhaseListsDirty();
  }
  return order_;
}

std::shared_ptr<const std::vector<Component*>> World::PhaseList(int phase) {
  const auto all = ComponentsInOrder();
  if (phaseListDirty_[phase]) {
    auto& list = phaseLists_[phase];
    if (!list || list.use_count() > 1) list = std::make_shared<std::vector<Component*>>();
    list->clear();
    const uint8_t bit = static_cast<uint8_t>(1u << phase);
    for (Component* c : *all)
      if (!(c->unusedPhases_ & bit)) list->push_back(c);
    phaseListDirty_[phase] = false;
  }
  return phaseLists_[phase];
}

// Each phase walks the order as it was when the phase began (a list no rebuild changes), so
// components added by a callback neither invalidate the walk nor run early. Nothing is freed
// while a phase runs (see Bury), so its pointers stay valid; destroyed or disabled ones are skipped.
#define SB_FOR_EACH_LIVE_IN(list, body)                          \
  do {                                                           \
    PhaseScope phaseScope(*this);                                \
    phaseScope.snapshot = list;                                  \
    for (Component* c : *phaseScope.snapshot) {                  \
      if (!c->live_ || c->destroyPending_ || !c->IsAlive()) continue; \
      body;                                                      \
    }                                                            \
  } while (0)
#define SB_FOR_EACH_LIVE(body) SB_FOR_EACH_LIVE_IN(ComponentsInOrder(), body)

World::PhaseScope::PhaseScope(World& w) : world(w) { ++world.phaseDepth_; }

World::PhaseScope::~PhaseScope() {
  // Phases can nest when a callback starts another one. Only the outermost end empties the
  // graveyards, as an outer snapshot may still point at what is in them.
  if (--world.phaseDepth_ == 0) {
    world.graveyardObjects_.clear();
    world.graveyardComponents_.clear();
  }
}

// Outside a phase no snapshot is held, so the object is simply freed when the parameter goes out
// of scope.
void World::Bury(std::unique_ptr<GameObject> go) {
  if (phaseDepth_ > 0)
    graveyardObjects_.push_back(std::move(go));
}

void World::Bury(std::unique_ptr<Component> c) {
  if (phaseDepth_ > 0)
    graveyardComponents_.push_back(std::move(c));
}

void World::RunPendingStarts() {
  // Nothing went live since the last pass: every live component has started.
  if (wokenSinceStarts_ == wokenCount_) return;
  // Recorded before the walk: a component that goes live inside a Start raises wokenCount_ past
  // this value, so the next pass picks it up.
  wokenSinceStarts_ = wokenCount_;
  SB_FOR_EACH_LIVE({
    if (!c->started_) {
      c->started_ = true;
      c->Start();
    }
  });
}

void World::RunFixedSteps() {
  const double fixed = Time::fixedDeltaTime;
  fixedAccumulator_ += Time::deltaTime;
  const int maxSteps = std::max(1, static_cast<int>(Time::maximumStepTime / Time::fixedDeltaTime + 1e-4f));
  int steps = 0;
  double frameDelta = Time::deltaTime;
  double frameTime = Time::time;
  // Unscaled seconds per scaled second over the rest of the frame, and the scale it runs at.
  double unscaledPerScaled = frameDelta > 0.0 ? Time::unscaledDeltaTime / frameDelta : 0.0;
  float frameScale = std::max(0.0f, Time::timeScale);
  while (fixedAccumulator_ >= fixed - 1e-6 && steps < maxSteps) {
    // Inside a step the clocks read the step's own time, the moment the step takes the world to:
    // the frame's time less what the accumulator keeps after this step. What a step starts or
    // measures (a finish, a delayed call) then lands on the same time at every frame rate.
    const double behind = std::max(0.0, fixedAccumulator_ - fixed);
    Time::time = frameTime - behind;
    stepUnscaledTime_ = Time::unscaledTime - behind * unscaledPerScaled;
    Time::inFixedTimeStep = true;
    ++Time::fixedStepSerial;
    Time::deltaTime = Time::fixedDeltaTime;
    for (auto& h : hooks_)
      if (h.beforeFixedStep) h.beforeFixedStep();
    DelayedCalls::Get().RunDue(true);
    SB_FOR_EACH_LIVE_IN(PhaseList(Component::kFixedUpdatePhase), {
      if (c->started_) c->FixedUpdate();
    });
    for (auto& h : hooks_)
      if (h.afterFixedUpdate) h.afterFixedUpdate();
    Time::fixedTime += fixed;
    fixedAccumulator_ -= fixed;
    ++steps;
    // A time scale changed by the step (a kill's slow motion) holds from the step's moment on:
    // the rest of the frame runs at it, not from the next frame, whose start would differ with
    // the frame rate.
    const float scaleNow = std::max(0.0f, Time::timeScale);
    if (scaleNow != frameScale && frameScale > 0.0f && behind > 0.0) {
      const double rest = behind * scaleNow / frameScale;
      fixedAccumulator_ = std::max(0.0, fixedAccumulator_ - behind + rest);
      unscaledPerScaled = rest > 0.0 ? behind * unscaledPerScaled / rest : 0.0;
      frameDelta += rest - behind;
      frameTime += rest - behind;
      frameScale = scaleNow;
    }
  }
  if (steps == maxSteps && fixedAccumulator_ > fixed) fixedAccumulator_ = 0.0;
  Time::inFixedTimeStep = false;
  Time::deltaTime = static_cast<float>(frameDelta);
  Time::time = frameTime;
  stepUnscaledTime_ = Time::unscaledTime;
}

float World::fixedStepAlpha() const {
  const float fixed = Time::fixedDeltaTime;
  if (!(fixed > 0.0f)) return 0.0f;
  // The step loop allows a hair of slack, so the remainder can be a hair below zero or at one.
  return std::clamp(static_cast<float>(fixedAccumulator_ / fixed), 0.0f, std::nextafter(1.0f, 0.0f));
}

void World::Frame(float unscaledDeltaTime) {
  Time::unscaledDeltaTime = unscaledDeltaTime;
  Time::deltaTime = std::min(unscaledDeltaTime, Time::maximumDeltaTime) * std::max(0.0f, Time::timeScale);
  Time::time += Time::deltaTime;
  Time::unscaledTime += unscaledDeltaTime;
  Time::realtimeSinceStartup += unscaledDeltaTime;
  ++Time::frameCount;

  for (auto& h : hooks_)
    if (h.beginFrame) h.beginFrame();
  RunPendingStarts();
  RunFixedSteps();
  for (auto& h : hooks_)
    if (h.afterFixedSteps) h.afterFixedSteps();
  RunPendingStarts();
  SB_FOR_EACH_LIVE_IN(PhaseList(Component::kUpdatePhase), {
    if (c->started_) c->Update();
  });
  DelayedCalls::Get().RunDue();
  ProcessDelayedDestroys();
  SB_FOR_EACH_LIVE_IN(PhaseList(Component::kLateUpdatePhase), {
    if (c->started_) c->LateUpdate();
  });
  RemoveDestroyed();
  if (pendingLoad_) {
    pendingLoad_ = false;
    LoadSceneNow(pendingName_, pendingIndex_);
  }
  for (auto& h : hooks_)
    if (h.endFrame) h.endFrame();
  Prefs::Flush();
}

void World::Wake(const std::vector<GameObject*>& objects) {
  // The whole batch is marked first, because RefreshComponent ignores objects that are not woken
  // and an Awake may reach others in the batch.
  for (GameObject* go : objects) go->woken_ = true;
  MarkOrderDirty();
  for (GameObject* go : objects) {
    if (!go->IsAlive() || go->IsDestroyPending() || !go->activeInHierarchy()) continue;
    // Walked by index because an Awake may add components, which would invalidate iterators; the
    // added ones are reached as well.
    for (size_t i = 0; i < go->components_.size(); ++i) {
      Component* c = go->components_[i].get();
      if (!c->awoken_ && !c->destroyPending_) {
        c->awoken_ = true;
        c->Awake();
      }
    }
  }
  // A second pass, so every Awake in the batch has run before this loop enables anything.
  for (GameObject* go : objects) {
    if (!go->IsAlive() || go->IsDestroyPending()) continue;
    for (size_t i = 0; i < go->components_.size(); ++i) RefreshComponent(go->components_[i].get());
  }
}

// Brings one component in line with its object's state and its own enabled flag, calling Awake if
// still owed and then OnEnable or OnDisable on a change. Calling it again without a change does
// nothing.
void World::RefreshComponent(Component* c) {
  GameObject* go = c->gameObject_;
  if (!go->woken_ || c->destroyPending_) return;
  const bool active = go->activeInHierarchy();
  if (active && !c->awoken_) {
    c->awoken_ = true;
    c->Awake();
  }
  // destroyPending_ is tested again because the Awake above may have destroyed the component.
  const bool want = active && c->enabled_ && c->awoken_ && !c->destroyPending_;
  if (want && !c->live_) {
    c->live_ = true;
    // Makes RunPendingStarts walk the components again.
    ++wokenCount_;
    c->OnEnable();
  } else if (!want && c->live_) {
    c->live_ = false;
    c->OnDisable();
  }
}

void World::RefreshActivation(GameObject* root) {
  // An object still being built by a loader gets no callbacks; Wake handles it later.
  if (!root->woken_) return;
  std::vector<Transform*> ts;
  root->transform()->Traverse(ts, true);
  // Wake first (Awake of all), then enable/disable, as for a loaded scene.
  for (Transform* t : ts) {
    GameObject* go = t->gameObject();
    if (!go->activeInHierarchy()) continue;
    for (size_t i = 0; i < go->components_.size(); ++i) {
      Component* c = go->components_[i].get();
      if (!c->awoken_ && !c->destroyPending_) {
        c->awoken_ = true;
        c->Awake();
      }
    }
  }
  for (Transform* t : ts) {
    GameObject* go = t->gameObject();
    for (size_t i = 0; i < go->components_.size(); ++i) RefreshComponent(go->components_[i].get());
  }
}

void World::Destroy(Object* obj, float delay) {
  if (!obj || !obj->IsAlive() || obj->destroyPending_) return;
  if (delay > 0.0f) {
    // Nothing is marked yet, so the object runs on as usual until the delay is over. The token
    // tells later whether it still exists.
    delayedDestroys_.push_back({obj->lifeToken(), obj, Time::time + static_cast<double>(delay)});
    return;
  }
  // A GameObject relies on its transform for as long as it exists, so the transform can't go
  // alone.
  if (dynamic_cast<Transform*>(obj)) {
    Log::Warning("Destroying a Transform is not allowed; destroy its GameObject instead");
    return;
  }
  obj->destroyPending_ = true;
  if (auto* go = dynamic_cast<GameObject*>(obj)) {
    std::vector<Transform*> ts;
    go->transform()->Traverse(ts, true);
    for (Transform* t : ts) {
      // The whole subtree is marked now, so the phases skip it from here on, while only the top
      // object enters the queue.
      t->gameObject()->destroyPending_ = true;
      for (auto& c : t->gameObject()->components_) c->destroyPending_ = true;
    }
  }
  destroyQueue_.push_back({obj->lifeToken(), obj});
}

void World::ProcessDelayedDestroys() {
  std::vector<DelayedDestroy> due;
  // The stable partition keeps the due entries in the order they were requested. They leave the
  // list before the first Destroy is called.
  auto it = std::stable_partition(delayedDestroys_.begin(), delayedDestroys_.end(),
                                  [](const DelayedDestroy& d) { return !Time::IsDue(d.dueTime); });
  due.assign(it, delayedDestroys_.end());
  delayedDestroys_.erase(it, delayedDestroys_.end());
  for (auto& d : due)
    if (!d.token.expired()) Destroy(d.obj, 0.0f);
}

// Destroys a whole subtree: all OnDisable calls, then all OnDestroy calls, then unlinking and
// freeing. TearDown passes false for runCallbacks because it has already made those calls.
void World::DestroyObjectNow(GameObject* go, bool runCallbacks) {
  std::vector<Transform*> ts;
  go->transform()->Traverse(ts, true);
  if (runCallbacks) {
    for (Transform* t : ts)
      for (auto& c : t->gameObject()->components_)
        if (c->live_) {
          c->live_ = false;
          c->OnDisable();
        }
    // Components that never woke get no OnDestroy.
    for (Transform* t : ts)
      for (auto& c : t->gameObject()->components_)
        if (c->awoken_) c->OnDestroy();
  }
  // Detach from the hierarchy, then free children before parents.
  if (Transform* p = go->transform()->parent()) {
    auto& sib = p->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), go->transform()), sib.end());
    go->transform()->parent_ = nullptr;
  } else if (go->scene_) {
    go->scene_->RemoveRoot(go);
  }
  for (auto rit = ts.rbegin(); rit != ts.rend(); ++rit) {
    GameObject* o = (*rit)->gameObject();
    for (auto& c : o->components_) {
      // Delayed calls must not reach a component that is going away.
      DelayedCalls::Get().Cancel(c.get());
      c->MarkDead();
    }
    o->MarkDead();
    Scene* s = o->scene_;
    // Takes the object out of its scene's ownership; Bury then frees it, or holds it until the
    // running phase ends.
    Bury(s ? s->Release(o) : nullptr);
  }
  MarkOrderDirty();
}

void World::DestroyImmediate(Object* obj) {
  if (!obj || !obj->IsAlive()) return;
  if (auto* go = dynamic_cast<GameObject*>(obj)) {
    DestroyObjectNow(go, true);
    return;
  }
  auto* c = dynamic_cast<Component*>(obj);
  // A Transform is left alone here too, without a warning.
  if (!c || dynamic_cast<Transform*>(c)) return;
  if (c->live_) {
    c->live_ = false;
    c->OnDisable();
  }
  if (c->awoken_) c->OnDestroy();
  DelayedCalls::Get().Cancel(c);
  GameObject* go = c->gameObject_;
  auto& list = go->components_;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->get() == c) {
      c->MarkDead();
      // Moved out before the erase, which would otherwise free the component while a phase may
      // still point at it.
      std::unique_ptr<Component> owned = std::move(*it);
      list.erase(it);
      Bury(std::move(owned));
      break;
    }
  MarkOrderDirty();
}

void World::RemoveDestroyed() {
  // Destroy callbacks may destroy more; keep going until the queue is empty.
  while (!destroyQueue_.empty()) {
    std::vector<QueuedDestroy> queue;
    // Swapped out so that callbacks can queue more without disturbing this walk. An entry whose
    // object went with its parent has an expired token and is skipped.
    queue.swap(destroyQueue_);
    for (const QueuedDestroy& d : queue)
      if (!d.token.expired()) DestroyImmediate(d.obj);
  }
}

// Does nothing for an object that is already persistent or has a parent. Ownership is per object,
// so each one in the tree is handed over, while only the root enters the root list.
void World::MoveToPersistent(GameObject* root) {
  if (root->scene_ == persistent_.get()) return;
  Scene* from = root->scene_;
  if (root->transform()->parent()) return;
  from->RemoveRoot(root);
  std::vector<Transform*> ts;
  root->transform()->Traverse(ts, true);
  for (Transform* t : ts) from->TransferOwnership(t->gameObject(), persistent_.get());
  persistent_->AddRoot(root);
  MarkOrderDirty();
}

// A later request in the same frame replaces an earlier one.
void World::RequestLoad(const std::string& name, int buildIndex) {
  pendingLoad_ = true;
  pendingName_ = name;
  pendingIndex_ = buildIndex;
}

void World::TearDown(Scene* scene) {
  for (auto& cb : onSceneUnloading_) cb(scene);
  // A copy, as an OnDisable may change the scene's root list.
  std::vector<GameObject*> roots = scene->rootObjects();
  // Disable everything first, then destroy, so OnDisable never sees a half-freed scene.
  for (GameObject* r : roots) {
    std::vector<Transform*> ts;
    r->transform()->Traverse(ts, true);
    for (Transform* t : ts)
      for (auto& c : t->gameObject()->components_)
        if (c->live_) {
          c->live_ = false;
          c->OnDisable();
        }
  }
  for (GameObject* r : scene->rootObjects()) {
    std::vector<Transform*> ts;
    r->transform()->Traverse(ts, true);
    for (Transform* t : ts)
      for (auto& c : t->gameObject()->components_)
        if (c->awoken_) c->OnDestroy();
  }
  // Read again, since the callbacks above may have added or removed roots.
  roots = scene->rootObjects();
  for (GameObject* r : roots)
    if (r->IsAlive()) DestroyObjectNow(r, false);
  // Delayed destroys of objects that are gone simply expire.
}

bool World::LoadSceneNow(const std::string& name, int buildIndex, std::string* error) {
  TearDown(active_.get());
  // A scene's steps start with the scene: its first step comes one step after its first frame
  // began, whatever part of a step the previous scene's last frame left over.
  fixedAccumulator_ = 0.0;
  active_ = std::make_unique<Scene>(name, buildIndex);
  MarkOrderDirty();
  std::string err;
  bool ok = false;
  if (name.empty()) {
    err = "no scene at build index " + std::to_string(buildIndex);
  } else if (!builder_) {
    err = "no scene loader";
  } else {
    ok = builder_(name, *active_, err);
  }
  if (!ok) {
    ++failedLoads_;
    lastLoadError_ = err;
    Log::Error("Scene \"" + name + "\" failed to load: " + err);
    if (error) *error = err;
    active_ = std::make_unique<Scene>(name.empty() ? "Empty" : name, buildIndex);
    MarkOrderDirty();
    // Back to the menu, so a player is never left in an empty world.
    const std::string menu = SceneManager::GetSceneNameByBuildIndex(0);
    if (!menu.empty() && menu != name && builder_) {
      auto fallback = std::make_unique<Scene>(menu, 0);
      std::string menuError;
      if (builder_(menu, *fallback, menuError)) {
        active_ = std::move(fallback);
        MarkOrderDirty();
      } else {
        Log::Error("Scene \"" + menu + "\" failed to load: " + menuError);
      }
    }
    for (auto& cb : onSceneLoaded_) cb(active_.get());
    return false;
  }
  for (auto& cb : onSceneLoaded_) cb(active_.get());
  return true;
}

Scene* World::ResetToEmptyScene(const std::string& name) {
  TearDown(active_.get());
  active_ = std::make_unique<Scene>(name, -1);
  MarkOrderDirty();
  return active_.get();
}

void World::Shutdown() {
  pendingLoad_ = false;
  TearDown(active_.get());
  TearDown(persistent_.get());
  active_ = std::make_unique<Scene>("Empty", -1);
  persistent_ = std::make_unique<Scene>("DontDestroyOnLoad", -1);
  DelayedCalls::Get().Clear();
  delayedDestroys_.clear();
  destroyQueue_.clear();
  fixedAccumulator_ = 0.0;
  MarkOrderDirty();
}

void Destroy(Object* obj, float delay) { World::Get().Destroy(obj, delay); }

namespace {
std::size_t walked = 0;
}

std::size_t ObjectsWalked() { return walked; }

std::vector<GameObject*> AllLoadedObjects(bool includeInactive) {
  World& w = World::Get();
  std::vector<GameObject*> out = w.persistentScene()->AllObjectsInOrder(includeInactive);
  auto more = w.activeScene()->AllObjectsInOrder(includeInactive);
  out.insert(out.end(), more.begin(), more.end());
  walked += out.size();
  out.erase(std::remove_if(out.begin(), out.end(), [](GameObject* g) { return g->IsDestroyPending(); }), out.end());
  return out;
}

}  // namespace engine
