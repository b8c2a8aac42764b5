#pragma once
// How each kind of level-data field is read from JSON. Engine modules add
// specialisations for their own asset types (see Asset below).
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/core/object.h"
#include "platform/data/load_context.h"
#include "platform/math/mathf.h"

namespace engine {

class GameObject;
class Transform;
using Json = nlohmann::json;

template <class T, class Enable = void>
struct FieldCodec;  // Read(T&, const Json&, LoadContext&, std::string& error) -> bool

template <>
struct FieldCodec<bool> {
  static bool Read(bool& v, const Json& j, LoadContext&, std::string& err) {
    if (j.is_boolean()) { v = j.get<bool>(); return true; }
    if (j.is_number_integer()) { v = j.get<int>() != 0; return true; }
    err = "expected true or false";
    return false;
  }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static bool Read(T& v, const Json& j, LoadContext&, std::string& err) {
    if (j.is_number_integer()) { v = j.get<T>(); return true; }
    if (j.is_number_float() && j.get<double>() == static_cast<double>(static_cast<long long>(j.get<double>()))) {
      v = static_cast<T>(j.get<double>());
      return true;
    }
    err = "expected an integer";
    return false;
  }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static bool Read(T& v, const Json& j, LoadContext&, std::string& err) {
    if (j.is_number()) { v = j.get<T>(); return true; }
    err = "expected a number";
    return false;
  }
};

// Enums: an integer value.
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
  static bool Read(T& v, const Json& j, LoadContext&, std::string& err) {
    if (j.is_number_integer()) { v = static_cast<T>(j.get<int>()); return true; }
    err = "expected an integer enum value";
    return false;
  }
};

template <>
struct FieldCodec<std::string> {
  static bool Read(std::string& v, const Json& j, LoadContext&, std::string& err) {
    if (j.is_string()) { v = j.get<std::string>(); return true; }
    err = "expected a string";
    return false;
  }
};

bool ReadFloats(const Json& j, float* out, int minCount, int maxCount, std::string& err);

template <>
struct FieldCodec<Vector2> {
  static bool Read(Vector2& v, const Json& j, LoadContext&, std::string& err) { return ReadFloats(j, &v.x, 2, 2, err); }
};
template <>
struct FieldCodec<Vector3> {
  static bool Read(Vector3& v, const Json& j, LoadContext&, std::string& err) { return ReadFloats(j, &v.x, 3, 3, err); }
};
// Vector4 doubles as Color: [r,g,b] (alpha 1), [r,g,b,a] or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldCodec<Vector4> {
  static bool Read(Vector4& v, const Json& j, LoadContext&, std::string& err);
};
// Rotations are written as Euler angles in degrees [x, y, z].
template <>
struct FieldCodec<Quaternion> {
  static bool Read(Quaternion& q, const Json& j, LoadContext&, std::string& err) {
    Vector3 e;
    if (!ReadFloats(j, &e.x, 3, 3, err)) return false;
    q = Euler(e);
    return true;
  }
};

// A layer mask: an integer, a layer name, or a list of layer names.
template <>
struct FieldCodec<LayerMask> {
  static bool Read(LayerMask& m, const Json& j, LoadContext&, std::string& err);
};

// Object references by path; a component reference picks the component by the field's type.
GameObject* ResolveForField(const Json& j, const LoadContext& ctx, std::string& err, bool& isNull);

template <class T>
struct FieldCodec<Ref<T>> {
  static bool Read(Ref<T>& ref, const Json& j, LoadContext& ctx, std::string& err) {
    if (j.is_null()) { ref.reset(); return true; }
    if (!j.is_string()) { err = "expected an object path or null"; return false; }
    Ref<T>* target = &ref;
    Json copy = j;
    ctx.Defer([target, copy](const LoadContext& c, std::string& e) {
      bool isNull = false;
      GameObject* go = ResolveForField(copy, c, e, isNull);
      if (isNull) { target->reset(); return true; }
      if (!go) return false;
      if constexpr (std::is_same_v<T, GameObject>) {
        *target = Ref<T>(go);
      } else {
        T* comp = go->template GetComponent<T>();
        if (!comp) {
          e = "object \"" + copy.get<std::string>() + "\" has no component of the field's type";
          return false;
        }
        *target = Ref<T>(comp);
      }
      return true;
    });
    return true;
  }
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static bool Read(std::vector<T>& v, const Json& j, LoadContext& ctx, std::string& err) {
    if (!j.is_array()) { err = "expected an array"; return false; }
    v.clear();
    v.resize(j.size());  // sized once: deferred references point into it
    for (size_t i = 0; i < j.size(); ++i) {
      std::string inner;
      if (!FieldCodec<T>::Read(v[i], j[i], ctx, inner)) {
        err = "[" + std::to_string(i) + "]: " + inner;
        return false;
      }
    }
    return true;
  }
};

// Shared assets named by data path ("templates/bullet.json", "Music/ambient"). A type is an
// asset when it has `static std::shared_ptr<T> Load(const std::string& dataPath, std::string& error)`.
template <class T>
concept AssetType = requires(const std::string& p, std::string& e) {
  { T::Load(p, e) } -> std::convertible_to<std::shared_ptr<T>>;
};

template <AssetType T>
struct FieldCodec<std::shared_ptr<T>> {
  static bool Read(std::shared_ptr<T>& v, const Json& j, LoadContext&, std::string& err) {
    if (j.is_null()) { v.reset(); return true; }
    if (!j.is_string()) { err = "expected an asset path or null"; return false; }
    std::string inner;
    v = T::Load(j.get<std::string>(), inner);
    if (!v) {
      err = "asset \"" + j.get<std::string>() + "\": " + inner;
      return false;
    }
    return true;
  }
};

}  // namespace engine
