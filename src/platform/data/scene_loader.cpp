#include "platform/data/scene_loader.h"

#include <map>
#include <set>

#include "platform/core/layers.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"
#include "platform/data/assets.h"
#include "platform/data/registry.h"

namespace engine {
namespace {

std::map<std::string, SceneLoader::SectionHandler>& Sections() {
  static std::map<std::string, SceneLoader::SectionHandler> s;
  return s;
}

class Builder {
 public:
  Builder(Scene& scene, LoadContext& ctx) : scene_(scene), ctx_(ctx) {}

  // Builds one object entry (plain or template instance) under `parent`.
  GameObject* Build(const Json& j, Transform* parent, const std::string& path, int depth = 0) {
    if (depth > 32) return Fail(path, "templates nest too deeply (a template that contains itself?)");
    if (!j.is_object()) return Fail(path, "expected an object");
    static const std::set<std::string> keys = {"name", "layer", "tag", "active", "transform", "components",
                                               "children", "template", "overrides"};
    for (auto& [k, v] : j.items())
      if (!keys.count(k)) return Fail(path + "." + k, "unknown key");

    GameObject* go = nullptr;
    if (j.contains("template")) {
      if (!j["template"].is_string()) return Fail(path + ".template", "expected a template path");
      std::string err;
      auto t = Template::Load(j["template"].get<std::string>(), err);
      if (!t) return Fail(path + ".template", err);
      // The template's own references resolve inside the copy.
      LoadContext saved = ctx_;
      ctx_.file = t->path();
      ctx_.jsonPath = "";
      ctx_.templateRoot = nullptr;
      go = BuildPlain(t->json(), parent, "", depth + 1, /*isTemplateRoot=*/true);
      ctx_.file = saved.file;
      ctx_.jsonPath = saved.jsonPath;
      ctx_.templateRoot = saved.templateRoot;
      if (!go) return nullptr;
      if (!ApplyHeader(go, j, path)) return nullptr;
      if (j.contains("overrides") && !ApplyOverrides(go, j["overrides"], path + ".overrides")) return nullptr;
      if (j.contains("components") && !AddComponents(go, j["components"], path + ".components")) return nullptr;
      if (j.contains("children") && !BuildChildren(go, j["children"], path + ".children", depth)) return nullptr;
      return go;
    }
    if (j.contains("overrides")) return Fail(path + ".overrides", "overrides need a template");
    return BuildPlain(j, parent, path, depth, false);
  }

  GameObject* BuildPlain(const Json& j, Transform* parent, const std::string& path, int depth, bool isTemplateRoot) {
    if (!j.is_object()) return Fail(path, "expected an object");
    if (isTemplateRoot && j.contains("template")) {
      // A template that is itself an instance of another template.
      return Build(j, parent, path, depth);
    }
    static const std::set<std::string> keys = {"name", "layer", "tag", "active", "transform", "components", "children"};
    for (auto& [k, v] : j.items())
      if (!keys.count(k)) return Fail(Join(path, k), "unknown key");
    std::string name = "GameObject";
    if (j.contains("name")) {
      if (!j["name"].is_string()) return Fail(Join(path, "name"), "expected a string");
      name = j["name"].get<std::string>();
    }
    GameObject* go = scene_.NewObject(name);
    created_.push_back(go);
    if (parent) {
      go->transform()->SetParent(parent, false);
    } else {
      scene_.AddRoot(go);
    }
    GameObject* savedRoot = ctx_.templateRoot;
    if (isTemplateRoot) ctx_.templateRoot = go;
    bool ok = ApplyHeader(go, j, path) && (!j.contains("components") || AddComponents(go, j["components"], Join(path, "components"))) &&
              (!j.contains("children") || BuildChildren(go, j["children"], Join(path, "children"), depth));
    if (isTemplateRoot) ctx_.templateRoot = savedRoot;
    return ok ? go : nullptr;
  }

  bool BuildChildren(GameObject* go, const Json& arr, const std::string& path, int depth) {
    if (!arr.is_array()) return Fail(path, "expected an array of objects") != nullptr;
    for (size_t i = 0; i < arr.size(); ++i)
      if (!Build(arr[i], go->transform(), path + "[" + std::to_string(i) + "]", depth)) return false;
    return true;
  }

