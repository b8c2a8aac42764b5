#pragma once
// Registry of component types: their level-data fields and the methods that data (delayed calls,
// UI bindings, animation events) may call by name. Registration sits next to the class:
//
//   SB_REGISTER_COMPONENT(MoveObject, Manipulate) {
//     SB_FIELD(offset);                          // data name = member name, written once
//     t.Field("min", &Slider::minValue);         // explicit form, for a data name that differs
//     SB_METHOD(Activate);
//     t.Method("ChangeCrosshair", &Crosshair::ChangeCrosshairByIndex);
//   }
//
// The base named in the registration must be the class's direct base: naming engine::Component
// for a class derived from another registered component (which would lose the inherited fields
// and methods) fails to build (see docs/engine.md, "Registering a component").
//
// This header does not include the JSON library: level data reaches field codecs as the opaque
// `DataValue` (engine-internal: platform/data/json.h).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/component.h"
#include "platform/data/field_codec.h"

namespace engine {

class LoadContext;
class DataValue;

// Argument of a method called by name: none, int, float, bool or string.
using MethodArg = std::variant<std::monostate, int, float, bool, std::string>;
using MethodArgs = std::vector<MethodArg>;
enum class ArgKind { None, Int, Float, Bool, String };
const char* ArgKindName(ArgKind kind);

struct FieldInfo {
  std::string name;
  // Reads a data value into the component's field; false with `error` set on bad data.
  std::function<bool(Component*, const DataValue&, LoadContext&, std::string& error)> read;
};

struct MethodInfo {
  std::string name;
  std::vector<ArgKind> params;  // in order; empty for a method without arguments
  // Calls with exactly one converted argument per parameter (see PrepareArgs).
  std::function<void(Component*, const MethodArgs&)> call;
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

 private:
  mutable const TypeInfo* base_ = nullptr;  // base() once found (types are registered once, never removed)
};

class TypeRegistry {
 public:
  static TypeInfo& Add(const std::string& name, std::type_index type, std::type_index base);
  static const TypeInfo* Find(const std::string& name);
  static const TypeInfo* Find(std::type_index type);
  static std::vector<const TypeInfo*> All();
  // What registration got wrong, one line each: a name registered by two types, a base that is
  // not registered. Logged by SceneLoader::InitProjectData; a test keeps it empty.
  static std::vector<std::string> Problems();
};

// Converts a method argument to what a parameter takes; false when it cannot (a string for an
// int, or a float that does not fit an int). Floats for int parameters are truncated.
bool ConvertArg(const MethodArg& in, ArgKind kind, MethodArg& out);
// One method argument written in data: a number, true/false, a string, or null (none).
bool ArgFromData(const DataValue& value, MethodArg& out, std::string& error);
// The arguments of a call written in data, an object with "arg" (one) or "args" (a list):
// `given` is false when it has neither. False with `error` ("args[1]: ...") on bad values.
bool CallArgsFromData(const DataValue& call, MethodArgs& out, bool& given, std::string& error);
// Arguments for a call of `m`: none given fills every parameter with its default (0, false, "");
// otherwise one per parameter, each converted. `dropExtra` lets an event's own value reach a
// method that takes nothing.
bool PrepareArgs(const MethodInfo& m, const MethodArgs& given, MethodArgs& out, std::string& error,
                 bool dropExtra = false);
// Calls a method by name with one argument (or none); logs and returns false when there is no
// such method or the argument does not fit. A value given to a method without parameters is dropped.
bool CallMethod(Component* target, const std::string& method, const MethodArg& arg = {});
// Calls a method by name with its arguments in order (none: defaults).
bool CallMethod(Component* target, const std::string& method, const MethodArgs& args);

namespace registry_detail {

template <class A>
constexpr ArgKind KindOf() {
  using D = std::remove_cvref_t<A>;
  if constexpr (std::is_same_v<D, int>) return ArgKind::Int;
  else if constexpr (std::is_same_v<D, float>) return ArgKind::Float;
  else if constexpr (std::is_same_v<D, bool>) return ArgKind::Bool;
  else if constexpr (std::is_same_v<D, std::string>) return ArgKind::String;
  else static_assert(sizeof(A) == 0, "a method called by name takes int, float, bool or std::string arguments");
}

template <class A>
decltype(auto) Get(const MethodArg& a) {
  using D = std::remove_cvref_t<A>;
  return std::get<D>(a);
}

template <class T, class Fn, class... A, size_t... I>
void Invoke(Fn fn, Component* c, const MethodArgs& args, std::index_sequence<I...>) {
  (static_cast<T*>(c)->*fn)(Get<A>(args[I])...);
}

// The base named in a registration must be a direct base of the class. GCC lists direct bases;
// elsewhere only "is a base" can be checked at compile time.
#if defined(__GNUC__) && !defined(__clang__)
#define SB_REGISTRY_CHECKS_DIRECT_BASE 1
template <class... Bs>
struct BaseList {};
template <class B, class List>
struct InList;
template <class B, class... Bs>
struct InList<B, BaseList<Bs...>> : std::bool_constant<(std::is_same_v<B, Bs> || ...)> {};
template <class Base, class T>
inline constexpr bool kIsDirectBase = InList<Base, BaseList<__direct_bases(T)...>>::value;
#else
#define SB_REGISTRY_CHECKS_DIRECT_BASE 0
template <class Base, class T>
inline constexpr bool kIsDirectBase = std::is_base_of_v<Base, T> && !std::is_same_v<Base, T>;
#endif

// True when a number, every component of a vector, or a joint limit's angle lies in [lo, hi].
template <class V>
bool InRange(const V& v, double lo, double hi) {
  if constexpr (std::is_arithmetic_v<V>) {
    return v >= lo && v <= hi;
  } else if constexpr (requires { v.x; v.y; v.z; }) {
    return InRange(v.x, lo, hi) && InRange(v.y, lo, hi) && InRange(v.z, lo, hi);
  } else {
    return InRange(v.limit, lo, hi);
  }
}

}  // namespace registry_detail

template <class T>
class TypeBuilder {
 public:
  using Self = T;
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  // A field read by its type's codec. The member may be inherited.
  template <class F, class C>
    requires std::is_base_of_v<C, T>
  TypeBuilder& Field(const std::string& name, F C::*member) {
    info_.fields[name] = FieldInfo{name, [member](Component* c, const DataValue& j, LoadContext& ctx, std::string& err) {
                                     return FieldCodec<F>::Read(static_cast<T*>(c)->*member, j, ctx, err);
                                   }};
    return *this;
  }
  // A field read by its type's codec and then checked: `ok(value)` must hold, or the load fails
  // with "expects <what>" (and the member keeps its value). For values that are in a number's
  // range but absurd for the field (a mass of 3e38 turns the physics step to NaN).
  template <class F, class C, class Ok>
    requires std::is_base_of_v<C, T> && std::is_invocable_r_v<bool, Ok, const F&>
  TypeBuilder& Field(const std::string& name, F C::*member, Ok ok, std::string what) {
    info_.fields[name] = FieldInfo{name, [member, ok, what](Component* c, const DataValue& j, LoadContext& ctx,
                                                            std::string& err) {
                                     F value = static_cast<T*>(c)->*member;
                                     if (!FieldCodec<F>::Read(value, j, ctx, err)) return false;
                                     if (!ok(static_cast<const F&>(value))) {
                                       err = "expects " + what;
                                       return false;
                                     }
                                     static_cast<T*>(c)->*member = std::move(value);
                                     return true;
                                   }};
    return *this;
  }
  // A field with its own reader: bool(T&, const DataValue&, LoadContext&, std::string& error).
  template <class Fn>
    requires std::is_invocable_r_v<bool, Fn, T&, const DataValue&, LoadContext&, std::string&>
  TypeBuilder& Field(const std::string& name, Fn reader) {
    info_.fields[name] = FieldInfo{name, [reader](Component* c, const DataValue& j, LoadContext& ctx, std::string& err) {
                                     return reader(*static_cast<T*>(c), j, ctx, err);
                                   }};
    return *this;
  }

