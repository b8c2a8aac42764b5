/*
 * Loads surface materials from JSON and mixes the values of two touching surfaces. Level data
 * enters through the field codec as an inline object or a file path; file text is parsed by
 * FromText and then goes through the same FromData as the inline form. Both work on a copy that is
 * assigned last, so a failed load leaves the caller's material unchanged.
 */
#include "platform/physics/physic_material.h"

#include <algorithm>

#include "platform/data/assets.h"
#include "platform/data/json.h"

namespace engine {

namespace {
bool ReadCombine(PhysicMaterialCombine& out, const Json& j, std::string& err) {
  if (j.is_number_integer()) {
    long long v = -1;
    std::string ignored;
    // The 0..3 range keeps the cast below on a named mode. A number like 2.0 is not an integer to
    // the JSON library and gets the general message at the end.
    if (!JsonToInteger(j, 0, 3, v, ignored)) {
      err = "combine mode must be 0..3";
      return false;
    }
    out = static_cast<PhysicMaterialCombine>(v);
    return true;
  }
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    // The position in this list is cast to the enum, so the order must match
    // PhysicMaterialCombine. Matching is case-sensitive.
    static const char* names[] = {"Average", "Minimum", "Multiply", "Maximum"};
    for (int i = 0; i < 4; ++i)
      if (s == names[i]) {
        out = static_cast<PhysicMaterialCombine>(i);
        return true;
      }
  }
  err = "expected Average, Minimum, Multiply or Maximum";
  return false;
}
}  // namespace

bool PhysicMaterial::FromData(PhysicMaterial& m, const DataValue& data, std::string& error) {
  const Json& j = data.json();
  if (!j.is_object()) {
    error = "expected a material object";
    return false;
  }
  PhysicMaterial out = m;
  // Walks the keys that are present instead of looking up the expected ones, so an unknown key is
  // caught and an absent one keeps its value.
  for (auto& [k, v] : j.items()) {
    std::string inner;
    bool ok = true;
    if (k == "dynamicFriction" || k == "staticFriction" || k == "bounciness" || k == "friction") {
      float f = 0.0f;
      if (!JsonToFloat(v, f, inner)) {
        error = k + ": " + inner;
        return false;
      }
      // "friction" is shorthand for both coefficients. If it appears beside a specific key, the
      // one visited later wins.
      if (k == "dynamicFriction") out.dynamicFriction = f;
      else if (k == "staticFriction") out.staticFriction = f;
      else if (k == "bounciness") out.bounciness = f;
      else out.dynamicFriction = out.staticFriction = f;
    } else if (k == "frictionCombine") {
      ok = ReadCombine(out.frictionCombine, v, inner);
    } else if (k == "bounceCombine") {
      ok = ReadCombine(out.bounceCombine, v, inner);
    } else {
      error = "unknown material field \"" + k + "\"";
      return false;
    }
    if (!ok) {
      error = k + ": " + inner;
      return false;
    }
  }
  m = out;
  return true;
}

// std::max picks the mode with the higher enum value, so the enum's numbering is the ranking, and
// swapping the two surfaces changes nothing. For 0.6 with Average against 0.2 with Minimum,
// Minimum wins and gives 0.2; with both on Average the result is 0.4.
float PhysicMaterial::Combine(float a, float b, PhysicMaterialCombine ma, PhysicMaterialCombine mb) {
  switch (std::max(ma, mb)) {
    case PhysicMaterialCombine::Minimum: return std::min(a, b);
    case PhysicMaterialCombine::Multiply: return a * b;
    case PhysicMaterialCombine::Maximum: return std::max(a, b);
    case PhysicMaterialCombine::Average: break;
  }
  return 0.5f * (a + b);
}

bool PhysicMaterial::FromText(PhysicMaterial& m, const std::string& text, const std::string& label, std::string& error) {
  return CatchJsonErrors(label, error, [&] {
    Json parsed;
    if (!ParseJsonText(text, label, parsed, error)) return false;
    // Starts from a default material, not from `m`: a key missing in a file gets the default,
    // while one missing in an inline object keeps the field's current value.
    PhysicMaterial out;
    std::string inner;
    if (!FromData(out, parsed, inner)) {
      error = label + ": " + inner;
      return false;
    }
    m = out;
    return true;
  });
}

bool FieldCodec<PhysicMaterial>::Read(PhysicMaterial& v, const DataValue& jv, LoadContext&, std::string& err) {
  const Json& j = jv.json();
  if (j.is_string()) {
    std::string text;
    // The path doubles as the label, so errors in the file's content name the file.
    const std::string path = j.get<std::string>();
    if (!Assets::ReadText(path, text, err)) return false;
    return PhysicMaterial::FromText(v, text, path, err);
  }
  return PhysicMaterial::FromData(v, j, err);
}

}  // namespace engine
