#pragma once
// Surface friction and bounciness of a collider.
#include <string>

#include "platform/data/field_codec.h"

namespace engine {

// How the values of the two touching colliders are combined (the higher-ranked mode of the
// two wins: Average < Minimum < Multiply < Maximum).
enum class PhysicMaterialCombine { Average = 0, Minimum = 1, Multiply = 2, Maximum = 3 };

struct PhysicMaterial {
  float dynamicFriction = 0.6f;
  float staticFriction = 0.6f;
  float bounciness = 0.0f;
  PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
  PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;

  bool operator==(const PhysicMaterial&) const = default;

  // Reads {"dynamicFriction", "staticFriction", "bounciness", "frictionCombine", "bounceCombine"};
  // combine modes by name ("Minimum") or number. Missing keys keep their values.
  static bool FromData(PhysicMaterial& m, const DataValue& j, std::string& error);
  // The same from JSON text (a material file); `label` names it in errors.
  static bool FromText(PhysicMaterial& m, const std::string& text, const std::string& label, std::string& error);
  static float Combine(float a, float b, PhysicMaterialCombine ma, PhysicMaterialCombine mb);
};

// Level data: either an inline object (see FromData) or the data path of a JSON file holding one
// ("physics/Frictionless.json").
template <>
struct FieldCodec<PhysicMaterial> {
  static bool Read(PhysicMaterial& v, const DataValue& j, LoadContext&, std::string& err);
};

}  // namespace engine