  // A method callable by name, with any number of int, float, bool or string arguments.
  template <class R, class C, class... A>
    requires std::is_base_of_v<C, T>
  TypeBuilder& Method(const std::string& name, R (C::*fn)(A...)) {
    return AddMethod<decltype(fn), A...>(name, fn);
  }
  template <class R, class C, class... A>
    requires std::is_base_of_v<C, T>
  TypeBuilder& Method(const std::string& name, R (C::*fn)(A...) const) {
    return AddMethod<decltype(fn), A...>(name, fn);
  }

 private:
  template <class Fn, class... A>
  TypeBuilder& AddMethod(const std::string& name, Fn fn) {
    info_.methods[name] = MethodInfo{name, {registry_detail::KindOf<A>()...}, [fn](Component* c, const MethodArgs& args) {
                                       registry_detail::Invoke<T, Fn, A...>(fn, c, args, std::index_sequence_for<A...>{});
                                     }};
    return *this;
  }

  TypeInfo& info_;
};

template <class T, class Base>
struct TypeRegistrar {
  static_assert(std::is_base_of_v<Component, T>, "SB_REGISTER_COMPONENT: the type is not a Component");
  static_assert(registry_detail::kIsDirectBase<Base, T>,
                "SB_REGISTER_COMPONENT: the base named is not the class's direct base. Name the class it "
                "derives from: registered fields and methods are inherited only through the registered base.");
  TypeRegistrar(const char* name, void (*describe)(TypeBuilder<T>&)) {
    TypeInfo& info = TypeRegistry::Add(name, typeid(T), typeid(Base));
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
      info.create = [] { return std::unique_ptr<Component>(new T()); };
    TypeBuilder<T> builder(info);
    if (describe) describe(builder);
  }
};

}  // namespace engine

// Registers a component type, its direct base and its data fields/methods, next to the class.
// Inside the block `t` is the TypeBuilder; SB_FIELD / SB_METHOD write a member whose data name is
// its own name once.
#define SB_REGISTER_COMPONENT(Type, Base)                                                           \
  static void sb_describe_##Type(::engine::TypeBuilder<Type>& t);                                   \
  static const ::engine::TypeRegistrar<Type, Base> sb_registrar_##Type(#Type, &sb_describe_##Type); \
  static void sb_describe_##Type([[maybe_unused]] ::engine::TypeBuilder<Type>& t)

#define SB_FIELD(member) t.Field(#member, &::std::remove_reference_t<decltype(t)>::Self::member)
#define SB_METHOD(method) t.Method(#method, &::std::remove_reference_t<decltype(t)>::Self::method)
// A field whose value must lie in [lo, hi] (numbers) once read; see TypeBuilder::Field.
#define SB_FIELD_IN(member, lo, hi)                                                                      \
  t.Field(#member, &::std::remove_reference_t<decltype(t)>::Self::member,                              \
          [](const auto& v) { return ::engine::registry_detail::InRange(v, (lo), (hi)); },             \
          "a value from " #lo " to " #hi)
