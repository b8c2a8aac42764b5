/*
 * Turns material JSON into shared Material objects. Load looks in the cache, then reads the file
 * and passes its text to FromText, which parses it and has ReadData fill a new material field by
 * field. Only a material that was read without error reaches the cache.
 */
#include "platform/render/material.h"

#include <map>

#include "platform/core/log.h"
#include "platform/data/assets.h"
#include "platform/data/field_codec.h"
#include "platform/data/json.h"

namespace engine {

namespace {
std::map<std::string, std::shared_ptr<Material>>& Cache() { return AssetCache<Material>::Map(); }
}  // namespace

// Fields are written as their keys are met: a key that is absent keeps its current value, and a
// failure leaves the fields read before it changed. FromText drops the whole material in that
// case; a caller that reads into a material in use has to allow for it.
bool Material::ReadData(const DataValue& data, const std::string& label, std::string& error) {
  const Json& j = data.json();
  if (!j.is_object()) {
    error = label + ": a material is a JSON object";
    return false;
  }
  LoadContext ctx;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    const auto& v = it.value();
    std::string e;
    bool ok = true;
    if (k == "color") ok = FieldCodec<Color>::Read(color, v, ctx, e);
    else if (k == "emission") ok = FieldCodec<Color>::Read(emission, v, ctx, e);
    else if (k == "emissionIntensity") ok = FieldCodec<float>::Read(emissionIntensity, v, ctx, e);
    else if (k == "tiling") ok = FieldCodec<Vector2>::Read(tiling, v, ctx, e);
    else if (k == "transparent") ok = FieldCodec<bool>::Read(transparent, v, ctx, e);
    else if (k == "unlit") ok = FieldCodec<bool>::Read(unlit, v, ctx, e);
    else if (k == "grid") ok = FieldCodec<bool>::Read(grid, v, ctx, e);
    else if (k == "gridSize") ok = FieldCodec<float>::Read(gridSize, v, ctx, e) && gridSize > 0.0f;
    else if (k == "stripes") ok = FieldCodec<bool>::Read(stripes, v, ctx, e);
    else if (k == "stripeWidth") ok = FieldCodec<float>::Read(stripeWidth, v, ctx, e) && stripeWidth > 0.0f;
    else if (k == "stripeColor") ok = FieldCodec<Color>::Read(stripeColor, v, ctx, e);
    else if (k == "specular") ok = FieldCodec<float>::Read(specular, v, ctx, e);
    else if (k == "castShadows") ok = FieldCodec<bool>::Read(castShadows, v, ctx, e);
    else if (k == "name") ok = FieldCodec<std::string>::Read(name, v, ctx, e);
    else if (k == "texture") {
      if (v.is_null()) {
        texture.reset();
      } else if (!v.is_string()) {
        ok = false;
        e = "expected an image path or null";
      } else {
        // The path is checked as every data path is (inside the data folder, a regular file)
        // before the image decoder opens it.
        std::string why, full;
        const std::string path = v.get<std::string>();
        // A failed load leaves ok true, so the remaining fields are still read and the material
        // stays usable.
        texture = Assets::Resolve(path, full, why) ? Texture::Load(path, why) : nullptr;
        if (!texture) Log::Error(label + ": texture: " + why + " (the material shows without it)");
      }
    } else if (k == "blend") {
      const std::string b = v.is_string() ? v.get<std::string>() : "";
      if (b == "opaque") blend = BlendMode::Opaque;
      else if (b == "alpha") blend = BlendMode::Alpha;
      else if (b == "additive") blend = BlendMode::Additive;
      else {
        ok = false;
        e = "expected \"opaque\", \"alpha\" or \"additive\"";
      }
    } else {
      ok = false;
      e = "unknown material field";
    }
    if (!ok) {
      // A value can have the right type and still be refused, with no message in e: a gridSize of
      // 0 fails its test above zero and is reported as "bad value".
      error = label + ": " + k + ": " + (e.empty() ? "bad value" : e);
      return false;
    }
  }
  return true;
}

std::shared_ptr<Material> Material::Load(const std::string& dataPath, std::string& error) {
  auto& cache = Cache();
  if (auto it = cache.find(dataPath); it != cache.end()) return it->second;
  std::string text;
  if (!Assets::ReadText(dataPath, text, error)) return nullptr;
  auto m = FromText(text, dataPath, error);
  // Failures are not cached, so the next Load of the same path reads the file again.
  if (m) cache[dataPath] = m;
  return m;
}

std::shared_ptr<Material> Material::FromText(const std::string& text, const std::string& label, std::string& error) {
  std::shared_ptr<Material> m;
  const bool ok = CatchJsonErrors(label, error, [&] {
    Json j;
    if (!ParseJsonText(text, label, j, error)) return false;
    m = std::make_shared<Material>();
    // Set before ReadData, so that a "name" in the file replaces the label.
    m->name = label;
    return m->ReadData(j, label, error);
  });
  // m may already exist when ReadData fails, so ok decides, not the pointer.
  return ok ? m : nullptr;
}

std::shared_ptr<Material> Material::Fallback() {
  static const std::shared_ptr<Material> fallback = [] {
    auto m = std::make_shared<Material>();
    m->name = "(fallback)";
    m->color = Color(1.0f, 0.0f, 1.0f, 1.0f);
    // Grid is on by default and would tint the plain colour.
    m->grid = false;
    return m;
  }();
  return fallback;
}

}  // namespace engine
