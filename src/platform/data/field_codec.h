#pragma once
// How each kind of level-data field is read. A codec is
//   template <> struct FieldCodec<T> { static bool Read(T&, const DataValue&, LoadContext&, std::string& error); };
// Engine modules declare codecs for their own types next to the type and define Read in their
// .cpp, where the engine-internal platform/data/json.h gives the JSON behind a DataValue. This
// header stays free of the JSON library: the generic codecs below call the helpers of
// field_codec.cpp.
#include <concepts>
#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/layers.h"
#include "platform/core/object.h"
#include "platform/data/load_context.h"
#include "platform/math/mathf.h"

namespace engine {

class Component;
class DataValue;  // one value of level data (engine-internal: platform/data/json.h)
class GameObject;

template <class T, class Enable = void>
struct FieldCodec;

// Helpers behind the generic codecs; each is false with `err` set on bad data. Numbers must be
// finite and fit the target: nothing out of range is ever cast.
bool ReadBoolValue(const DataValue& j, bool& out, std::string& err);
bool ReadIntegerValue(const DataValue& j, long long lo, long long hi, long long& out, std::string& err);
bool ReadNumberValue(const DataValue& j, double lo, double hi, double& out, std::string& err);
bool ReadStringValue(const DataValue& j, std::string& out, std::string& err);
bool ReadFloats(const DataValue& j, float* out, int minCount, int maxCount, std::string& err);
// A list: `resize(n)` once, then `each(i, element, err)` in order.
bool ReadListValue(const DataValue& j, std::string& err, const std::function<void(size_t)>& resize,
                   const std::function<bool(size_t, const DataValue&, std::string&)>& each);
// A record written as an object: `each(key, value, err)` for every key in order (plain records
// of game data, such as one entry of a sound table).
bool ReadRecordValue(const DataValue& j, std::string& err,
                     const std::function<bool(const std::string&, const DataValue&, std::string&)>& each);
// An asset path or null.
bool ReadAssetPathValue(const DataValue& j, std::string& path, bool& isNull, std::string& err);

// An object or component reference (see docs/scene-format.md): a path string, null, or
// {"object": path, "component": type name, "index": n}. The target is looked up once every object
// of the load exists; `accepts` says whether a component has the field's type (null: the field
// wants the object itself); `assign` stores the result (both null for a null reference).
bool ReadReferenceValue(const DataValue& j, LoadContext& ctx, std::string& err, bool (*accepts)(Component*),
                        std::function<void(GameObject*, Component*)> assign);

template <>
struct FieldCodec<bool> {
  static bool Read(bool& v, const DataValue& j, LoadContext&, std::string& err) { return ReadBoolValue(j, v, err); }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static bool Read(T& v, const DataValue& j, LoadContext&, std::string& err) {
    constexpr long long lo = static_cast<long long>(std::numeric_limits<T>::min());
    constexpr long long hi = std::numeric_limits<T>::max() > static_cast<unsigned long long>(std::numeric_limits<long long>::max())
                                 ? std::numeric_limits<long long>::max()
                                 : static_cast<long long>(std::numeric_limits<T>::max());
    long long out = 0;
    if (!ReadIntegerValue(j, lo, hi, out, err)) return false;
    v = static_cast<T>(out);
    return true;
  }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static bool Read(T& v, const DataValue& j, LoadContext&, std::string& err) {
    constexpr double lim = std::numeric_limits<T>::max() < std::numeric_limits<double>::max()
                               ? static_cast<double>(std::numeric_limits<T>::max())
                               : std::numeric_limits<double>::max();
    double out = 0.0;
    if (!ReadNumberValue(j, -lim, lim, out, err)) return false;
    v = static_cast<T>(out);
    return true;
  }
};

// Enums: an integer value that fits the enum's underlying type.
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
  static bool Read(T& v, const DataValue& j, LoadContext& ctx, std::string& err) {
    using U = std::underlying_type_t<T>;
    U u{};
    if (!FieldCodec<U>::Read(u, j, ctx, err)) {
      err = "expected an integer enum value (" + err + ")";
      return false;
    }
    v = static_cast<T>(u);
    return true;
  }
};

template <>
struct FieldCodec<std::string> {
  static bool Read(std::string& v, const DataValue& j, LoadContext&, std::string& err) { return ReadStringValue(j, v, err); }
};

