#pragma once
// Registry of component types: their level-data fields and the methods that
// data (delayed calls, UI bindings, animation events) may call by name.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/component.h"

namespace engine {

class LoadContext;
using Json = nlohmann::json;

// Argument of a method called by name: none, int, float, bool or string.
using MethodArg = std::variant<std::monostate, int, float, bool, std::string>;
enum class ArgKind { None, Int, Float, Bool, String };

struct FieldInfo {
  std::string name;
  // Reads a JSON value into the component's field; false with `error` set on bad data.
  std::function<bool(Component*, const Json&, LoadContext&, std::string& error)> read;
};

struct MethodInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Component*, const MethodArg&)> call;
};

struct TypeInfo {
  std::string name;
  std::type_index type{typeid(void)};
  std::type_index baseType{typeid(void)};
  std::function<std::unique_ptr<Component>()> create;
  std::map<std::string, FieldInfo> fields;
  std::map<std::string, MethodInfo> methods;

  const TypeInfo* base() const;
  const FieldInfo* FindField(const std::string& n) const;
  const MethodInfo* FindMethod(const std::string& n) const;
  bool IsA(const TypeInfo& other) const;
};

class TypeRegistry {
 public:
  static TypeInfo& Add(const std::string& name, std::type_index type, std::type_index base);
  static const TypeInfo* Find(const std::string& name);
  static const TypeInfo* Find(std::type_index type);
  static std::vector<const TypeInfo*> All();
};

// Converts a method argument to what the method takes; false when it cannot.
bool ConvertArg(const MethodArg& in, ArgKind kind, MethodArg& out);
MethodArg ArgFromJson(const Json& value);
// Calls a method by name with an argument; logs and returns false when there is no such method.
bool CallMethod(Component* target, const std::string& method, const MethodArg& arg = {});

}  // namespace engine

#include "platform/data/field_codec.h"

namespace engine {

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class F>
  TypeBuilder& Field(const std::string& name, F T::*member) {
    info_.fields[name] = FieldInfo{name, [member](Component* c, const Json& j, LoadContext& ctx, std::string& err) {
                                     return FieldCodec<F>::Read(static_cast<T*>(c)->*member, j, ctx, err);
                                   }};
    return *this;
  }
  TypeBuilder& Method(const std::string& name, void (T::*fn)()) {
    info_.methods[name] = MethodInfo{name, ArgKind::None, [fn](Component* c, const MethodArg&) { (static_cast<T*>(c)->*fn)(); }};
    return *this;
  }
  TypeBuilder& Method(const std::string& name, void (T::*fn)(int)) {
    info_.methods[name] = MethodInfo{name, ArgKind::Int, [fn](Component* c, const MethodArg& a) {
                                       (static_cast<T*>(c)->*fn)(std::get<int>(a));
                                     }};
    return *this;
  }
  TypeBuilder& Method(const std::string& name, void (T::*fn)(float)) {
    info_.methods[name] = MethodInfo{name, ArgKind::Float, [fn](Component* c, const MethodArg& a) {
                                       (static_cast<T*>(c)->*fn)(std::get<float>(a));
                                     }};
    return *this;
  }
  TypeBuilder& Method(const std::string& name, void (T::*fn)(bool)) {
    info_.methods[name] = MethodInfo{name, ArgKind::Bool, [fn](Component* c, const MethodArg& a) {
                                       (static_cast<T*>(c)->*fn)(std::get<bool>(a));
                                     }};
    return *this;
  }
  TypeBuilder& Method(const std::string& name, void (T::*fn)(const std::string&)) {
    info_.methods[name] = MethodInfo{name, ArgKind::String, [fn](Component* c, const MethodArg& a) {
                                       (static_cast<T*>(c)->*fn)(std::get<std::string>(a));
                                     }};
    return *this;
  }
  TypeBuilder& Method(const std::string& name, void (T::*fn)(std::string)) {
    info_.methods[name] = MethodInfo{name, ArgKind::String, [fn](Component* c, const MethodArg& a) {
                                       (static_cast<T*>(c)->*fn)(std::get<std::string>(a));
                                     }};
    return *this;
  }

 private:
  TypeInfo& info_;
};

template <class T, class Base>
struct TypeRegistrar {
  TypeRegistrar(const char* name, void (*describe)(TypeBuilder<T>&)) {
    TypeInfo& info = TypeRegistry::Add(name, typeid(T), typeid(Base));
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
      info.create = [] { return std::unique_ptr<Component>(new T()); };
    TypeBuilder<T> builder(info);
    if (describe) describe(builder);
  }
};

}  // namespace engine

// Registers a component type, its base and its data fields/methods, next to the class:
//   SB_REGISTER_COMPONENT(Spinner, engine::Component) { t.Field("speed", &Spinner::speed); }
#define SB_REGISTER_COMPONENT(Type, Base)                                                        \
  static void sb_describe_##Type(::engine::TypeBuilder<Type>& t);                                \
  static const ::engine::TypeRegistrar<Type, Base> sb_registrar_##Type(#Type, &sb_describe_##Type); \
  static void sb_describe_##Type([[maybe_unused]] ::engine::TypeBuilder<Type>& t)
