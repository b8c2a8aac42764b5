/*
 * Converts JSON values into engine values, refusing those of the wrong type or range with a short
 * reason. The number readers at the base do the range checks, and the list, colour and mask
 * readers build on them. A reason carries no file name; array and record readers put the index or
 * key in front, so nested failures read from the outside in. References work in two steps: their
 * form is checked at once, and the object is looked up later by a function handed to the load
 * context.
 */
#include "platform/data/field_codec.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/data/json.h"
#include "platform/data/registry.h"

namespace engine {

bool JsonToDouble(const Json& j, double& out, std::string& err) {
  if (!j.is_number()) {
    err = "expected a number";
    return false;
  }
  const double d = j.get<double>();  // every JSON number converts to double without undefined behaviour
  // Infinity and NaN have no JSON spelling, but a tree built in code can hold them.
  if (!std::isfinite(d)) {
    err = "expected a finite number";
    return false;
  }
  out = d;
  return true;
}

bool JsonToFloat(const Json& j, float& out, std::string& err) {
  double d = 0.0;
  if (!JsonToDouble(j, d, err)) return false;
  // Tested before the cast, since converting a double beyond float's range is undefined: 1e39 is
  // refused. Tiny values pass and may round to zero.
  if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
    err = "number out of range";
    return false;
  }
  out = static_cast<float>(d);
  return true;
}

bool JsonToInteger(const Json& j, long long lo, long long hi, long long& out, std::string& err) {
  auto range = [&] { return " (" + std::to_string(lo) + ".." + std::to_string(hi) + ")"; };
  // The library stores an integer as signed or unsigned, and is_number_integer is true for both,
  // so the unsigned form is excluded here and handled below.
  if (j.is_number_integer() && !j.is_number_unsigned()) {
    const long long v = j.get<long long>();
    if (v < lo || v > hi) {
      err = "integer out of range" + range();
      return false;
    }
    out = v;
    return true;
  }
  if (j.is_number_unsigned()) {
    const unsigned long long v = j.get<unsigned long long>();
    // Bounds are cast only once their sign is known. A negative `hi` would wrap to a huge value
    // and let everything through, and a `lo` of zero or less is met by every unsigned number.
    if (hi < 0 || v > static_cast<unsigned long long>(hi) || (lo > 0 && v < static_cast<unsigned long long>(lo))) {
      err = "integer out of range" + range();
      return false;
    }
    out = static_cast<long long>(v);
    return true;
  }
  if (j.is_number_float()) {
    const double d = j.get<double>();
    // A whole number written as a float is accepted: 3.0 and 1e2 pass, 2.5 does not.
    if (!std::isfinite(d) || d != std::trunc(d)) {
      err = "expected an integer";
      return false;
    }
    // Compared as doubles before the cast: 2^63 itself is out of range.
    if (d < static_cast<double>(lo) || d > static_cast<double>(hi) || d >= 9223372036854775808.0) {
      err = "integer out of range" + range();
      return false;
    }
    out = static_cast<long long>(d);
    return true;
  }
  err = "expected an integer";
  return false;
}

bool JsonToInt(const Json& j, int& out, std::string& err) {
  long long v = 0;
  if (!JsonToInteger(j, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), v, err)) return false;
  out = static_cast<int>(v);
  return true;
}

bool ReadBoolValue(const DataValue& v, bool& out, std::string& err) {
  const Json& j = v.json();
  if (j.is_boolean()) {
    out = j.get<bool>();
    return true;
  }
  // Any non-zero integer counts as true. 1.0 is stored as a float and is refused.
  if (j.is_number_integer()) {  // 0 / 1 written by hand
    out = j.is_number_unsigned() ? j.get<unsigned long long>() != 0 : j.get<long long>() != 0;
    return true;
  }
  err = "expected true or false";
  return false;
}

bool ReadIntegerValue(const DataValue& v, long long lo, long long hi, long long& out, std::string& err) {
  return JsonToInteger(v.json(), lo, hi, out, err);
}

