/*
 * Reads post-processing settings from JSON and shares each loaded profile by path. Load looks in
 * the cache, then hands the file's text to FromText, which parses it and lets ReadData fill the
 * effects through EffectReader. FromText also keeps the parsed tree and its label in the profile,
 * and Reset reads them again to undo changes made at run time.
 */
#include "platform/render/post_process_profile.h"

#include <map>

#include "platform/core/log.h"
#include "platform/data/assets.h"
#include "platform/data/field_codec.h"
#include "platform/data/json.h"

namespace engine {

namespace {

std::map<std::string, std::shared_ptr<PostProcessProfile>>& Cache() { return AssetCache<PostProcessProfile>::Map(); }

// Reads one effect object: each key names a member through `bind`.
struct EffectReader {
  LoadContext ctx;
  std::string error;
  // Stops at the first bad key. Members read before it keep their new values, so a caller must not
  // count on the old state after a failure.
  bool Read(const Json& j, const std::string& where,
            const std::map<std::string, std::function<bool(const Json&, std::string&)>>& fields) {
    if (!j.is_object()) {
      error = where + ": expected an object";
      return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
      auto f = fields.find(it.key());
      std::string e;
      if (f == fields.end()) {
        error = where + "." + it.key() + ": unknown setting";
        return false;
      }
      if (!f->second(it.value(), e)) {
        error = where + "." + it.key() + ": " + e;
        return false;
      }
    }
    return true;
  }
  // The returned function holds references to this reader and to the member, so both must outlive
  // it. ReadData uses it up within one call.
  template <class T> std::function<bool(const Json&, std::string&)> Bind(T& member) {
    return [this, &member](const Json& v, std::string& e) { return FieldCodec<T>::Read(member, v, ctx, e); };
  }
};

}  // namespace

// Lays the data over the current values: effects and settings that are not named stay as they are.
// Errors carry the full place, so a "radius" under "bloom" gives the label, then ": bloom.radius:
// unknown setting".
bool PostProcessProfile::ReadData(const DataValue& data, const std::string& label, std::string& error) {
  const Json& j = data.json();
  if (!j.is_object()) {
    error = label + ": a profile is a JSON object";
    return false;
  }
  EffectReader r;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    const std::string where = label + ": " + k;
    bool ok;
    if (k == "vignette") {
      auto& s = vignette;
      ok = r.Read(it.value(), where, {{"enabled", r.Bind(s.enabled)}, {"intensity", r.Bind(s.intensity)},
                                      {"smoothness", r.Bind(s.smoothness)}, {"color", r.Bind(s.color)}});
    } else if (k == "colorGrading") {
      auto& s = colorGrading;
      ok = r.Read(it.value(), where, {{"enabled", r.Bind(s.enabled)}, {"saturation", r.Bind(s.saturation)},
                                      {"contrast", r.Bind(s.contrast)}, {"postExposure", r.Bind(s.postExposure)},
                                      {"colorFilter", r.Bind(s.colorFilter)}});
    } else if (k == "chromaticAberration") {
      auto& s = chromaticAberration;
      ok = r.Read(it.value(), where, {{"enabled", r.Bind(s.enabled)}, {"intensity", r.Bind(s.intensity)}});
    } else if (k == "lensDistortion") {
      auto& s = lensDistortion;
      ok = r.Read(it.value(), where,
                  {{"enabled", r.Bind(s.enabled)}, {"intensity", r.Bind(s.intensity)}, {"scale", r.Bind(s.scale)}});
    } else if (k == "ambientOcclusion") {
      auto& s = ambientOcclusion;
      ok = r.Read(it.value(), where,
                  {{"enabled", r.Bind(s.enabled)}, {"intensity", r.Bind(s.intensity)}, {"radius", r.Bind(s.radius)}});
    } else if (k == "bloom") {
      auto& s = bloom;
      ok = r.Read(it.value(), where,
                  {{"enabled", r.Bind(s.enabled)}, {"intensity", r.Bind(s.intensity)}, {"threshold", r.Bind(s.threshold)}});
    } else if (k == "motionBlur") {
      auto& s = motionBlur;
      ok = r.Read(it.value(), where, {{"enabled", r.Bind(s.enabled)}, {"intensity", r.Bind(s.intensity)},
                                      {"sampleCount", r.Bind(s.sampleCount)}, {"maxLength", r.Bind(s.maxLength)}});
    } else {
      // Goes into the reader's error because the shared exit below copies it from there.
      r.error = where + ": unknown effect";
      ok = false;
    }
    if (!ok) {
      error = r.error;
      return false;
    }
  }
  return true;
}

std::shared_ptr<PostProcessProfile> PostProcessProfile::Load(const std::string& dataPath, std::string& error) {
  auto& cache = Cache();
  // Everyone who loads a path gets the same object, so a change to it is seen by all of them.
  if (auto it = cache.find(dataPath); it != cache.end()) return it->second;
  std::string text;
  if (!Assets::ReadText(dataPath, text, error)) return nullptr;
  auto p = FromText(text, dataPath, error);
  // Failures are not stored, so the next Load of that path reads the file again.
  if (p) cache[dataPath] = p;
  return p;
}

std::shared_ptr<PostProcessProfile> PostProcessProfile::FromText(const std::string& text, const std::string& label,
                                                                 std::string& error) {
  std::shared_ptr<PostProcessProfile> p;
  const bool ok = CatchJsonErrors(label, error, [&] {
    auto tree = std::make_shared<DataTree>();
    if (!ParseJsonText(text, label, tree->json, error)) return false;
    p = std::make_shared<PostProcessProfile>();
    if (!p->ReadData(tree->json, label, error)) return false;
    p->path_ = label;
    // The tree is handed over last, once ReadData has finished with it; Reset depends on it.
    p->source_ = std::move(tree);
    return true;
  });
  // The pointer is already set when ReadData fails, so the result decides whether the half-read
  // profile is returned.
  return ok ? p : nullptr;
}

// Defaults come first because ReadData touches only what the data names: a value changed at run
// time but absent from the file would otherwise survive. A profile without a kept tree ends at the
// defaults.
void PostProcessProfile::Reset() {
  vignette = {};
  colorGrading = {};
  chromaticAberration = {};
  lensDistortion = {};
  ambientOcclusion = {};
  bloom = {};
  motionBlur = {};
  std::string error;
  if (source_ && !ReadData(source_->json, path_, error)) Log::Error("PostProcessProfile: " + error);
}

// Resets the cached objects in place, so holders of a shared profile see the restored values
// without loading again.
void PostProcessProfile::ResetAll() {
  for (auto& [path, p] : Cache()) p->Reset();
}

}  // namespace engine
