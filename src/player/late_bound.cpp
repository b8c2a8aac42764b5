/*
 * Finds a live component by its registered type name and calls a method on it by name. Both public
 * overloads go through CallFirst and differ only in the argument they pass.
 */
#include "player/late_bound.h"

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"

namespace game {

namespace {

bool CallFirst(const std::string& typeName, const std::string& method, const engine::MethodArg& arg) {
  const engine::TypeInfo* info = engine::TypeRegistry::Find(typeName);
  // The method must be found on the named type itself, so a missing one ends the call before any
  // object is scanned.
  if (!info || !info->FindMethod(method)) return false;
  for (engine::GameObject* go : engine::AllLoadedObjects(false)) {
    for (const auto& c : go->components()) {
      if (c->IsDestroyPending() || !c->isActiveAndEnabled()) continue;
      const engine::TypeInfo* type = c->type();
      // The first match ends the search, even when its call returns false.
      if (type && type->IsA(*info)) return engine::CallMethod(c.get(), method, arg);
    }
  }
  return false;
}

}  // namespace

bool CallOnFirstOfType(const std::string& typeName, const std::string& method) {
  return CallFirst(typeName, method, {});
}

bool CallOnFirstOfType(const std::string& typeName, const std::string& method, const std::string& text) {
  return CallFirst(typeName, method, engine::MethodArg(text));
}

}  // namespace game
