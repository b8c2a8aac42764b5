#include "platform/data/registry.h"

#include "platform/core/log.h"

namespace engine {
namespace {
struct Tables {
  std::map<std::string, std::unique_ptr<TypeInfo>> byName;
  std::map<std::type_index, TypeInfo*> byType;
};
Tables& T() {
  static Tables t;
  return t;
}
}  // namespace

TypeInfo& TypeRegistry::Add(const std::string& name, std::type_index type, std::type_index base) {
  auto& t = T();
  auto& slot = t.byName[name];
  if (!slot) slot = std::make_unique<TypeInfo>();
  slot->name = name;
  slot->type = type;
  slot->baseType = base;
  t.byType[type] = slot.get();
  return *slot;
}

const TypeInfo* TypeRegistry::Find(const std::string& name) {
  auto& t = T();
  auto it = t.byName.find(name);
  return it == t.byName.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::Find(std::type_index type) {
  auto& t = T();
  auto it = t.byType.find(type);
  return it == t.byType.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() {
  std::vector<const TypeInfo*> out;
  for (auto& [n, info] : T().byName) out.push_back(info.get());
  return out;
}

const TypeInfo* TypeInfo::base() const { return baseType == type ? nullptr : TypeRegistry::Find(baseType); }

const FieldInfo* TypeInfo::FindField(const std::string& n) const {
  for (const TypeInfo* t = this; t; t = t->base()) {
    auto it = t->fields.find(n);
    if (it != t->fields.end()) return &it->second;
  }
  return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(const std::string& n) const {
  for (const TypeInfo* t = this; t; t = t->base()) {
    auto it = t->methods.find(n);
    if (it != t->methods.end()) return &it->second;
  }
  return nullptr;
}

bool TypeInfo::IsA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->base())
    if (t == &other) return true;
  return false;
}

bool ConvertArg(const MethodArg& in, ArgKind kind, MethodArg& out) {
  switch (kind) {
    case ArgKind::None:
      out = std::monostate{};
      return true;
    case ArgKind::Int:
      if (auto* i = std::get_if<int>(&in)) { out = *i; return true; }
      if (auto* f = std::get_if<float>(&in)) { out = static_cast<int>(*f); return true; }
      if (auto* b = std::get_if<bool>(&in)) { out = *b ? 1 : 0; return true; }
      if (std::holds_alternative<std::monostate>(in)) { out = 0; return true; }
      return false;
    case ArgKind::Float:
      if (auto* f = std::get_if<float>(&in)) { out = *f; return true; }
      if (auto* i = std::get_if<int>(&in)) { out = static_cast<float>(*i); return true; }
      if (std::holds_alternative<std::monostate>(in)) { out = 0.0f; return true; }
      return false;
    case ArgKind::Bool:
      if (auto* b = std::get_if<bool>(&in)) { out = *b; return true; }
      if (auto* i = std::get_if<int>(&in)) { out = *i != 0; return true; }
      if (std::holds_alternative<std::monostate>(in)) { out = false; return true; }
      return false;
    case ArgKind::String:
      if (auto* s = std::get_if<std::string>(&in)) { out = *s; return true; }
      if (std::holds_alternative<std::monostate>(in)) { out = std::string(); return true; }
      return false;
  }
  return false;
}

MethodArg ArgFromJson(const Json& v) {
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number_integer()) return v.get<int>();
  if (v.is_number()) return v.get<float>();
  if (v.is_string()) return v.get<std::string>();
  return std::monostate{};
}

bool CallMethod(Component* target, const std::string& method, const MethodArg& arg) {
  if (!target) return false;
  const TypeInfo* t = target->type();
  const MethodInfo* m = t ? t->FindMethod(method) : nullptr;
  if (!m) {
    Log::Error(target->typeName() + " has no method \"" + method + "\"");
    return false;
  }
  MethodArg converted;
  if (!ConvertArg(arg, m->arg, converted)) {
    Log::Error(target->typeName() + "." + method + ": argument of the wrong kind");
    return false;
  }
  m->call(target, converted);
  return true;
}

}  // namespace engine
