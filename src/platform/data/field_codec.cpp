#include "platform/data/field_codec.h"

#include <cstdlib>

namespace engine {

bool ReadFloats(const Json& j, float* out, int minCount, int maxCount, std::string& err) {
  if (!j.is_array() || static_cast<int>(j.size()) < minCount || static_cast<int>(j.size()) > maxCount) {
    err = minCount == maxCount ? "expected an array of " + std::to_string(minCount) + " numbers"
                               : "expected an array of " + std::to_string(minCount) + " to " + std::to_string(maxCount) + " numbers";
    return false;
  }
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) {
      err = "element " + std::to_string(i) + " is not a number";
      return false;
    }
    out[i] = j[i].get<float>();
  }
  return true;
}

bool FieldCodec<Vector4>::Read(Vector4& v, const Json& j, LoadContext&, std::string& err) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      char* end = nullptr;
      unsigned long bits = std::strtoul(s.c_str() + 1, &end, 16);
      if (end && *end == '\0') {
        if (s.size() == 7) bits = (bits << 8) | 0xff;
        v = Vector4(((bits >> 24) & 0xff) / 255.0f, ((bits >> 16) & 0xff) / 255.0f, ((bits >> 8) & 0xff) / 255.0f,
                    (bits & 0xff) / 255.0f);
        return true;
      }
    }
    err = "expected a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)]";
    return false;
  }
  float f[4] = {0, 0, 0, 1};
  if (!ReadFloats(j, f, 3, 4, err)) return false;
  v = Vector4(f[0], f[1], f[2], f[3]);
  return true;
}

bool FieldCodec<LayerMask>::Read(LayerMask& m, const Json& j, LoadContext&, std::string& err) {
  if (j.is_number_integer()) {
    m.value = j.get<int>();
    return true;
  }
  std::vector<std::string> names;
  if (j.is_string()) {
    names.push_back(j.get<std::string>());
  } else if (j.is_array()) {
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
  int v = 0;
  for (auto& n : names) {
    if (n == "Everything") {
      v = ~0;
      continue;
    }
    int l = LayerMask::NameToLayer(n);
    if (l < 0) {
      err = "unknown layer \"" + n + "\"";
      return false;
    }
    v |= 1 << l;
  }
  m.value = v;
  return true;
}

GameObject* ResolveForField(const Json& j, const LoadContext& ctx, std::string& err, bool& isNull) {
  isNull = j.is_null();
  if (isNull) return nullptr;
  std::string path = j.get<std::string>();
  GameObject* go = ctx.Resolve(path);
  if (!go) err = "no object at path \"" + path + "\"";
  return go;
}

}  // namespace engine
