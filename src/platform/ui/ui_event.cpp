#include "platform/ui/ui_event.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace engine {

Component* FindComponentByTypeName(GameObject* go, const std::string& typeName) {
  if (!go) return nullptr;
  const TypeInfo* wanted = TypeRegistry::Find(typeName);
  if (!wanted) return nullptr;
  for (auto& c : go->components()) {
    if (c->IsDestroyPending()) continue;
    const TypeInfo* t = c->type();
    if (t && t->IsA(*wanted)) return c.get();
  }
  return nullptr;
}

void UIEvent::Invoke(const MethodArg& value) const {
  // Copy: a handler may rebind or destroy the widget that owns this event.
  const std::vector<UICall> callsNow = calls;
  const auto listenersNow = listeners_;
  for (const UICall& call : callsNow) {
    GameObject* go = call.target.get();
    if (!go) {
      Log::Warning("UI event: target \"" + call.targetPath + "\" no longer exists");
      continue;
    }
    Component* comp = FindComponentByTypeName(go, call.component);
    if (!comp) {
      Log::Warning("UI event: \"" + call.targetPath + "\" has no " + call.component);
      continue;
    }
    CallMethod(comp, call.method, call.hasArg ? call.arg : value);
  }
  for (const auto& l : listenersNow) l(value);
}

bool FieldCodec<UIEvent>::Read(UIEvent& v, const Json& j, LoadContext& ctx, std::string& err) {
  if (j.is_null()) {
    v.calls.clear();
    return true;
  }
  if (!j.is_array()) {
    err = "expected an array of calls ({\"target\", \"component\", \"method\", \"arg\"})";
    return false;
  }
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
      if (it.key() != "target" && it.key() != "component" && it.key() != "method" && it.key() != "arg") {
        err = at + "unknown key \"" + it.key() + "\"";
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
    if (e.contains("arg")) {
      const Json& a = e["arg"];
      if (!a.is_null() && !a.is_boolean() && !a.is_number() && !a.is_string()) {
        err = at + "\"arg\" must be a number, a bool or a string";
        return false;
      }
      call.hasArg = !a.is_null();
      call.arg = ArgFromJson(a);
    }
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
    MethodArg converted;
    if (call.hasArg && !ConvertArg(call.arg, m->arg, converted)) {
      err = at + call.component + "." + call.method + " cannot take the given \"arg\"";
      return false;
    }
    UICall* target = &call;
    ctx.Defer([target](const LoadContext& c, std::string& e) {
      GameObject* go = c.Resolve(target->targetPath);
      if (!go) {
        e = "no object \"" + target->targetPath + "\"";
        return false;
      }
      if (!FindComponentByTypeName(go, target->component)) {
        e = "object \"" + target->targetPath + "\" has no " + target->component;
        return false;
      }
      target->target = Ref<GameObject>(go);
      return true;
    });
  }
  return true;
}

}  // namespace engine
