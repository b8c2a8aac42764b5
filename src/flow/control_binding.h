#pragma once
// One row of the settings screen's controls list: what gives a control on the keyboard and mouse
// and on a gamepad, each shown on a button that, pressed, waits for the key or pad button to use
// instead (Escape or the pad's Back cancels).
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace engine {
class Text;
}

namespace game {

class ControlBinding : public engine::Component {
 public:
  // Level data
  std::string control;                   // the button or key name the game reads ("Jump", "F")
  engine::Ref<engine::Text> keyText;     // the keyboard-and-mouse binding
  engine::Ref<engine::Text> padText;     // the gamepad binding

  void Update() override;
  void OnDisable() override;

  void RebindKey();
  void RebindPad();

  // How a binding reads: "Space", "Left mouse", "A", "RT"; "none" for none.
  static std::string KeyName(const std::string& key);
  static std::string PadName(const std::string& button);

 private:
  enum class Waiting { None, Key, Pad };
  Waiting waiting_ = Waiting::None;
  std::string refused_;  // why the last input could not be used, shown until the next press
};

}  // namespace game
