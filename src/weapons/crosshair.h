#pragma once
// The on-screen crosshair: a UI object whose children are its looks. Shows
// the button look while a usable button is under the crosshair.
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "weapons/crosshair_mode.h"

namespace game {

class Crosshair : public engine::Component {
 public:
  static inline engine::Ref<Crosshair> Instance;

  // Level data
  engine::Ref<engine::GameObject> crosshair;  // the normal look
  engine::Ref<engine::GameObject> button;     // the look over a usable button

  void Awake() override;
  void ChangeCrosshair(CrosshairMode mode);
  // The same by number (0 normal, 1 button), for calls from level data.
  void ChangeCrosshairByIndex(int mode) { ChangeCrosshair(static_cast<CrosshairMode>(mode)); }
};

}  // namespace game