  bool ApplyHeader(GameObject* go, const Json& j, const std::string& path) {
    if (j.contains("name")) {
      if (!j["name"].is_string()) return Fail(Join(path, "name"), "expected a string") != nullptr;
      go->name = j["name"].get<std::string>();
    }
    if (j.contains("tag")) {
      if (!j["tag"].is_string()) return Fail(Join(path, "tag"), "expected a string") != nullptr;
      go->tag = j["tag"].get<std::string>();
    }
    if (j.contains("layer")) {
      auto& l = j["layer"];
      int layer = -1;
      if (l.is_number_integer()) layer = l.get<int>();
      else if (l.is_string()) layer = LayerMask::NameToLayer(l.get<std::string>());
      if (layer < 0 || layer > 31) return Fail(Join(path, "layer"), "unknown layer " + l.dump()) != nullptr;
      go->SetLayer(layer);
    }
    if (j.contains("active")) {
      if (!j["active"].is_boolean()) return Fail(Join(path, "active"), "expected true or false") != nullptr;
      go->SetActive(j["active"].get<bool>());
    }
    if (j.contains("transform")) {
      auto& t = j["transform"];
      if (!t.is_object()) return Fail(Join(path, "transform"), "expected an object") != nullptr;
      for (auto& [k, v] : t.items()) {
        Vector3 val;
        std::string err;
        if (k != "position" && k != "rotation" && k != "scale") return Fail(Join(path, "transform." + k), "unknown key") != nullptr;
        if (k == "scale" && v.is_number()) {
          val = Vector3(v.get<float>());
        } else if (!ReadFloats(v, &val.x, 3, 3, err)) {
          return Fail(Join(path, "transform." + k), err) != nullptr;
        }
        if (k == "position") go->transform()->SetLocalPosition(val);
        if (k == "rotation") go->transform()->SetLocalRotation(Euler(val));
        if (k == "scale") go->transform()->SetLocalScale(val);
      }
    }
    return true;
  }

  bool AddComponents(GameObject* go, const Json& arr, const std::string& path) {
    if (!arr.is_array()) return Fail(path, "expected an array of components") != nullptr;
    for (size_t i = 0; i < arr.size(); ++i) {
      const std::string cpath = path + "[" + std::to_string(i) + "]";
      const Json& cj = arr[i];
      if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
        return Fail(cpath, "expected a component object with a \"type\"") != nullptr;
      const std::string typeName = cj["type"].get<std::string>();
      Component* c = nullptr;
      if (typeName == "Transform") {
        return Fail(cpath + ".type", "every object has a Transform; set it with \"transform\"") != nullptr;
      }
      const TypeInfo* type = TypeRegistry::Find(typeName);
      if (!type) return Fail(cpath + ".type", "unknown component type \"" + typeName + "\"") != nullptr;
      if (!type->create) return Fail(cpath + ".type", "component type \"" + typeName + "\" cannot be created from data") != nullptr;
      c = go->AddComponent(*type);
      if (!ApplyFields(c, *type, cj, cpath, true)) return false;
    }
    return true;
  }

  bool ApplyFields(Component* c, const TypeInfo& type, const Json& cj, const std::string& cpath, bool allowHeader) {
    for (auto& [k, v] : cj.items()) {
      if (allowHeader && k == "type") continue;
      if (k == "enabled") {
        if (!v.is_boolean()) return Fail(cpath + ".enabled", "expected true or false") != nullptr;
        c->SetEnabled(v.get<bool>());
        continue;
      }
      const FieldInfo* f = type.FindField(k);
      if (!f) return Fail(cpath + "." + k, "unknown field \"" + k + "\" of " + type.name) != nullptr;
      ctx_.jsonPath = cpath + "." + k;
      std::string err;
      if (!f->read(c, v, ctx_, err)) return Fail(cpath + "." + k, err) != nullptr;
    }
    return true;
  }

  bool ApplyOverrides(GameObject* root, const Json& ov, const std::string& path) {
    if (!ov.is_object()) return Fail(path, "expected an object of object path -> {component type -> fields}") != nullptr;
    for (auto& [objPath, comps] : ov.items()) {
      const std::string opath = path + "." + (objPath.empty() ? "\"\"" : objPath);
      Transform* t = root->transform()->Find(objPath);
      if (!t) return Fail(opath, "the template has no object \"" + objPath + "\"") != nullptr;
      if (!comps.is_object()) return Fail(opath, "expected an object of component type -> fields") != nullptr;
      for (auto& [typeName, fields] : comps.items()) {
        const TypeInfo* type = TypeRegistry::Find(typeName);
        if (!type) return Fail(opath + "." + typeName, "unknown component type \"" + typeName + "\"") != nullptr;
        Component* target = nullptr;
        for (auto& c : t->gameObject()->components())
          if (c->type() && c->type()->IsA(*type)) {
            target = c.get();
            break;
          }
        if (!target) return Fail(opath + "." + typeName, "object has no " + typeName) != nullptr;
        if (!fields.is_object()) return Fail(opath + "." + typeName, "expected an object of fields") != nullptr;
        if (!ApplyFields(target, *target->type(), fields, opath + "." + typeName, false)) return false;
      }
    }
    return true;
  }

