/*
 * Holds one process-wide table of 32 layer names and 32 bit masks, where bit b of row a says that
 * layers a and b collide. Lookups and edits go straight to that table. Loading goes from file to
 * text to JSON to a separate table, which replaces the live one only after every entry has passed,
 * so bad data leaves the current layers as they were. A global reset restores the built-in names
 * and full collisions.
 */
#include "platform/core/layers.h"

#include <fstream>
#include <sstream>

#include "platform/core/global_reset.h"
#include "platform/data/json.h"

namespace engine {
namespace {
struct LayerTable {
  std::array<std::string, 32> names;
  std::array<int, 32> masks;
  LayerTable() { Reset(); }
  void Reset() {
    names = {};
    names[0] = "Default";
    names[1] = "TransparentFX";
    names[2] = "Ignore Raycast";
    names[4] = "Water";
    names[5] = "UI";
    // All bits set: each layer collides with all 32, itself included, until a pair is cleared.
    masks.fill(~0);
  }
};
LayerTable& Table() {
  static LayerTable t;
  return t;
}
}  // namespace

int LayerMask::NameToLayer(const std::string& name) {
  auto& t = Table();
  // An unused slot has an empty name and is skipped, so asking for an empty name gives -1; with a
  // duplicated name the lowest index wins.
  for (int i = 0; i < 32; ++i)
    if (!t.names[i].empty() && t.names[i] == name) return i;
  return -1;
}

std::string LayerMask::LayerToName(int layer) {
  if (layer < 0 || layer >= 32) return "";
  return Table().names[layer];
}

LayerMask LayerMask::GetMask(const std::vector<std::string>& names) {
  int v = 0;
  for (auto& n : names) {
    int l = NameToLayer(n);
    // Unknown names add no bit. With the default names, Water and UI give 16 | 32 = 48.
    if (l >= 0) v |= 1 << l;
  }
  return LayerMask(v);
}

void Layers::ResetDefaults() { Table().Reset(); }
void Layers::SetName(int layer, const std::string& name) {
  if (layer >= 0 && layer < 32) Table().names[layer] = name;
}

bool Layers::Collides(int a, int b) {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return false;
  return (Table().masks[a] & (1 << b)) != 0;
}

void Layers::SetCollides(int a, int b, bool collide) {
  // Both rows change together, since Collides(a, b) reads only row a and must agree with
  // Collides(b, a).
  auto& m = Table().masks;
  if (collide) {
    m[a] |= 1 << b;
    m[b] |= 1 << a;
  } else {
    m[a] &= ~(1 << b);
    m[b] &= ~(1 << a);
  }
}

int Layers::CollisionMaskFor(int layer) { return (layer >= 0 && layer < 32) ? Table().masks[layer] : 0; }

static bool LoadLayersJson(const Json& j, std::string& error) {
  if (!j.is_object()) {
    error = "not a JSON object";
    return false;
  }
  LayerTable fresh;
  // Drops the built-in names but keeps the full masks, so the text must name each layer it uses
  // and list only the pairs that do not collide.
  fresh.names = {};
  if (!j.contains("layers") || !j["layers"].is_object()) {
    error = "layers: expected an object of layer index -> name";
    return false;
  }
  for (auto& [key, value] : j["layers"].items()) {
    int idx = -1;
    // At most two digits reach stoi, so it cannot throw or overflow: "40" parses and then fails
    // the range check, while "-1" and "100" leave idx at -1.
    if (!key.empty() && key.size() <= 2 && key.find_first_not_of("0123456789") == std::string::npos) idx = std::stoi(key);
    if (idx < 0 || idx >= 32 || !value.is_string()) {
      error = "layers." + key + ": expected an index 0..31 naming a string";
      return false;
    }
    fresh.names[idx] = value.get<std::string>();
  }
  // Searches the names just read, not the live table.
  auto find = [&](const std::string& n) {
    for (int i = 0; i < 32; ++i)
      if (fresh.names[i] == n) return i;
    return -1;
  };
  if (j.contains("ignore")) {
    if (!j["ignore"].is_array()) {
      error = "ignore: expected an array of [layerA, layerB] pairs";
      return false;
    }
    for (size_t i = 0; i < j["ignore"].size(); ++i) {
      auto& pair = j["ignore"][i];
      if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
        error = "ignore[" + std::to_string(i) + "]: expected [\"LayerA\", \"LayerB\"]";
        return false;
      }
      int a = find(pair[0].get<std::string>()), b = find(pair[1].get<std::string>());
      if (a < 0 || b < 0) {
        error = "ignore[" + std::to_string(i) + "]: unknown layer name";
        return false;
      }
      fresh.masks[a] &= ~(1 << b);
      fresh.masks[b] &= ~(1 << a);
    }
  }
  Table() = fresh;
  return true;
}

bool Layers::LoadFromJsonText(const std::string& text, std::string& error) {
  std::string labelled;
  if (LoadFromJsonText(text, "layers.json", labelled)) return true;
  // The old form's errors carry no file name: callers add it.
  const std::string prefix = "layers.json: ";
  error = labelled.rfind(prefix, 0) == 0 ? labelled.substr(prefix.size()) : labelled;
  return false;
}

bool Layers::LoadFromJsonText(const std::string& text, const std::string& label, std::string& error) {
  return CatchJsonErrors(label, error, [&] {
    Json j;
    if (!ParseJsonText(text, label, j, error)) return false;
    std::string inner;
    if (!LoadLayersJson(j, inner)) {
      error = label + ": " + inner;
      return false;
    }
    return true;
  });
}

bool Layers::LoadFromFile(const std::string& path, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = path + ": cannot open";
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  if (!LoadFromJsonText(ss.str(), path, error)) return false;
  return true;
}

SB_GLOBAL_RESET(Layers) {
  Layers::ResetDefaults();
}

}  // namespace engine
