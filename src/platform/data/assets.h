#pragma once
// Files under the data folder, and the shared template asset.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/math/mathf.h"

namespace engine {

class GameObject;
class Transform;
using Json = nlohmann::json;

class Assets {
 public:
  // Absolute path of a data path ("templates/bullet.json") under Application::dataPath().
  static std::string FullPath(const std::string& dataPath);
  static bool ReadText(const std::string& dataPath, std::string& out, std::string& error);
  // Reads and parses a JSON data file; errors name the file (and the line of a syntax error).
  static bool ReadJson(const std::string& dataPath, Json& out, std::string& error);
  // Parses JSON, naming the file and the line of a syntax error.
  static bool ParseJson(const std::string& text, const std::string& fileLabel, Json& out, std::string& error);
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
  static std::shared_ptr<Template> Load(const std::string& dataPath, std::string& error);
  static std::shared_ptr<Template> FromJson(Json json, const std::string& label);
  const Json& json() const { return json_; }
  const std::string& path() const { return path_; }
  // The rotation the template's root is stored with (identity when it names none).
  Quaternion rotation() const;

 private:
  Json json_;
  std::string path_;
};

// Copies a template into the active scene (under `parent` if given) at a world pose.
// Runs Awake and OnEnable of the copy at once. Returns null (with a log line) on bad data.
GameObject* Instantiate(const std::shared_ptr<Template>& t, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
// Keeps the template's own pose, relative to `parent` when given.
GameObject* Instantiate(const std::shared_ptr<Template>& t, Transform* parent = nullptr);

}  // namespace engine
