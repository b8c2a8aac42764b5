#pragma once
// A widget event (a button's onClick, a slider's onValueChanged, an input field's onSubmit)
// bound in scene data to component methods by name:
//   "onClick": [{"target": "Menu/Manager", "component": "MenuManager", "method": "LoadLevel", "arg": 2}]
// "target" is an object path (scene-relative, or template-relative inside a template); "component"
// names a registered component type on that object (or a type derived from it); "method" a method
// registered on it. "arg" is optional: without it, events that carry a value (slider value, typed
// text) pass that value; with it, the given argument is passed.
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
  bool hasArg = false;
  MethodArg arg;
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

// Finds the component named `typeName` (or derived from it) on an object.
Component* FindComponentByTypeName(GameObject* go, const std::string& typeName);

template <>
struct FieldCodec<UIEvent> {
  static bool Read(UIEvent& v, const Json& j, LoadContext& ctx, std::string& err);
};

}  // namespace engine
