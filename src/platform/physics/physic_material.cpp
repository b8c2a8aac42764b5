#include "platform/physics/physic_material.h"

#include <algorithm>

#include "platform/data/assets.h"

namespace engine {

namespace {
bool ReadCombine(PhysicMaterialCombine& out, const nlohmann::json& j, std::string& err) {
  if (j.is_number_integer()) {
    int v = j.get<int>();
    if (v < 0 || v > 3) {
      err = "combine mode must be 0..3";
      return false;
    }
    out = static_cast<PhysicMaterialCombine>(v);
    return true;
  }
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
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

bool PhysicMaterial::FromJson(PhysicMaterial& m, const nlohmann::json& j, std::string& error) {
  if (!j.is_object()) {
    error = "expected a material object";
    return false;
  }
  PhysicMaterial out = m;
  for (auto& [k, v] : j.items()) {
    std::string inner;
    bool ok = true;
    if (k == "dynamicFriction" || k == "staticFriction" || k == "bounciness" || k == "friction") {
      if (!v.is_number()) {
        error = k + ": expected a number";
        return false;
      }
      const float f = v.get<float>();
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

float PhysicMaterial::Combine(float a, float b, PhysicMaterialCombine ma, PhysicMaterialCombine mb) {
  switch (std::max(ma, mb)) {
    case PhysicMaterialCombine::Minimum: return std::min(a, b);
    case PhysicMaterialCombine::Multiply: return a * b;
    case PhysicMaterialCombine::Maximum: return std::max(a, b);
    case PhysicMaterialCombine::Average: break;
  }
  return 0.5f * (a + b);
}

bool FieldCodec<PhysicMaterial>::Read(PhysicMaterial& v, const Json& j, LoadContext&, std::string& err) {
  if (j.is_string()) {
    std::string text;
    const std::string path = j.get<std::string>();
    if (!Assets::ReadText(path, text, err)) return false;
    Json parsed = Json::parse(text, nullptr, false);
    if (parsed.is_discarded()) {
      err = "material \"" + path + "\" is not valid JSON";
      return false;
    }
    PhysicMaterial m;
    if (!PhysicMaterial::FromJson(m, parsed, err)) {
      err = "material \"" + path + "\": " + err;
      return false;
    }
    v = m;
    return true;
  }
  return PhysicMaterial::FromJson(v, j, err);
}

}  // namespace engine
