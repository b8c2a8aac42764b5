#pragma once
// Named layers (data/layers.json) and the layer collision matrix.
#include <array>
#include <string>
#include <vector>

namespace engine {

struct LayerMask {
  int value = 0;
  LayerMask() = default;
  constexpr explicit LayerMask(int v) : value(v) {}
  bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value & (1 << layer)) != 0; }
  static int NameToLayer(const std::string& name);   // -1 if unknown
  static std::string LayerToName(int layer);
  static LayerMask GetMask(const std::vector<std::string>& names);
  static constexpr int Everything = ~0;
};

class Layers {
 public:
  // Loads names and the collision matrix; false with `error` on bad data.
  static bool LoadFromFile(const std::string& path, std::string& error);
  static bool LoadFromJsonText(const std::string& text, std::string& error);
  // The same, naming `label` in errors ("layers.json: layers.40: ..."); never throws on bad data.
  static bool LoadFromJsonText(const std::string& text, const std::string& label, std::string& error);
  static void ResetDefaults();
  static void SetName(int layer, const std::string& name);
  static bool Collides(int a, int b);
  static void SetCollides(int a, int b, bool collide);
  static int CollisionMaskFor(int layer);  // bit i set when `layer` collides with layer i
};

}  // namespace engine
