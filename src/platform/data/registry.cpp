/*
 * Keeps a description of each component type and lets data call component methods by name.
 * Registration fills shared tables through Add; lookups by name or by type read them, and TypeInfo
 * walks from a class to its registered base to find inherited fields and methods. CallArgsFromData
 * turns data into arguments. CallMethod finds the method, has PrepareArgs fit the arguments to its
 * parameters through ConvertArg, and then runs the stored function.
 */
#include "platform/data/registry.h"

#include <cmath>
#include <limits>

#include "platform/core/log.h"
#include "platform/data/json.h"

namespace engine {
namespace {
// byName owns its TypeInfo objects and byType points at them, or at an orphan of Add when the name
// was taken. They are held by pointer, so the references Add hands out stay valid as the maps
// grow.
struct Tables {
  std::map<std::string, std::unique_ptr<TypeInfo>> byName;
  std::map<std::type_index, TypeInfo*> byType;
  std::vector<std::string> problems;
};
Tables& T() {
  // Built on first use, so registrars that run as static initialisers in other source files find
  // the tables ready whatever their order.
  static Tables t;
  return t;
}
}  // namespace

const char* ArgKindName(ArgKind kind) {
  switch (kind) {
    case ArgKind::None: return "nothing";
    case ArgKind::Int: return "an int";
    case ArgKind::Float: return "a float";
    case ArgKind::Bool: return "true or false";
    case ArgKind::String: return "a string";
  }
  return "?";
}

TypeInfo& TypeRegistry::Add(const std::string& name, std::type_index type, std::type_index base) {
  auto& t = T();
  auto& slot = t.byName[name];
  if (slot && slot->type != type) {
    // Two classes of one name (say engine::Button and game::Button): the first keeps the name.
    t.problems.push_back("component type name \"" + name + "\" is registered by two classes");
    static std::map<std::type_index, std::unique_ptr<TypeInfo>> orphans;  // the second still gets a TypeInfo
    auto& o = orphans[type];
    if (!o) o = std::make_unique<TypeInfo>();
    o->name = name;
    o->type = type;
    o->baseType = base;
    // Only the lookup by type reaches this one; Find by name and All see the first class.
    t.byType[type] = o.get();
    return *o;
  }
  // Adding the same class again under its name returns the same TypeInfo, with its fields and
  // methods kept.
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

std::vector<std::string> TypeRegistry::Problems() {
  // Bases are checked here and not in Add, because a base may be registered after the class
  // derived from it.
  std::vector<std::string> out = T().problems;
  for (auto& [n, info] : T().byName)
    if (info->baseType != std::type_index(typeid(Component)) && info->baseType != info->type && !info->base())
      out.push_back(n + ": its base class is not a registered component (register it, or name its own base)");
  return out;
}

const TypeInfo* TypeInfo::base() const {
  // A miss is not remembered: base_ stays null and the next call looks again, as the base may be
  // registered later. A type that names itself as its base ends the chain here instead of looping.
  if (!base_ && baseType != type) base_ = TypeRegistry::Find(baseType);
  return base_;
}

const FieldInfo* TypeInfo::FindField(const std::string& n) const {
  // The walk starts at the class itself, so a field registered again in a derived class hides the
  // base's field of that name.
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
      // -2147483904 is the next float below -2147483648, so the lowest int still passes, while
      // 2147483648 is one past the highest int and is refused. 2.9 gives 2 and -2.9 gives -2.
      if (auto* f = std::get_if<float>(&in)) {
        // Compared before the cast: a float beyond int (or NaN) has no int value.
        if (!std::isfinite(*f) || *f <= -2147483904.0f || *f >= 2147483648.0f) return false;
        out = static_cast<int>(*f);
        return true;
      }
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

bool ArgFromData(const DataValue& value, MethodArg& out, std::string& error) {
  const Json& v = value.json();
  if (v.is_null()) {
    out = std::monostate{};
    return true;
  }
  if (v.is_boolean()) {
    out = v.get<bool>();
    return true;
  }
  if (v.is_string()) {
    out = v.get<std::string>();
    return true;
  }
  // Integers are tested first because is_number also holds for them: 3 becomes an int and 3.0 a
  // float.
  if (v.is_number_integer()) {
    int i = 0;
    if (!JsonToInt(v, i, error)) return false;
    out = i;
    return true;
  }
  if (v.is_number()) {
    float f = 0.0f;
    if (!JsonToFloat(v, f, error)) return false;
    out = f;
    return true;
  }
  error = "expected a number, true/false, a string or null";
  return false;
}

bool CallArgsFromData(const DataValue& call, MethodArgs& out, bool& given, std::string& error) {
  const Json& j = call.json();
  out.clear();
  given = false;
  if (!j.is_object()) return true;
  if (j.contains("arg") && j.contains("args")) {
    error = "give \"arg\" or \"args\", not both";
    return false;
  }
  if (j.contains("arg")) {
    MethodArg a;
    if (!ArgFromData(j["arg"], a, error)) {
      error = "arg: " + error;
      return false;
    }
    // A null "arg" is the same as no argument, whereas an empty "args" list sets `given` with
    // nothing in `out`.
    given = !std::holds_alternative<std::monostate>(a);
    if (given) out.push_back(std::move(a));
    return true;
  }
  if (j.contains("args")) {
    const Json& list = j["args"];
    if (!list.is_array()) {
      error = "args: expected a list of arguments";
      return false;
    }
    if (list.size() > 16) {
      error = "args: more than 16 arguments";
      return false;
    }
    for (size_t i = 0; i < list.size(); ++i) {
      MethodArg a;
      // A null in the list reads without an error but leaves a position without a value, so it is
      // refused with a message of its own.
      if (!ArgFromData(list[i], a, error) || std::holds_alternative<std::monostate>(a)) {
        if (std::holds_alternative<std::monostate>(a) && error.empty()) error = "expected a number, true/false or a string";
        error = "args[" + std::to_string(i) + "]: " + error;
        return false;
      }
      out.push_back(std::move(a));
    }
    given = true;
  }
  return true;
}

bool PrepareArgs(const MethodInfo& m, const MethodArgs& given, MethodArgs& out, std::string& error, bool dropExtra) {
  out.clear();
  out.reserve(m.params.size());
  // With nothing given, a method taking an int and a string gets 0 and "". A dropped extra ends
  // here too, with `out` empty because there are no parameters to fill.
  if (given.empty() || (dropExtra && m.params.empty())) {
    for (ArgKind k : m.params) {
      MethodArg d;
      ConvertArg(std::monostate{}, k, d);
      out.push_back(std::move(d));
    }
    return true;
  }
  if (given.size() != m.params.size()) {
    error = m.name + " takes " + std::to_string(m.params.size()) + " argument" + (m.params.size() == 1 ? "" : "s") +
            ", " + std::to_string(given.size()) + " given";
    return false;
  }
  for (size_t i = 0; i < given.size(); ++i) {
    MethodArg a;
    if (!ConvertArg(given[i], m.params[i], a)) {
      error = m.name + ": argument " + std::to_string(i + 1) + " must be " + ArgKindName(m.params[i]);
      return false;
    }
    out.push_back(std::move(a));
  }
  return true;
}

namespace {
bool CallPrepared(Component* target, const std::string& method, const MethodArgs& given, bool dropExtra) {
  if (!target) return false;
  const TypeInfo* t = target->type();
  const MethodInfo* m = t ? t->FindMethod(method) : nullptr;
  if (!m) {
    Log::Error(target->typeName() + " has no method \"" + method + "\"");
    return false;
  }
  MethodArgs args;
  std::string error;
  if (!PrepareArgs(*m, given, args, error, dropExtra)) {
    Log::Error(target->typeName() + "." + error);
    return false;
  }
  // PrepareArgs has made one value of the right type per parameter. The stored call reads them by
  // index with std::get, which throws on any other type.
  m->call(target, args);
  return true;
}
}  // namespace

bool CallMethod(Component* target, const std::string& method, const MethodArg& arg) {
  const bool none = std::holds_alternative<std::monostate>(arg);
  // An empty list selects the defaults; a list holding one empty argument would fail the count
  // check of a method with two parameters.
  return CallPrepared(target, method, none ? MethodArgs{} : MethodArgs{arg}, true);
}

bool CallMethod(Component* target, const std::string& method, const MethodArgs& args) {
  return CallPrepared(target, method, args, false);
}

}  // namespace engine
