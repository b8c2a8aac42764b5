#pragma once
// The ears of the scene: sounds are heard from this object's pose. The master
// volume, the pitch and the pause switch are global, as there is one output.
#include "platform/core/component.h"

namespace engine {

class AudioListener : public Component {
 public:
  // Master volume 0..1 of everything heard.
  static inline float volume = 1.0f;
  // Silences everything heard while true, whatever `volume` says (the player's mute setting).
  static inline bool mute = false;
  // Pauses every playing source while true; they go on where they were when it is cleared.
  static inline bool pause = false;
  // Multiplies the pitch of every source that does not bypass listener effects (a slowed game
  // sounds lower); 1 leaves every pitch as the source sets it.
  static inline float pitch = 1.0f;

  void Awake() override;
  void OnDestroy() override;
};

}  // namespace engine
