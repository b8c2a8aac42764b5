/*
 * Walks the object's components in order and returns the first one not awaiting destruction that
 * casts to the sound interface.
 */
#include "flow/sound_set.h"

#include "platform/core/game_object.h"

namespace game {

SoundSet* SoundSet::On(engine::GameObject* go) {
  if (!go) return nullptr;
  for (const auto& c : go->components())
    if (!c->IsDestroyPending())
      if (auto* s = dynamic_cast<SoundSet*>(c.get())) return s;
  return nullptr;
}

}  // namespace game
