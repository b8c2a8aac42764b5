/*
 * Finds and plays audio sources through the type registry and by method name, so this code needs
 * no audio header.
 */
#include "level/level_sound.h"

#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/data/registry.h"

namespace game {

namespace {

engine::Component* FirstSourceOn(engine::GameObject* go, const engine::TypeInfo& audio) {
  for (const auto& c : go->components()) {
    if (c->IsDestroyPending()) continue;
    // IsA tests the registered type, and components without type information are passed over.
    if (const engine::TypeInfo* t = c->type(); t && t->IsA(audio)) return c.get();
  }
  return nullptr;
}

}  // namespace

// Returns null when the object is null, "AudioSource" isn't registered or no source is found; with
// children included, the first match in traversal order wins.
engine::Component* FindAudioSource(engine::GameObject* go, bool includeChildren) {
  const engine::TypeInfo* audio = engine::TypeRegistry::Find("AudioSource");
  if (!go || !audio) return nullptr;
  if (!includeChildren) return FirstSourceOn(go, *audio);
  std::vector<engine::Transform*> all;
  go->transform()->Traverse(all, false);
  for (engine::Transform* t : all)
    if (engine::Component* c = FirstSourceOn(t->gameObject(), *audio)) return c;
  return nullptr;
}

// False for a source that is null, dead or about to be destroyed; otherwise the result of the call
// by name.
bool PlayAudioSource(engine::Component* source) {
  if (!source || !source->IsAlive() || source->IsDestroyPending()) return false;
  return engine::CallMethod(source, "Play");
}

}  // namespace game