bool ReadNumberValue(const DataValue& v, double lo, double hi, double& out, std::string& err) {
  double d = 0.0;
  if (!JsonToDouble(v.json(), d, err)) return false;
  // Both bounds are inclusive. The value is finite by now, so no NaN can slip past the two
  // comparisons.
  if (d < lo || d > hi) {
    err = "number out of range";
    return false;
  }
  out = d;
  return true;
}

bool ReadStringValue(const DataValue& v, std::string& out, std::string& err) {
  const Json& j = v.json();
  if (!j.is_string()) {
    err = "expected a string";
    return false;
  }
  out = j.get<std::string>();
  return true;
}

// `out` needs room for `maxCount` floats. Entries beyond the array's length keep the caller's
// values, which is how optional trailing numbers get defaults. On failure the earlier entries are
// already overwritten: [1, "x", 3] writes the first and fails at element 1.
bool ReadFloats(const DataValue& v, float* out, int minCount, int maxCount, std::string& err) {
  const Json& j = v.json();
  if (!j.is_array() || static_cast<int>(j.size()) < minCount || static_cast<int>(j.size()) > maxCount) {
    err = minCount == maxCount ? "expected an array of " + std::to_string(minCount) + " numbers"
                               : "expected an array of " + std::to_string(minCount) + " to " + std::to_string(maxCount) + " numbers";
    return false;
  }
  for (size_t i = 0; i < j.size(); ++i) {
    std::string inner;
    if (!JsonToFloat(j[i], out[i], inner)) {
      err = "element " + std::to_string(i) + ": " + inner;
      return false;
    }
  }
  return true;
}

bool ReadListValue(const DataValue& v, std::string& err, const std::function<void(size_t)>& resize,
                   const std::function<bool(size_t, const DataValue&, std::string&)>& each) {
  const Json& j = v.json();
  if (!j.is_array()) {
    err = "expected an array";
    return false;
  }
  // Sized once before any element is read, so `each` can write by index. An empty array resizes to
  // zero and succeeds; after a failure the new size and the elements already read remain.
  resize(j.size());
  for (size_t i = 0; i < j.size(); ++i) {
    std::string inner;
    if (!each(i, j[i], inner)) {
      err = "[" + std::to_string(i) + "]: " + inner;
      return false;
    }
  }
  return true;
}

bool ReadRecordValue(const DataValue& v, std::string& err,
                     const std::function<bool(const std::string&, const DataValue&, std::string&)>& each) {
  const Json& j = v.json();
  if (!j.is_object()) {
    err = "expected an object";
    return false;
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    std::string inner;
    if (!each(it.key(), it.value(), inner)) {
      // Each level adds its key: a bad number under "b" inside "a" ends up as "a: b: expected a
      // number".
      err = it.key() + ": " + inner;
      return false;
    }
  }
  return true;
}

bool ReadAssetPathValue(const DataValue& v, std::string& path, bool& isNull, std::string& err) {
  const Json& j = v.json();
  isNull = j.is_null();
  // Null succeeds and leaves `path` untouched, so callers have to look at `isNull` before using
  // it.
  if (isNull) return true;
  if (!j.is_string()) {
    err = "expected an asset path or null";
    return false;
  }
  path = j.get<std::string>();
  // Every asset path named in data is relative to the data folder and stays inside it. This is
  // the lexical check, for every asset type; loaders that read files also resolve symlinks
  // (Assets::Resolve).
  const std::filesystem::path p = std::filesystem::path(path).lexically_normal();
  // Normalising moves any surplus ".." to the front, so testing the first component is enough:
  // "a/../../x" becomes "../x" and is refused, while "a/../b" becomes "b" and passes. The caller
  // gets the path as written, not the normalised one.
  if (path.empty() || path.find('\0') != std::string::npos || p.is_absolute() || (!p.empty() && *p.begin() == "..")) {
    err = "asset \"" + path + "\": refused: outside the data folder";
    return false;
  }
  return true;
}

