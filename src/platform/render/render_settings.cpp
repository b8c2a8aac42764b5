/*
 * Fills the static environment settings from a scene's "environment" section and puts them back to
 * defaults. A constant initialised at load time registers the section reader with SceneLoader and
 * a reset with World's unload list, so no other code here has to call them. ReadData walks the
 * JSON through ReadKeys, once for the section and once more for each nested object, and FieldCodec
 * converts the single values.
 */
#include "platform/render/render_settings.h"

#include "platform/core/global_reset.h"
#include "platform/core/world.h"
#include "platform/data/field_codec.h"
#include "platform/data/json.h"
#include "platform/data/scene_loader.h"

namespace engine {

// These values repeat the initialisers in the header. Change both together, or the first scene and
// the ones after a reset will look different.
void RenderSettings::Reset() {
  ambientSky = {0.52f, 0.58f, 0.68f, 1.0f};
  ambientGround = {0.30f, 0.28f, 0.27f, 1.0f};
  ambientIntensity = 1.0f;
  fog = true;
  fogColor = {0.72f, 0.78f, 0.86f, 1.0f};
  fogStart = 40.0f;
  fogEnd = 300.0f;
  skyTop = {0.28f, 0.46f, 0.74f, 1.0f};
  skyHorizon = {0.78f, 0.84f, 0.90f, 1.0f};
  skyBottom = {0.38f, 0.38f, 0.40f, 1.0f};
  sun = true;
}

namespace {

// Reads an object of known keys; each key maps to a reader.
template <class F>
bool ReadKeys(const Json& j, const std::string& where, std::string& error, F&& readKey) {
  if (!j.is_object()) {
    error = where + ": expected an object";
    return false;
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    std::string e;
    int r = readKey(it.key(), it.value(), e);
    if (r < 0) {
      error = where + "." + it.key() + ": unknown key";
      return false;
    }
    if (r == 0) {
      error = where + "." + it.key() + ": " + e;
      return false;
    }
    if (r == 2) {  // a nested object already named the place
      error = e;
      return false;
    }
  }
  return true;
}

}  // namespace

// Keys that are absent leave their fields as they were, so a section needs to list only what
// differs.
bool RenderSettings::ReadData(const DataValue& data, std::string& error) {
  const Json& j = data.json();
  LoadContext ctx;
  auto color = [&](Color& c, const Json& v, std::string& e) { return FieldCodec<Color>::Read(c, v, ctx, e) ? 1 : 0; };
  auto number = [&](float& f, const Json& v, std::string& e) { return FieldCodec<float>::Read(f, v, ctx, e) ? 1 : 0; };
  auto flag = [&](bool& b, const Json& v, std::string& e) { return FieldCodec<bool>::Read(b, v, ctx, e) ? 1 : 0; };
  return ReadKeys(j, "environment", error, [&](const std::string& k, const Json& v, std::string& e) -> int {
    if (k == "ambient") {
      // An ambient value that is not an object is read as one colour for both sky and ground; the
      // intensity is left alone.
      if (!v.is_object()) {
        if (!color(ambientSky, v, e)) return 0;
        ambientGround = ambientSky;
        return 1;
      }
      return ReadKeys(v, "environment.ambient", e, [&](const std::string& k2, const Json& v2, std::string& e2) -> int {
               if (k2 == "sky") return color(ambientSky, v2, e2);
               if (k2 == "ground") return color(ambientGround, v2, e2);
               if (k2 == "intensity") return number(ambientIntensity, v2, e2);
               return -1;
             })
                 ? 1
                 : 2;
    }
    if (k == "fog") {
      return ReadKeys(v, "environment.fog", e, [&](const std::string& k2, const Json& v2, std::string& e2) -> int {
               if (k2 == "enabled") return flag(fog, v2, e2);
               if (k2 == "color") return color(fogColor, v2, e2);
               if (k2 == "start") return number(fogStart, v2, e2);
               if (k2 == "end") return number(fogEnd, v2, e2);
               return -1;
             })
                 ? 1
                 : 2;
    }
    if (k == "sky") {
      return ReadKeys(v, "environment.sky", e, [&](const std::string& k2, const Json& v2, std::string& e2) -> int {
               if (k2 == "top") return color(skyTop, v2, e2);
               if (k2 == "horizon") return color(skyHorizon, v2, e2);
               if (k2 == "bottom") return color(skyBottom, v2, e2);
               if (k2 == "sun") return flag(sun, v2, e2);
               return -1;
             })
                 ? 1
                 : 2;
    }
    return -1;
  });
}

namespace {
// The scene section and the reset on unload are wired when the library loads.
const bool kEnvironmentSection = [] {
  SceneLoader::RegisterSection("environment", [](const DataValue& value, Scene&, std::string& error) {
    return RenderSettings::ReadData(value, error);
  });
  World::Get().onSceneUnloading().push_back([](Scene*) { RenderSettings::Reset(); });
  return true;
}();
}  // namespace

SB_GLOBAL_RESET(RenderSettings) {
  RenderSettings::Reset();
}

}  // namespace engine
