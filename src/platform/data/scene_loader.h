#pragma once
// Builds scenes and template copies from JSON data. See docs/scene-format.md.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/data/load_context.h"

namespace engine {

class GameObject;
class Scene;
class Transform;
class Template;
using Json = nlohmann::json;

class SceneLoader {
 public:
  // data/scenes/<name>.json into `scene`; on failure `error` names the file, the JSON path and the reason.
  static bool LoadScene(const std::string& sceneName, Scene& scene, std::string& error);
  static bool LoadSceneText(const std::string& text, const std::string& fileLabel, Scene& scene, std::string& error);
  // data/scenes.json: {"scenes": ["Menu", "Level0", ...]}.
  static bool LoadBuildList(std::string& error);
  // Reads data/layers.json, data/scenes.json and wires scene loading into the world.
  static bool InitProjectData(std::string& error);

  // Builds a template copy (not yet woken); null with `error` on bad data.
  static GameObject* BuildTemplate(const Template& t, Scene& scene, Transform* parent, std::string& error);

  // Top-level scene keys other than "objects" are handed to their section handler
  // (e.g. render settings); an unknown key is an error.
  using SectionHandler = std::function<bool(const Json& value, Scene& scene, std::string& error)>;
  static void RegisterSection(const std::string& key, SectionHandler handler);
};

}  // namespace engine