// Logs instead of returning a failure, so a missing asset does not by itself end the load.
void ReportAssetFallback(const LoadContext& ctx, const std::string& path, const std::string& error) {
  Log::Error(ctx.file + ": " + (ctx.jsonPath.empty() ? "(root)" : ctx.jsonPath) + ": asset \"" + path + "\": " + error +
             " (a fallback stands in)");
}

bool FieldCodec<Vector4>::Read(Vector4& out, const DataValue& v, LoadContext&, std::string& err) {
  const Json& j = v.json();
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    bool hex = (s.size() == 7 || s.size() == 9) && s[0] == '#';
    // strtoul stops quietly at the first character it cannot use, so every digit is checked
    // beforehand. The cast matters because isxdigit is undefined for negative char values.
    for (size_t i = 1; hex && i < s.size(); ++i) hex = std::isxdigit(static_cast<unsigned char>(s[i])) != 0;
    if (hex) {
      unsigned long bits = std::strtoul(s.c_str() + 1, nullptr, 16);
      // Six digits are moved up to make room for an opaque alpha: "#ff8000" becomes 0xff8000ff,
      // which reads as about (1, 0.502, 0, 1).
      if (s.size() == 7) bits = (bits << 8) | 0xff;
      out = Vector4(((bits >> 24) & 0xff) / 255.0f, ((bits >> 16) & 0xff) / 255.0f, ((bits >> 8) & 0xff) / 255.0f,
                    (bits & 0xff) / 255.0f);
      return true;
    }
    err = "expected a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)]";
    return false;
  }
  // Alpha starts at 1 and survives a three-number array. Array values are not clamped to 0..1.
  float f[4] = {0, 0, 0, 1};
  if (!ReadFloats(v, f, 3, 4, err)) return false;
  out = Vector4(f[0], f[1], f[2], f[3]);
  return true;
}

bool FieldCodec<LayerMask>::Read(LayerMask& m, const DataValue& v, LoadContext&, std::string& err) {
  const Json& j = v.json();
  if (j.is_number()) {
    // Any 32-bit pattern: -1 is "everything", as is 0xffffffff.
    long long bits = 0;
    // The range runs from the lowest int to the highest unsigned, so both the signed and the
    // unsigned spelling of a mask fit.
    if (!JsonToInteger(j, std::numeric_limits<int>::min(), std::numeric_limits<unsigned>::max(), bits, err)) return false;
    // Masking to 32 bits makes the spellings meet: -1 and 4294967295 both give all bits set.
    m.value = static_cast<int>(static_cast<unsigned>(bits & 0xffffffffll));
    return true;
  }
  std::vector<std::string> names;
  if (j.is_string()) {
    names.push_back(j.get<std::string>());
  } else if (j.is_array()) {
    // An empty list is valid and gives a mask of 0, matching no layer.
    for (auto& e : j) {
      if (!e.is_string()) {
        err = "expected layer names";
        return false;
      }
      names.push_back(e.get<std::string>());
    }
  } else {
    err = "expected a layer name, a list of layer names or an integer mask";
    return false;
  }
  unsigned bits = 0;
  for (auto& n : names) {
    // The loop goes on after "Everything", so an unknown name later in the list is still reported.
    if (n == "Everything") {
      bits = ~0u;
      continue;
    }
    int l = LayerMask::NameToLayer(n);
    if (l < 0) {
      err = "unknown layer \"" + n + "\"";
      return false;
    }
    // Layers 0 and 3 give 1 | 8 = 9. The shift needs a layer number below 32.
    bits |= 1u << l;
  }
  m.value = static_cast<int>(bits);
  return true;
}

