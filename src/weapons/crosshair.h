#pragma once
// The on-screen crosshair: a UI object whose children are its looks. Shows
// the button look while a usable button is under the crosshair, with a short prompt naming the
// input that uses it on the device in hand ("E · USE", "X · USE", "USE" on touch).
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "weapons/crosshair_mode.h"

namespace engine {
class Text;
}

namespace game {

class Crosshair : public engine::Component {
 public:
  static inline engine::Ref<Crosshair> Instance;

  // Level data
  engine::Ref<engine::GameObject> crosshair;  // the normal look
  engine::Ref<engine::GameObject> button;     // the look over a usable button
  engine::Ref<engine::Text> prompt;           // shown with the button look

  void Awake() override;
  void Update() override;
  void ChangeCrosshair(CrosshairMode mode);
  // The same by number (0 normal, 1 button), for calls from level data.
  void ChangeCrosshairByIndex(int mode) { ChangeCrosshair(static_cast<CrosshairMode>(mode)); }

  // The prompt's words for the device used last, with the player's own binding of "Use".
  static std::string UsePrompt();
};

}  // namespace game