template <>
struct FieldCodec<Vector2> {
  static bool Read(Vector2& v, const DataValue& j, LoadContext&, std::string& err) { return ReadFloats(j, &v.x, 2, 2, err); }
};
template <>
struct FieldCodec<Vector3> {
  static bool Read(Vector3& v, const DataValue& j, LoadContext&, std::string& err) { return ReadFloats(j, &v.x, 3, 3, err); }
};
// Vector4 doubles as Color: [r,g,b] (alpha 1), [r,g,b,a] or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldCodec<Vector4> {
  static bool Read(Vector4& v, const DataValue& j, LoadContext&, std::string& err);
};
// Rotations are written as Euler angles in degrees [x, y, z].
template <>
struct FieldCodec<Quaternion> {
  static bool Read(Quaternion& q, const DataValue& j, LoadContext&, std::string& err) {
    Vector3 e;
    if (!ReadFloats(j, &e.x, 3, 3, err)) return false;
    q = Euler(e);
    return true;
  }
};

// A layer mask: an integer, a layer name, or a list of layer names.
template <>
struct FieldCodec<LayerMask> {
  static bool Read(LayerMask& m, const DataValue& j, LoadContext&, std::string& err);
};

// Object references; a component reference picks a component of the field's type (the first,
// or the one the reference names).
template <class T>
struct FieldCodec<Ref<T>> {
  static bool Read(Ref<T>& ref, const DataValue& j, LoadContext& ctx, std::string& err) {
    Ref<T>* target = &ref;
    if constexpr (std::is_same_v<T, GameObject>) {
      return ReadReferenceValue(j, ctx, err, nullptr, [target](GameObject* go, Component*) { *target = Ref<T>(go); });
    } else {
      return ReadReferenceValue(
          j, ctx, err, [](Component* c) { return dynamic_cast<T*>(c) != nullptr; },
          [target](GameObject*, Component* c) { *target = Ref<T>(c ? dynamic_cast<T*>(c) : nullptr); });
    }
  }
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static bool Read(std::vector<T>& v, const DataValue& j, LoadContext& ctx, std::string& err) {
    // Sized once before any element is read: deferred references point into it.
    return ReadListValue(
        j, err,
        [&v](size_t n) {
          v.clear();
          v.resize(n);
        },
        [&v, &ctx](size_t i, const DataValue& e, std::string& inner) {
          // The element's place, for references looked up later ("manipulations[1]").
          const size_t n = ctx.jsonPath.size();
          ctx.jsonPath += "[" + std::to_string(i) + "]";
          const bool ok = FieldCodec<T>::Read(v[i], e, ctx, inner);
          ctx.jsonPath.resize(n);
          return ok;
        });
  }
};

// Shared assets named by data path ("templates/bullet.json", "Music/ambient"). A type is an
// asset when it has `static std::shared_ptr<T> Load(const std::string& dataPath, std::string& error)`.
template <class T>
concept AssetType = requires(const std::string& p, std::string& e) {
  { T::Load(p, e) } -> std::convertible_to<std::shared_ptr<T>>;
};
// An asset with `static std::shared_ptr<T> Fallback()` stands in for one that cannot be loaded:
// the load goes on with the fallback and logs the error with the field that named it (file,
// JSON path, reason).
template <class T>
concept AssetWithFallback = AssetType<T> && requires {
  { T::Fallback() } -> std::convertible_to<std::shared_ptr<T>>;
};
// Logs a field's asset error with the place it was met.
void ReportAssetFallback(const LoadContext& ctx, const std::string& path, const std::string& error);

template <AssetType T>
struct FieldCodec<std::shared_ptr<T>> {
  static bool Read(std::shared_ptr<T>& v, const DataValue& j, LoadContext& ctx, std::string& err) {
    std::string path;
    bool isNull = false;
    if (!ReadAssetPathValue(j, path, isNull, err)) return false;
    if (isNull) {
      v.reset();
      return true;
    }
    std::string inner;
    v = T::Load(path, inner);
    if (v) return true;
    if constexpr (AssetWithFallback<T>) {
      ReportAssetFallback(ctx, path, inner);
      v = T::Fallback();
      return true;
    } else {
      err = "asset \"" + path + "\": " + inner;
      return false;
    }
  }
};

}  // namespace engine
