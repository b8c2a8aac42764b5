#pragma once
// Builds scenes and template copies from JSON data. See docs/scene-format.md.
//
// Every entry point that takes text takes a label too, so tests and fuzz targets can feed bytes
// without a file; none of them throws or crashes on bad data: each fails with one error
// "<file>: <JSON path>: <reason>".
#include <functional>
#include <string>
#include <vector>

#include "platform/data/load_context.h"

namespace engine {

class DataValue;
class GameObject;
class Scene;
class Transform;
class Template;

class SceneLoader {
 public:
  // Limits of one load (a scene, or one template copy). Data past them fails the load.
  static constexpr int kMaxObjectDepth = 64;        // objects nested in children and template copies
  static constexpr int kMaxTemplateNesting = 16;    // templates inside templates
  static constexpr int kMaxObjects = 50000;         // game objects created
  static constexpr int kMaxComponents = 200000;     // components created

  // data/scenes/<name>.json into `scene`; on failure `error` names the file, the JSON path and the reason.
  static bool LoadScene(const std::string& sceneName, Scene& scene, std::string& error);
  static bool LoadSceneText(const std::string& text, const std::string& fileLabel, Scene& scene, std::string& error);
  // data/scenes.json: {"scenes": ["Menu", "Level0", ...]}.
  static bool LoadBuildList(std::string& error);
  // The same from text: the names in order, without touching the scene manager.
  static bool ParseBuildList(const std::string& text, const std::string& label, std::vector<std::string>& names,
                             std::string& error);
  // Reads data/layers.json, data/scenes.json and wires scene loading into the world.
  static bool InitProjectData(std::string& error);

  // Builds a template copy (not yet woken); null with `error` on bad data.
  static GameObject* BuildTemplate(const Template& t, Scene& scene, Transform* parent, std::string& error);

  // Top-level scene keys other than "objects" are handed to their section handler
  // (e.g. render settings); an unknown key is an error.
  using SectionHandler = std::function<bool(const DataValue& value, Scene& scene, std::string& error)>;
  static void RegisterSection(const std::string& key, SectionHandler handler);
};

}  // namespace engine
