#pragma once
// Surface look: colour, emission, an optional texture, transparency. Materials are shared
// assets (data/materials/*.json): the same object for the same path, so a change shows on
// every renderer that uses it.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/math/mathf.h"
#include "platform/render/texture.h"

namespace engine {

enum class BlendMode { Opaque, Alpha, Additive };

class Material {
 public:
  static std::shared_ptr<Material> Load(const std::string& dataPath, std::string& error);
  // Reads the fields of a material file into this material; false with `error` on bad data.
  bool ReadJson(const nlohmann::json& j, const std::string& label, std::string& error);

  std::string name;
  Color color{1.0f, 1.0f, 1.0f, 1.0f};    // sRGB; alpha used when transparent
  Color emission{0.0f, 0.0f, 0.0f, 1.0f};  // sRGB colour, added unlit; values above 1 glow (bloom)
  float emissionIntensity = 1.0f;
  std::shared_ptr<Texture> texture;        // multiplied with the colour
  Vector2 tiling{1.0f, 1.0f};
  bool transparent = false;                // alpha blended, drawn after opaque surfaces
  BlendMode blend = BlendMode::Opaque;     // transparent implies Alpha unless Additive is chosen
  bool unlit = false;                      // colour as is, no light, shadow or grid
  bool grid = true;                        // world-space greybox grid and checker tint
  float gridSize = 1.0f;                   // metres per checker cell
  float specular = 0.25f;                  // strength of the light's highlight
  bool castShadows = true;

  bool isTransparent() const { return transparent || blend != BlendMode::Opaque; }
  BlendMode effectiveBlend() const {
    return blend != BlendMode::Opaque ? blend : (transparent ? BlendMode::Alpha : BlendMode::Opaque);
  }
};

}  // namespace engine
