#pragma once
// How level objects find and play their sound: through the engine's audio
// source component, reached by its registered type and "Play" method so the
// level code stays free of the audio back end.
#include "platform/core/component.h"

namespace game {

// The first audio source on `go` (and, with `includeChildren`, below it in
// hierarchy order); null when there is none.
engine::Component* FindAudioSource(engine::GameObject* go, bool includeChildren);
// Plays it from the start; false when `source` is null or gone.
bool PlayAudioSource(engine::Component* source);

}  // namespace game
