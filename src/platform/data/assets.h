#pragma once
// Files under the data folder, and the shared template asset.
//
// Data files come from outside (hand-edited levels, mods), so every read goes through
// Assets::ReadText: the path must stay inside the data folder once `..` and symlinks are resolved,
// must name a regular file (a pipe or a device is refused without being opened for a blocking
// read), and the file may hold at most kMaxFileBytes. A refused file is never read, and no error
// quotes what a file holds beyond the place of a syntax error.
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/math/mathf.h"

namespace engine {

class DataValue;
struct DataTree;
class GameObject;
class Transform;

class Assets {
 public:
  static constexpr size_t kMaxFileBytes = 8u << 20;  // one data file (scene, template, material, ...)

  // Path of a data path ("templates/bullet.json") under Application::dataPath(), unchecked:
  // use Resolve (or ReadText) for anything that came from data.
  static std::string FullPath(const std::string& dataPath);
  // The real path of a data file: inside the data folder after `..` and symlinks, and a regular
  // file. False with `error` ("<dataPath>: <reason>") otherwise.
  static bool Resolve(const std::string& dataPath, std::string& fullPath, std::string& error);
  // Reads a whole data file (checked as Resolve does, and at most kMaxFileBytes).
  static bool ReadText(const std::string& dataPath, std::string& out, std::string& error);
  // Asset caches register here so a data folder change or a test can drop them.
  static void OnClear(std::function<void()> clear);
  static void ClearCaches();
};

// The shared copies of one asset type by data path, emptied by Assets::ClearCaches.
template <class T>
class AssetCache {
 public:
  static std::map<std::string, std::shared_ptr<T>>& Map() {
    static std::map<std::string, std::shared_ptr<T>> cache;
    static const bool registered = [] {
      Assets::OnClear([] { Map().clear(); });
      return true;
    }();
    (void)registered;
    return cache;
  }
};

// A template (prefab): one object tree as data, copied into scenes by Instantiate.
class Template {
 public:
  // A data file ("templates/bullet.json"), shared by path.
  static std::shared_ptr<Template> Load(const std::string& dataPath, std::string& error);
  // A template from JSON text; `label` names it in errors (fuzz targets and tests enter here).
  static std::shared_ptr<Template> FromText(const std::string& text, const std::string& label, std::string& error);
  // A template from an already parsed tree (engine code and tests; see platform/data/json.h).
  static std::shared_ptr<Template> FromData(std::shared_ptr<const DataTree> tree, const std::string& label);
  const DataTree& data() const { return *tree_; }
  const std::string& path() const { return path_; }
  // The rotation the template's root is written with (identity when it names none).
  Quaternion rootRotation() const { return rootRotation_; }

 private:
  std::shared_ptr<const DataTree> tree_;
  std::string path_;
  Quaternion rootRotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

// Copies a template into the active scene (under `parent` if given) at a world pose.
// Runs Awake and OnEnable of the copy at once. Returns null (with a log line) on bad data.
GameObject* Instantiate(const std::shared_ptr<Template>& t, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
// Keeps the template's own pose, relative to `parent` when given.
GameObject* Instantiate(const std::shared_ptr<Template>& t, Transform* parent = nullptr);

}  // namespace engine
