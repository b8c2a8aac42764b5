/*
 * Keeps a single hint on screen by comparing the hint objects active now with those active a frame
 * ago. Start gathers the candidates once, Update reacts to newly active ones, and AddText replaces
 * them with plain text. All three share hints_ and shown_.
 */
#include "flow/tutorial.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/ui/text.h"

namespace game {

void Tutorial::Start() {
  hints_.clear();
  engine::Scene* scene = engine::World::Get().activeScene();
  if (!scene) return;
  for (engine::GameObject* go : scene->AllObjectsInOrder(true)) {
    if (go->name.rfind(kHintPrefix, 0) == 0 && go->GetComponent<engine::Text>()) hints_.emplace_back(go);
  }
  // Hints already up at the start count as seen, so Update does not take them for new ones and
  // clear the text.
  for (auto& h : hints_)
    if (engine::GameObject* go = h.get(); go && go->activeInHierarchy()) shown_.insert(go);
}

void Tutorial::Update() {
  std::set<const engine::GameObject*> now;
  const engine::GameObject* newest = nullptr;
  for (auto& h : hints_) {
    engine::GameObject* go = h.get();
    if (!go || !go->activeInHierarchy() || go->IsDestroyPending()) continue;
    now.insert(go);
    // When several hints appear in the same frame, the last one in hints_ wins.
    if (!shown_.count(go)) newest = go;
  }
  if (newest) {
    HideHintsBut(newest);
    if (engine::Text* t = text.get()) t->SetText("");
    now = {newest};
  }
  shown_ = std::move(now);
}

void Tutorial::HideHintsBut(const engine::GameObject* keep) {
  for (auto& h : hints_)
    if (engine::GameObject* go = h.get(); go && go != keep && go->activeSelf()) go->SetActive(false);
}

void Tutorial::AddText(const std::string& value) {
  if (engine::Text* t = text.get()) t->SetText(value);
  HideHintsBut(nullptr);
  // Forgetting the old hints lets one that is woken again before the next Update count as new.
  shown_.clear();
}

SB_REGISTER_COMPONENT(Tutorial, engine::Component) {
  SB_FIELD(text);
  SB_METHOD(AddText);
}

}  // namespace game
