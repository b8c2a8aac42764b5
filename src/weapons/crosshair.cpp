#include "weapons/crosshair.h"

#include <vector>

#include "flow/control_binding.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/data/registry.h"
#include "platform/input/input_bindings.h"
#include "platform/input/input_devices.h"
#include "platform/ui/text.h"
#include "platform/ui/text_table.h"

namespace game {

void Crosshair::Awake() { Instance = this; }

std::string Crosshair::UsePrompt() {
  using Device = engine::InputDevices::Device;
  // The action's word as the touch button reads, in the language on screen.
  const std::string word = engine::TextTable::Translate("USE");
  const engine::InputMap& map = engine::InputDevices::map();
  std::vector<std::string> inputs;
  std::string (*name)(const std::string&) = &ControlBinding::KeyName;
  switch (engine::InputDevices::lastDevice()) {
    case Device::Touch: return word;
    case Device::Gamepad:
      inputs = engine::InputBindings::PadButtonsFor(map, "Use");
      name = &ControlBinding::PadName;
      break;
    case Device::KeyboardMouse: inputs = engine::InputBindings::KeysFor(map, "Use"); break;
  }
  if (inputs.empty()) return word;
  return "<b>" + engine::TextTable::Translate(name(inputs.front())) + "</b> · " + word;
}

void Crosshair::Update() {
  if (engine::Text* p = prompt.get(); p && p->gameObject()->activeInHierarchy()) p->SetText(UsePrompt());
}

void Crosshair::ChangeCrosshair(CrosshairMode mode) {
  // Hide every active object below the crosshair (not the crosshair's own object), then show the
  // look asked for. Parts of a hidden look are not active and keep their state, so a look shows
  // whole when it is switched on.
  std::vector<engine::Transform*> active;
  for (int i = 0; i < transform()->childCount(); ++i) transform()->GetChild(i)->Traverse(active, false);
  for (engine::Transform* t : active) t->gameObject()->SetActive(false);
  engine::GameObject* show = mode == CrosshairMode::Button ? button.get() : crosshair.get();
  if (show) show->SetActive(true);
  if (engine::Text* p = prompt.get()) {
    p->SetText(UsePrompt());
    p->gameObject()->SetActive(mode == CrosshairMode::Button);
  }
}

SB_REGISTER_COMPONENT(Crosshair, engine::Component) {
  SB_FIELD(crosshair);
  SB_FIELD(button);
  SB_FIELD(prompt);
  t.Method("ChangeCrosshair", &Crosshair::ChangeCrosshairByIndex);
}

}  // namespace game
