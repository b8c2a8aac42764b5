/*
 * Runs the calls and listeners bound to a widget event, and reads those calls from data. Reading
 * checks what it can at once (keys, types, methods, arguments) and defers finding the target
 * objects until the load context can resolve their paths. Invoke then looks up the component again
 * on each run, since objects and components may have gone in the meantime.
 */
#include "platform/ui/ui_event.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/data/json.h"

namespace engine {

Component* FindComponentByTypeName(GameObject* go, const std::string& typeName, int index) {
  if (!go) return nullptr;
  const TypeInfo* wanted = TypeRegistry::Find(typeName);
  if (!wanted) return nullptr;
  int seen = 0;
  for (auto& c : go->components()) {
    if (c->IsDestroyPending()) continue;
    const TypeInfo* t = c->type();
    // `seen` goes up just for live components of the wanted type, so index 1 means the second
    // match, whatever other components stand between them.
    if (t && t->IsA(*wanted) && seen++ == index) return c.get();
  }
  return nullptr;
}

void UIEvent::Invoke(const MethodArg& value) const {
  // Copy: a handler may rebind or destroy the widget that owns this event.
  const std::vector<UICall> callsNow = calls;
  // The listeners are copied before the first bound call for the same reason, so one added or
  // removed by a handler takes effect at the next Invoke.
  const auto listenersNow = listeners_;
  for (const UICall& call : callsNow) {
    GameObject* go = call.target.get();
    // A missing target or component skips that call alone; the remaining calls and the listeners
    // still run.
    if (!go) {
      Log::Warning("UI event: target \"" + call.targetPath + "\" no longer exists");
      continue;
    }
    Component* comp = FindComponentByTypeName(go, call.component, call.index);
    if (!comp) {
      Log::Warning("UI event: \"" + call.targetPath + "\" has no " + call.component);
      continue;
    }
    if (call.hasArgs)
      CallMethod(comp, call.method, call.args);
    else
      CallMethod(comp, call.method, value);
  }
  for (const auto& l : listenersNow) l(value);
}

bool FieldCodec<UIEvent>::Read(UIEvent& v, const DataValue& data, LoadContext& ctx, std::string& err) {
  const Json& j = data.json();
  if (j.is_null()) {
    v.calls.clear();
    return true;
  }
  if (!j.is_array()) {
    err = "expected an array of calls ({\"target\", \"component\", \"method\", \"args\"})";
    return false;
  }
  // Old calls are dropped before the new ones are checked, so a failed read leaves the list partly
  // filled and the caller has to treat the event as unusable.
  v.calls.clear();
  v.calls.resize(j.size());  // sized once: the deferred lookups point into it
  for (size_t i = 0; i < j.size(); ++i) {
    const Json& e = j[i];
    const std::string at = "[" + std::to_string(i) + "]: ";
    if (!e.is_object()) {
      err = at + "expected an object";
      return false;
    }
    for (auto it = e.begin(); it != e.end(); ++it) {
      const std::string& k = it.key();
      if (k != "target" && k != "component" && k != "index" && k != "method" && k != "arg" && k != "args") {
        err = at + "unknown key \"" + k + "\"";
        return false;
      }
    }
    if (!e.contains("target") || !e["target"].is_string() || !e.contains("component") ||
        !e["component"].is_string() || !e.contains("method") || !e["method"].is_string()) {
      err = at + "needs \"target\", \"component\" and \"method\" strings";
      return false;
    }
    UICall& call = v.calls[i];
    call.targetPath = e["target"].get<std::string>();
    call.component = e["component"].get<std::string>();
    call.method = e["method"].get<std::string>();
    if (e.contains("index")) {
      long long index = 0;
      std::string inner;
      // The upper bound keeps the value well inside an int for the cast below.
      if (!JsonToInteger(e["index"], 0, 1 << 20, index, inner)) {
        err = at + "index: " + inner;
        return false;
      }
      call.index = static_cast<int>(index);
    }
    std::string inner;
    if (!CallArgsFromData(e, call.args, call.hasArgs, inner)) {
      err = at + inner;
      return false;
    }
    // Type and method names are checked while loading, so a misspelt one is reported with its
    // array position instead of at the first click.
    const TypeInfo* type = TypeRegistry::Find(call.component);
    if (!type) {
      err = at + "unknown component type \"" + call.component + "\"";
      return false;
    }
    const MethodInfo* m = type->FindMethod(call.method);
    if (!m) {
      err = at + call.component + " has no method \"" + call.method + "\"";
      return false;
    }
    // This conversion is a trial run: its result is thrown away, and `call.args` keeps the
    // arguments as given for CallMethod.
    MethodArgs converted;
    if (call.hasArgs && !PrepareArgs(*m, call.args, converted, inner)) {
      err = at + call.component + "." + inner;
      return false;
    }
    // The deferred step writes through this pointer later, so `calls` must neither grow nor shrink
    // until it has run. `at` is captured by value because it ends with this loop pass.
    UICall* target = &call;
    ctx.Defer([target, at](const LoadContext& c, std::string& e) {
      GameObject* go = c.Resolve(target->targetPath);
      if (!go) {
        e = at + "no object \"" + target->targetPath + "\"";
        return false;
      }
      if (!FindComponentByTypeName(go, target->component, target->index)) {
        e = at + "object \"" + target->targetPath + "\" has no " + target->component +
            (target->index > 0 ? " at index " + std::to_string(target->index) : "");
        return false;
      }
      target->target = Ref<GameObject>(go);
      return true;
    });
  }
  return true;
}

}  // namespace engine
