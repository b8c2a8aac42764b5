#pragma once
// Surface look: colour, emission, an optional texture, transparency. Materials are shared
// assets (data/materials/*.json): the same object for the same path, so a change shows on
// every renderer that uses it.
#include <memory>
#include <string>

#include "platform/math/mathf.h"
#include "platform/render/texture.h"

namespace engine {

class DataValue;

enum class BlendMode { Opaque, Alpha, Additive };

class Material {
 public:
  static std::shared_ptr<Material> Load(const std::string& dataPath, std::string& error);
  // A material from the JSON text of a material file; `label` names it in errors.
  static std::shared_ptr<Material> FromText(const std::string& text, const std::string& label, std::string& error);
  // What a renderer shows when its material cannot be loaded: plain magenta, so the gap is seen.
  static std::shared_ptr<Material> Fallback();
  // Reads the fields of a material file into this material; false with `error` on bad data.
  // A texture that cannot be loaded is logged and left out (the colour shows).
  bool ReadData(const DataValue& j, const std::string& label, std::string& error);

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
  // Diagonal world-space stripes: bands `stripeWidth` wide in `stripeColor`, alternating with the
  // colour, so a hazard reads by its pattern as well as its colour.
  bool stripes = false;
  float stripeWidth = 0.5f;                // metres across one band
  Color stripeColor{0.08f, 0.08f, 0.08f, 1.0f};
  float specular = 0.25f;                  // strength of the light's highlight
  bool castShadows = true;

  bool isTransparent() const { return transparent || blend != BlendMode::Opaque; }
  BlendMode effectiveBlend() const {
    return blend != BlendMode::Opaque ? blend : (transparent ? BlendMode::Alpha : BlendMode::Opaque);
  }
};

}  // namespace engine
