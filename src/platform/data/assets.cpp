#include "platform/data/assets.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"

namespace engine {
namespace {
std::vector<std::function<void()>>& Clearers() {
  static std::vector<std::function<void()>> c;
  return c;
}
std::map<std::string, std::shared_ptr<Template>>& TemplateCache() { return AssetCache<Template>::Map(); }
}  // namespace

std::string Assets::FullPath(const std::string& dataPath) {
  if (!dataPath.empty() && dataPath[0] == '/') return dataPath;
  return Application::dataPath() + "/" + dataPath;
}

bool Assets::ReadText(const std::string& dataPath, std::string& out, std::string& error) {
  std::ifstream in(FullPath(dataPath), std::ios::binary);
  if (!in) {
    error = dataPath + ": cannot open file";
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

bool Assets::ReadJson(const std::string& dataPath, Json& out, std::string& error) {
  std::string text;
  return ReadText(dataPath, text, error) && ParseJson(text, dataPath, out, error);
}

bool Assets::ParseJson(const std::string& text, const std::string& fileLabel, Json& out, std::string& error) {
  try {
    out = Json::parse(text);
    return true;
  } catch (const Json::parse_error& e) {
    size_t byte = e.byte > 0 ? e.byte - 1 : 0;
    int line = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i)
      if (text[i] == '\n') ++line;
    std::string what = e.what();
    // nlohmann's text starts with "[json.exception.parse_error.101] parse error at line..".
    auto colon = what.find(": ");
    error = fileLabel + ": line " + std::to_string(line) + ": malformed JSON (" +
            (colon == std::string::npos ? what : what.substr(colon + 2)) + ")";
    return false;
  }
}

void Assets::OnClear(std::function<void()> clear) { Clearers().push_back(std::move(clear)); }

void Assets::ClearCaches() {
  for (auto& c : Clearers()) c();
}

std::shared_ptr<Template> Template::Load(const std::string& dataPath, std::string& error) {
  auto& cache = TemplateCache();
  if (auto it = cache.find(dataPath); it != cache.end()) return it->second;
  Json j;
  if (!Assets::ReadJson(dataPath, j, error)) return nullptr;
  if (!j.is_object()) {
    error = dataPath + ": (root): a template is one object";
    return nullptr;
  }
  auto t = FromJson(std::move(j), dataPath);
  cache[dataPath] = t;
  return t;
}

Quaternion Template::rotation() const {
  if (json_.is_object() && json_.contains("transform") && json_["transform"].is_object() &&
      json_["transform"].contains("rotation")) {
    const Json& r = json_["transform"]["rotation"];
    if (r.is_array() && r.size() == 3 && r[0].is_number() && r[1].is_number() && r[2].is_number())
      return Euler(r[0].get<float>(), r[1].get<float>(), r[2].get<float>());
  }
  return Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
}

std::shared_ptr<Template> Template::FromJson(Json json, const std::string& label) {
  auto t = std::make_shared<Template>();
  t->json_ = std::move(json);
  t->path_ = label;
  return t;
}

static GameObject* BuildAndWake(const std::shared_ptr<Template>& t, Transform* parent,
                                const std::function<void(GameObject*)>& place) {
  if (!t) {
    Log::Error("Instantiate: no template");
    return nullptr;
  }
  Scene* scene = parent ? parent->gameObject()->scene() : World::Get().activeScene();
  std::string error;
  GameObject* go = SceneLoader::BuildTemplate(*t, *scene, parent, error);
  if (!go) {
    Log::Error("Instantiate failed: " + error);
    return nullptr;
  }
  if (place) place(go);
  std::vector<GameObject*> objs;
  std::vector<Transform*> ts;
  go->transform()->Traverse(ts, true);
  for (Transform* tr : ts) objs.push_back(tr->gameObject());
  World::Get().Wake(objs);
  return go;
}

GameObject* Instantiate(const std::shared_ptr<Template>& t, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
  return BuildAndWake(t, parent, [&](GameObject* go) { go->transform()->SetPositionAndRotation(position, rotation); });
}

GameObject* Instantiate(const std::shared_ptr<Template>& t, Transform* parent) { return BuildAndWake(t, parent, nullptr); }

}  // namespace engine
