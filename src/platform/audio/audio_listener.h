#pragma once
// The ears of the scene: sounds are heard from this object's pose. The master
// volume and the pause switch are global, as there is one output.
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

  void Awake() override;
  void OnDestroy() override;
};

}  // namespace engine
