/*
 * Redraws both labels every frame from three sources: the capture in progress, the last refusal
 * and the live input map. A press clears the old refusal and starts a capture; its callback ends
 * the waiting state and tries the binding. Nothing needs to refresh the labels after a change,
 * since the next Update reads the map again.
 */
#include "flow/control_binding.h"

#include <map>

#include "platform/data/registry.h"
#include "platform/input/input_bindings.h"
#include "platform/input/input_devices.h"
#include "platform/ui/text.h"

namespace game {
namespace {

// Runs each raw name through the given naming function, so "Space" and "Mouse Left" become "Space
// / Left mouse".
std::string Join(const std::vector<std::string>& names, std::string (*name)(const std::string&)) {
  if (names.empty()) return "none";
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : " / ") + name(n);
  return out;
}

}  // namespace

std::string ControlBinding::KeyName(const std::string& key) {
  if (key == "Mouse Left") return "Left mouse";
  if (key == "Mouse Right") return "Right mouse";
  if (key == "Mouse Middle") return "Middle mouse";
  return key;
}

std::string ControlBinding::PadName(const std::string& button) {
  static const std::map<std::string, std::string> names{
      {"a", "A"},           {"b", "B"},           {"x", "X"},           {"y", "Y"},
      {"leftshoulder", "LB"}, {"rightshoulder", "RB"}, {"lefttrigger", "LT"}, {"righttrigger", "RT"},
      {"leftstick", "LS"},  {"rightstick", "RS"},  {"start", "Start"},   {"back", "Back"},
      {"guide", "Guide"},   {"dpup", "D-pad up"}, {"dpdown", "D-pad down"}, {"dpleft", "D-pad left"},
      {"dpright", "D-pad right"}};
  auto it = names.find(button);
  // A button missing from the table is shown under its raw name.
  return it != names.end() ? it->second : button;
}

void ControlBinding::Update() {
  const engine::InputMap& map = engine::InputDevices::map();
  // The prompt wins over a refusal, and a refusal over the binding. The first letter of refused_
  // picks the label: "kIn use" shows "In use" here, while the pad label goes on listing its
  // buttons.
  if (engine::Text* t = keyText.get())
    t->SetText(waiting_ == Waiting::Key ? "Press a key..."
               : !refused_.empty() && waiting_ == Waiting::None && refused_[0] == 'k'
                   ? refused_.substr(1)
                   : Join(engine::InputBindings::KeysFor(map, control), &KeyName));
  if (engine::Text* t = padText.get())
    t->SetText(waiting_ == Waiting::Pad ? "Press a button..."
               : !refused_.empty() && waiting_ == Waiting::None && refused_[0] == 'p'
                   ? refused_.substr(1)
                   : Join(engine::InputBindings::PadButtonsFor(map, control), &PadName));
}

void ControlBinding::OnDisable() {
  // Only a waiting row cancels, so hiding an idle one leaves a capture started elsewhere alone.
  if (waiting_ != Waiting::None) engine::InputBindings::CancelCapture();
  waiting_ = Waiting::None;
  refused_.clear();
}

void ControlBinding::RebindKey() {
  refused_.clear();
  // The callback can run many frames later, so it holds a Ref and checks it in case the row is
  // gone by then.
  engine::Ref<ControlBinding> self = this;
  engine::InputBindings::CaptureNextKey([self](const std::string& key) {
    ControlBinding* row = self.get();
    if (!row) return;
    row->waiting_ = Waiting::None;
    if (key.empty()) return;  // cancelled
    std::string why;
    if (!engine::InputBindings::BindKey(row->control, key, &why)) row->refused_ = "k" + why;
  });
  // Set after the capture call, so the prompt stands even if that call ends an earlier capture
  // through its callback.
  waiting_ = Waiting::Key;
}

void ControlBinding::RebindPad() {
  refused_.clear();
  engine::Ref<ControlBinding> self = this;
  engine::InputBindings::CaptureNextPadButton([self](const std::string& button) {
    ControlBinding* row = self.get();
    if (!row) return;
    row->waiting_ = Waiting::None;
    if (button.empty()) return;
    std::string why;
    if (!engine::InputBindings::BindPadButton(row->control, button, &why)) row->refused_ = "p" + why;
  });
  waiting_ = Waiting::Pad;
}

SB_REGISTER_COMPONENT(ControlBinding, engine::Component) {
  SB_FIELD(control);
  SB_FIELD(keyText);
  SB_FIELD(padText);
  SB_METHOD(RebindKey);
  SB_METHOD(RebindPad);
}

}  // namespace game
