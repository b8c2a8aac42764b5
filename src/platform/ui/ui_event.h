#pragma once
// A widget event (a button's onClick, a slider's onValueChanged, an input field's onSubmit)
// bound in scene data to component methods by name:
//   "onClick": [{"target": "Menu/Manager", "component": "MenuManager", "method": "LoadLevel", "arg": 2}]
// "target" is an object path (scene-relative, or template-relative inside a template); "component"
// names a registered component type on that object (or a type derived from it), "index" (optional)
// which of them when the object has several (0, the first, by default); "method" a method
// registered on it. "arg" (one argument) or "args" (a list, one per parameter) is optional:
// without it, events that carry a value (slider value, typed text) pass that value; with it, the
// given arguments are passed:
//   "onClick": [{"target": "Player/Gun", "component": "Gun", "method": "Reload", "args": [1.5, 2]}]
#include <functional>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/data/registry.h"

namespace engine {

struct UICall {
  Ref<GameObject> target;
  std::string targetPath;  // as written in the data, for log lines
  std::string component;
  std::string method;
  int index = 0;          // which component of the type on the target
  bool hasArgs = false;   // arguments given in the data (else the event's own value is passed)
  MethodArgs args;
};

class UIEvent {
 public:
  std::vector<UICall> calls;

  // Code listeners (game code and tests), called after the data-bound calls.
  void AddListener(std::function<void(const MethodArg&)> listener) { listeners_.push_back(std::move(listener)); }
  void RemoveAllListeners() { listeners_.clear(); }
  // Runs every bound call in order. `value` is the event's own value (none for a click).
  void Invoke(const MethodArg& value = {}) const;
  size_t size() const { return calls.size() + listeners_.size(); }

 private:
  std::vector<std::function<void(const MethodArg&)>> listeners_;
};

// Finds the component named `typeName` (or derived from it) on an object: the first, or the
// `index`-th of them.
Component* FindComponentByTypeName(GameObject* go, const std::string& typeName, int index = 0);

template <>
struct FieldCodec<UIEvent> {
  static bool Read(UIEvent& v, const DataValue& j, LoadContext& ctx, std::string& err);
};

}  // namespace engine