  std::nullptr_t Fail(const std::string& path, const std::string& reason) {
    if (error_.empty()) error_ = ctx_.file + ": " + (path.empty() ? "(root)" : path) + ": " + reason;
    return nullptr;
  }
  static std::string Join(const std::string& path, const std::string& key) { return path.empty() ? key : path + "." + key; }

  const std::string& error() const { return error_; }
  const std::vector<GameObject*>& created() const { return created_; }

 private:
  Scene& scene_;
  LoadContext& ctx_;
  std::string error_;
  std::vector<GameObject*> created_;
};

}  // namespace

void SceneLoader::RegisterSection(const std::string& key, SectionHandler handler) { Sections()[key] = std::move(handler); }

bool SceneLoader::LoadSceneText(const std::string& text, const std::string& fileLabel, Scene& scene, std::string& error) {
  Json j;
  if (!Assets::ParseJson(text, fileLabel, j, error)) return false;
  if (!j.is_object()) {
    error = fileLabel + ": (root): expected an object with \"objects\"";
    return false;
  }
  LoadContext ctx;
  ctx.file = fileLabel;
  ctx.scene = &scene;
  Builder b(scene, ctx);
  for (auto& [k, v] : j.items()) {
    if (k == "objects" || k == "name") continue;
    auto it = Sections().find(k);
    if (it == Sections().end()) {
      error = fileLabel + ": " + k + ": unknown key";
      return false;
    }
    std::string err;
    if (!it->second(v, scene, err)) {
      error = fileLabel + ": " + k + ": " + err;
      return false;
    }
  }
  if (j.contains("objects")) {
    const Json& objs = j["objects"];
    if (!objs.is_array()) {
      error = fileLabel + ": objects: expected an array";
      return false;
    }
    for (size_t i = 0; i < objs.size(); ++i) {
      if (!b.Build(objs[i], nullptr, "objects[" + std::to_string(i) + "]")) {
        error = b.error();
        return false;
      }
    }
  }
  if (!ctx.ResolveAll(error)) return false;
  World::Get().Wake(scene.AllObjectsInOrder(true));
  return true;
}

bool SceneLoader::LoadScene(const std::string& sceneName, Scene& scene, std::string& error) {
  const std::string file = "scenes/" + sceneName + ".json";
  std::string text;
  if (!Assets::ReadText(file, text, error)) return false;
  return LoadSceneText(text, file, scene, error);
}

GameObject* SceneLoader::BuildTemplate(const Template& t, Scene& scene, Transform* parent, std::string& error) {
  LoadContext ctx;
  ctx.file = t.path();
  ctx.scene = &scene;
  Builder b(scene, ctx);
  GameObject* root = b.BuildPlain(t.json(), parent, "", 0, true);
  if (root && !ctx.ResolveAll(error)) root = nullptr;
  if (!root) {
    if (error.empty()) error = b.error();
    // Remove what was built; nothing of it was woken, so no callbacks run.
    if (!b.created().empty()) World::Get().DestroyImmediate(b.created().front());
    return nullptr;
  }
  return root;
}

bool SceneLoader::LoadBuildList(std::string& error) {
  std::string text;
  if (!Assets::ReadText("scenes.json", text, error)) return false;
  Json j;
  if (!Assets::ParseJson(text, "scenes.json", j, error)) return false;
  if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
    error = "scenes.json: scenes: expected an array of scene names";
    return false;
  }
  std::vector<std::string> names;
  for (size_t i = 0; i < j["scenes"].size(); ++i) {
    auto& n = j["scenes"][i];
    if (!n.is_string()) {
      error = "scenes.json: scenes[" + std::to_string(i) + "]: expected a scene name";
      return false;
    }
    names.push_back(n.get<std::string>());
  }
  SceneManager::SetBuildList(names);
  return true;
}

bool SceneLoader::InitProjectData(std::string& error) {
  if (!Layers::LoadFromFile(Assets::FullPath("layers.json"), error)) return false;
  if (!LoadBuildList(error)) return false;
  World::Get().SetSceneBuilder(
      [](const std::string& name, Scene& scene, std::string& err) { return SceneLoader::LoadScene(name, scene, err); });
  return true;
}

}  // namespace engine