namespace {

// What a reference says, kept apart from the lookup so that it can be copied into the deferred
// step.
struct RefSpec {
  std::string path;
  std::string component;  // registered type name, or empty: the field's type
  long long index = 0;    // among the object's components that match
  // An index of 0 written out looks the same as the default, so only this flag tells them apart.
  bool selects = false;   // "component" or "index" was given
};

bool ParseRef(const Json& j, RefSpec& spec, std::string& err) {
  // The short form gives only the path; with the default index it picks the first matching
  // component.
  if (j.is_string()) {
    spec.path = j.get<std::string>();
    return true;
  }
  if (!j.is_object()) {
    err = "expected an object path, {\"object\", \"component\", \"index\"} or null";
    return false;
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    // Unknown keys are refused because a misspelt "index" would otherwise silently select the
    // first component.
    if (it.key() != "object" && it.key() != "component" && it.key() != "index") {
      err = "unknown key \"" + it.key() + "\" in a reference (object, component, index)";
      return false;
    }
  }
  if (!j.contains("object") || !j["object"].is_string()) {
    err = "a reference needs an \"object\" path";
    return false;
  }
  spec.path = j["object"].get<std::string>();
  if (j.contains("component")) {
    if (!j["component"].is_string()) {
      err = "component: expected a component type name";
      return false;
    }
    spec.component = j["component"].get<std::string>();
    spec.selects = true;
  }
  if (j.contains("index")) {
    std::string inner;
    if (!JsonToInteger(j["index"], 0, 1 << 20, spec.index, inner)) {
      err = "index: " + inner;
      return false;
    }
    spec.selects = true;
  }
  return true;
}

}  // namespace

// A null `accepts` means the field holds an object, not a component. True means the reference is
// well formed, not that it was found: apart from null, which is assigned at once, the lookup and
// its errors come later.
bool ReadReferenceValue(const DataValue& v, LoadContext& ctx, std::string& err, bool (*accepts)(Component*),
                        std::function<void(GameObject*, Component*)> assign) {
  const Json& j = v.json();
  if (j.is_null()) {
    assign(nullptr, nullptr);
    return true;
  }
  RefSpec spec;
  if (!ParseRef(j, spec, err)) return false;
  if (!accepts && spec.selects) {
    err = "an object reference names no component";
    return false;
  }
  const TypeInfo* named = nullptr;
  if (!spec.component.empty()) {
    // The type name is looked up now, so a misspelt one fails at this value and not in the
    // deferred step.
    named = TypeRegistry::Find(spec.component);
    if (!named) {
      err = "unknown component type \"" + spec.component + "\"";
      return false;
    }
  }
  // Everything is captured by value because the locals are gone when this runs. Whatever `assign`
  // writes to, and the TypeInfo behind `named`, must still exist then.
  ctx.Defer([spec, named, accepts, assign = std::move(assign)](const LoadContext& c, std::string& e) {
    GameObject* go = c.Resolve(spec.path);
    if (!go) {
      e = "no object at path \"" + spec.path + "\"";
      return false;
    }
    if (!accepts) {
      assign(go, nullptr);
      return true;
    }
    long long seen = 0;
    for (auto& comp : go->components()) {
      Component* cp = comp.get();
      // Components about to be destroyed are not counted, so they do not shift the index.
      if (cp->IsDestroyPending() || !accepts(cp)) continue;
      // A named type narrows the choice further; the component must also satisfy the field's own
      // type.
      if (named && !(cp->type() && cp->type()->IsA(*named))) continue;
      // Counts matches, not positions: with matches at positions 0 and 3, index 1 picks the one at
      // 3.
      if (seen++ == spec.index) {
        assign(go, cp);
        return true;
      }
    }
    // `seen` now holds the total number of matches, since the loop ran to its end. It picks
    // singular or plural unless a type name is printed instead.
    const std::string kind = named ? spec.component : seen == 1 ? "component" : "components";
    if (seen == 0)
      e = "object \"" + spec.path + "\" has no " + kind + " of the field's type";
    else
      e = "object \"" + spec.path + "\" has " + std::to_string(seen) + " " + kind + " of the field's type; index " +
          std::to_string(spec.index) + " is out of range";
    return false;
  });
  return true;
}

}  // namespace engine
