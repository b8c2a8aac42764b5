/*
 * Turns JSON scenes and templates into live objects. LoadSceneText parses the text, runs the
 * handlers of the top-level sections, then has one Builder walk the object entries, creating each
 * object and component as it is met. References deferred in the LoadContext during that walk are
 * resolved after it, and only then is the scene woken. BuildTemplate runs the same Builder over
 * one template, but does not wake the result and removes it on failure. InitProjectData loads the
 * layers and the build list and gives World the function that loads scenes.
 */
#include "platform/data/scene_loader.h"

#include <map>
#include <set>

#include "platform/core/layers.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"
#include "platform/data/assets.h"
#include "platform/data/json.h"
#include "platform/data/registry.h"

namespace engine {
namespace {

std::map<std::string, SceneLoader::SectionHandler>& Sections() {
  static std::map<std::string, SceneLoader::SectionHandler> s;
  return s;
}

// "MoveObject" or "MoveObject#1": a component type and which of that type on the object.
bool SplitTypeIndex(const std::string& key, std::string& type, long long& index) {
  const size_t hash = key.find('#');
  type = key.substr(0, hash);
  index = 0;
  if (hash == std::string::npos) return true;
  const std::string n = key.substr(hash + 1);
  // Six digits at most, so std::stoll cannot overflow. "MoveObject#1" gives index 1, while
  // "MoveObject#" and "MoveObject#-1" are refused.
  if (n.empty() || n.size() > 6 || n.find_first_not_of("0123456789") != std::string::npos) return false;
  index = std::stoll(n);
  return true;
}

// The keys of one object entry, found in one pass over it (each looked up once, not per use).
struct Entry {
  const Json* name = nullptr;
  const Json* layer = nullptr;
  const Json* tag = nullptr;
  const Json* active = nullptr;
  const Json* transform = nullptr;
  const Json* components = nullptr;
  const Json* children = nullptr;
  const Json* templ = nullptr;
  const Json* overrides = nullptr;

  // The slot of a key an entry may have (the template keys only where `instance`), or null.
  const Json** Slot(const std::string& k, bool instance) {
    // The length picks the candidates, so a key is compared with two names at most. Null makes the
    // callers report an unknown key, which is also what "template" gives where `instance` is
    // false.
    switch (k.size()) {
      case 3: return k == "tag" ? &tag : nullptr;
      case 4: return k == "name" ? &name : nullptr;
      case 5: return k == "layer" ? &layer : nullptr;
      case 6: return k == "active" ? &active : nullptr;
      case 8: return k == "children" ? &children : (instance && k == "template") ? &templ : nullptr;
      case 9: return k == "transform" ? &transform : (instance && k == "overrides") ? &overrides : nullptr;
      case 10: return k == "components" ? &components : nullptr;
      default: return nullptr;
    }
  }
};

// Builds the objects of one load. Build takes an entry of either kind, BuildPlain creates the
// object, and BuildChildren leads back to Build for the level below. `path_` and `ctx_` follow the
// walk so that a failure can name its place; the first failure stops the walk and travels up as
// null or false. Use one Builder per load, because the object and component counts run over its
// whole life.
class Builder {
 public:
  Builder(Scene& scene, LoadContext& ctx) : scene_(scene), ctx_(ctx) {}

  // Builds one object entry (plain or template instance) under `parent`; the entry's JSON path
  // is the current path.
  GameObject* Build(const Json& j, Transform* parent, int depth, int templates) {
    // Each level of children adds one to `depth`. A template's root keeps the depth of the entry
    // that names it, since both are the same object.
    if (depth > SceneLoader::kMaxObjectDepth)
      return Fail("objects nest deeper than " + std::to_string(SceneLoader::kMaxObjectDepth) + " levels");
    if (!j.is_object()) return Fail("expected an object");
    Entry e;
    for (auto it = j.begin(); it != j.end(); ++it) {
      const Json** slot = e.Slot(it.key(), true);
      if (!slot) return FailAt(it.key(), "unknown key");
      *slot = &it.value();
    }
    if (!e.templ) {
      if (e.overrides) return FailAt("overrides", "overrides need a template");
      return BuildPlain(e, parent, depth, templates, false);
    }
    // Checked before the template is loaded, so one that contains itself ends in an error instead
    // of endless recursion. The count rises when a template is entered, not with each child.
    if (templates >= SceneLoader::kMaxTemplateNesting)
      return FailAt("template", "templates nest deeper than " + std::to_string(SceneLoader::kMaxTemplateNesting) +
                                    " levels (a template that contains itself?)");
    if (!e.templ->is_string()) return FailAt("template", "expected a template path");
    std::string err;
    auto t = Template::Load(e.templ->get_ref<const std::string&>(), err);
    if (!t) return FailAt("template", err);
    // The template's own paths and references are its own: its file, from its root.
    GameObject* go = nullptr;
    {
      const std::string savedFile = ctx_.file;
      GameObject* savedRoot = ctx_.templateRoot;
      std::string savedPath;
      // The template's path starts empty because its errors are relative to its own file. The swap
      // back must come before an outer Scope ends, as that Scope cuts the string to a length
      // measured on the outer path.
      savedPath.swap(path_);
      ctx_.file = t->path();
      ctx_.templateRoot = nullptr;
      go = BuildPlain(t->data().json, parent, depth, templates + 1, /*isTemplateRoot=*/true);
      ctx_.file = savedFile;  // a failure's error already names the template's file and path
      // From here relative references belong to the outer file again, so those the instance writes
      // start at the outer template's root or the scene.
      ctx_.templateRoot = savedRoot;
      path_.swap(savedPath);
      if (!go) return nullptr;
    }
    // The order matters: the instance's header replaces the template's values, overrides then see
    // only what the template built, and the instance's own components and children come last. An
    // index such as "MoveObject#1" therefore does not count components the instance adds.
    if (!ApplyHeader(go, e)) return nullptr;
    if (e.overrides) {
      Scope s(*this, "overrides");
      if (!ApplyOverrides(go, *e.overrides, depth, templates)) return nullptr;
    }
    if (e.components) {
      Scope s(*this, "components");
      if (!AddComponents(go, *e.components)) return nullptr;
    }
    if (e.children) {
      Scope s(*this, "children");
      if (!BuildChildren(go, *e.children, depth, templates)) return nullptr;
    }
    return go;
  }

  // A template's root (or any entry read on its own): its keys checked, then built.
  GameObject* BuildPlain(const Json& j, Transform* parent, int depth, int templates, bool isTemplateRoot) {
    if (!j.is_object()) return Fail("expected an object");
    // A template that is itself an instance of another template.
    if (isTemplateRoot && j.contains("template")) return Build(j, parent, depth, templates);
    Entry e;
    for (auto it = j.begin(); it != j.end(); ++it) {
      const Json** slot = e.Slot(it.key(), false);
      if (!slot) return FailAt(it.key(), "unknown key");
      *slot = &it.value();
    }
    return BuildPlain(e, parent, depth, templates, isTemplateRoot);
  }

  // An entry whose keys are known good.
  GameObject* BuildPlain(const Entry& e, Transform* parent, int depth, int templates, bool isTemplateRoot) {
    std::string name = "GameObject";
    if (e.name) {
      if (!e.name->is_string()) return FailAt("name", "expected a string");
      name = e.name->get_ref<const std::string&>();
    }
    // Objects copied from templates count too, so a small file whose templates multiply still
    // stops at the limit.
    if (++objects_ > SceneLoader::kMaxObjects)
      return Fail("more than " + std::to_string(SceneLoader::kMaxObjects) + " objects in one load");
    GameObject* go = scene_.NewObject(name);
    created_.push_back(go);
    if (parent) {
      go->transform()->SetParent(parent, false);
    } else {
      scene_.AddRoot(go);
    }
    GameObject* savedRoot = ctx_.templateRoot;
    // Lookups deferred below this point record `go` as the root for relative paths. The old root
    // is put back on failure as well.
    if (isTemplateRoot) ctx_.templateRoot = go;
    bool ok = ApplyHeader(go, e);
    if (ok && e.components) {
      Scope s(*this, "components");
      ok = AddComponents(go, *e.components);
    }
    if (ok && e.children) {
      Scope s(*this, "children");
      ok = BuildChildren(go, *e.children, depth, templates);
    }
    if (isTemplateRoot) ctx_.templateRoot = savedRoot;
    return ok ? go : nullptr;
  }

  bool BuildChildren(GameObject* go, const Json& arr, int depth, int templates) {
    // Fail returns nullptr, so comparing it with nullptr gives false: the error is recorded and
    // returned in one statement. The other bool methods use the same form.
    if (!arr.is_array()) return Fail("expected an array of objects") != nullptr;
    for (size_t i = 0; i < arr.size(); ++i) {
      Scope s(*this, i);
      if (!Build(arr[i], go->transform(), depth + 1, templates)) return false;
    }
    return true;
  }

  // Runs for the new object and, for an instance, again with the instance's entry. Absent keys
  // change nothing, so an instance that gives only "position" keeps the template's rotation and
  // scale.
  bool ApplyHeader(GameObject* go, const Entry& e) {
    if (e.name) {
      if (!e.name->is_string()) return FailAt("name", "expected a string") != nullptr;
      go->name = e.name->get_ref<const std::string&>();
    }
    if (e.tag) {
      if (!e.tag->is_string()) return FailAt("tag", "expected a string") != nullptr;
      go->tag = e.tag->get_ref<const std::string&>();
    }
    if (e.layer) {
      int layer = -1;
      if (!ReadLayer(*e.layer, layer)) return false;
      go->SetLayer(layer);
    }
    if (e.active) {
      if (!e.active->is_boolean()) return FailAt("active", "expected true or false") != nullptr;
      go->SetActive(e.active->get<bool>());
    }
    if (e.transform) {
      Scope s(*this, "transform");
      const Json& t = *e.transform;
      if (!t.is_object()) return Fail("expected an object") != nullptr;
      for (auto& [k, v] : t.items()) {
        Vector3 val;
        std::string err;
        if (k != "position" && k != "rotation" && k != "scale") return FailAt(k, "unknown key") != nullptr;
        if (k == "scale" && v.is_number()) {
          float f = 1.0f;
          if (!JsonToFloat(v, f, err)) return FailAt(k, err) != nullptr;
          val = Vector3(f);
        } else if (!ReadFloats(v, &val.x, 3, 3, err)) {
          return FailAt(k, err) != nullptr;
        }
        if (k == "position") go->transform()->SetLocalPosition(val);
        if (k == "rotation") go->transform()->SetLocalRotation(Euler(val));
        if (k == "scale") go->transform()->SetLocalScale(val);
      }
    }
    return true;
  }

  // A layer name from data/layers.json or a number 0..31, at the key "layer" of the current path.
  bool ReadLayer(const Json& l, int& layer) {
    layer = -1;
    std::string ignored;
    if (l.is_number()) {
      // A number that JsonToInt refuses becomes -1 and fails the same range check as 32 does. Its
      // reason is dropped because the message shows the refused value.
      if (!JsonToInt(l, layer, ignored)) layer = -1;
    } else if (l.is_string()) {
      layer = LayerMask::NameToLayer(l.get<std::string>());
    }
    if (layer < 0 || layer > 31) {
      const std::string shown = l.is_string() ? "\"" + l.get<std::string>() + "\"" : l.is_number() ? l.dump() : "value";
      return FailAt("layer", "unknown layer " + shown) != nullptr;
    }
    return true;
  }

  bool AddComponents(GameObject* go, const Json& arr) {
    if (!arr.is_array()) return Fail("expected an array of components") != nullptr;
    for (size_t i = 0; i < arr.size(); ++i) {
      Scope s(*this, i);
      const Json& cj = arr[i];
      // find is used only on an object. For anything else the iterator is a placeholder, and the
      // test below stops before reading it.
      const auto typeIt = cj.is_object() ? cj.find("type") : cj.end();
      if (!cj.is_object() || typeIt == cj.end() || !typeIt->is_string())
        return Fail("expected a component object with a \"type\"") != nullptr;
      const std::string& typeName = typeIt->get_ref<const std::string&>();
      if (typeName == "Transform") return FailAt("type", "every object has a Transform; set it with \"transform\"") != nullptr;
      const TypeInfo* type = TypeRegistry::Find(typeName);
      if (!type) return FailAt("type", "unknown component type \"" + typeName + "\"") != nullptr;
      // `create` is empty for a type that is abstract or has no default constructor. An override
      // may still name such a type, because components derived from it match.
      if (!type->create) return FailAt("type", "component type \"" + typeName + "\" cannot be created from data") != nullptr;
      if (++components_ > SceneLoader::kMaxComponents)
        return Fail("more than " + std::to_string(SceneLoader::kMaxComponents) + " components in one load") != nullptr;
      // Fields are read at once, while objects later in the file do not exist yet, so references
      // to them have to be deferred.
      Component* c = go->AddComponent(*type);
      if (!ApplyFields(c, *type, cj, true)) return false;
    }
    return true;
  }

  // `type` must be the component's own type: FindField walks up from it, so inherited fields are
  // found but those of a derived class are not. `allowHeader` skips "type", which an override
  // would otherwise look up as a field.
  bool ApplyFields(Component* c, const TypeInfo& type, const Json& cj, bool allowHeader) {
    // Json keeps object keys sorted, so fields are applied in key order and not as written:
    // "enabled" comes before "speed".
    for (auto& [k, v] : cj.items()) {
      if (allowHeader && k == "type") continue;
      Scope s(*this, k);
      if (k == "enabled") {
        if (!v.is_boolean()) return Fail("expected true or false") != nullptr;
        c->SetEnabled(v.get<bool>());
        continue;
      }
      const FieldInfo* f = type.FindField(k);
      if (!f) return Fail("unknown field \"" + k + "\" of " + type.name) != nullptr;
      // A lookup deferred by the reader copies this path, which its error message needs after the
      // walk has moved on.
      ctx_.jsonPath = path_;
      ctx_.BeginField(c, k);
      std::string err;
      const bool ok = f->read(c, v, ctx_, err);
      // Clears the owner, so a lookup deferred outside a field is not tied to this one and dropped
      // with it.
      ctx_.BeginField(nullptr, {});
      if (!ok) return Fail(err) != nullptr;
    }
    return true;
  }

  bool ApplyOverrides(GameObject* root, const Json& ov, int depth, int templates) {
    if (!ov.is_object()) return Fail("expected an object of object path -> {component type -> fields}") != nullptr;
    // Children added inside the copy come after every override, as the instance's own do.
    std::vector<std::pair<std::string, Transform*>> added;
    for (auto& [objPath, comps] : ov.items()) {
      Scope s(*this, objPath.empty() ? "\"\"" : objPath);
      Transform* t = root->transform()->Find(objPath);
      if (!t) return Fail("the template has no object \"" + objPath + "\"") != nullptr;
      if (!comps.is_object()) return Fail("expected an object of component type -> fields") != nullptr;
      for (auto& [key, fields] : comps.items()) {
        if (key == "layer") {
          // The object and everything under it in the copy: a whole model moves to one layer
          // (a held weapon's look, say). Children the instance adds itself come later and keep
          // their own layers.
          int layer = -1;
          if (!ReadLayer(fields, layer)) return false;
          std::vector<Transform*> subtree;
          // Paths come in sorted order, so "Arm" is handled before "Arm/Hand". With layers 5 and
          // 8, everything under the arm gets 5 and the hand is then set to 8.
          t->Traverse(subtree);
          for (Transform* each : subtree) each->gameObject()->SetLayer(layer);
          continue;
        }
        if (key == "children") {
          added.emplace_back(objPath, t);
          continue;
        }
        Scope s2(*this, key);
        std::string typeName;
        long long index = 0;
        if (!SplitTypeIndex(key, typeName, index))
          return Fail("expected a component type, or a type and an index (\"MoveObject#1\")") != nullptr;
        const TypeInfo* type = TypeRegistry::Find(typeName);
        if (!type) return Fail("unknown component type \"" + typeName + "\"") != nullptr;
        Component* target = nullptr;
        long long seen = 0;
        // Counts only components of the type or derived from it. For "MoveObject#1" the first
        // match compares 0 with 1 and the second 1 with 1. Without a hit, `seen` ends as the
        // number of matches, which the error text uses.
        for (auto& c : t->gameObject()->components())
          if (c->type() && c->type()->IsA(*type) && seen++ == index) {
            target = c.get();
            break;
          }
        if (!target)
          return Fail(index == 0 ? "object has no " + typeName
                                 : "object has " + std::to_string(seen) + " " + typeName + "; index " +
                                       std::to_string(index) + " is out of range") != nullptr;
        if (!fields.is_object()) return Fail("expected an object of fields") != nullptr;
        // Passes the component's actual type, so an override that names a base class can still set
        // fields of the derived one.
        if (!ApplyFields(target, *target->type(), fields, false)) return false;
      }
    }
    for (auto& [objPath, t] : added) {
      Scope s(*this, objPath.empty() ? "\"\"" : objPath);
      Scope s2(*this, "children");
      // BuildChildren needs the depth of the object itself, not of the instance. If the instance
      // is at depth 2 and `t` lies two levels below its root, `below` becomes 4 and the new
      // children are built at 5.
      int below = depth;
      for (Transform* up = t; up && up != root->transform(); up = up->parent()) ++below;
      if (!BuildChildren(t->gameObject(), ov[objPath]["children"], below, templates)) return false;
    }
    return true;
  }

  // Keeps only the first reason, with the file and path of that moment, so it must run before the
  // caller restores them. The nullptr_t result also serves as a null GameObject*.
  std::nullptr_t Fail(const std::string& reason) {
    if (error_.empty()) error_ = ctx_.file + ": " + (path_.empty() ? "(root)" : path_) + ": " + reason;
    return nullptr;
  }
  std::nullptr_t FailAt(const std::string& key, const std::string& reason) {
    Scope s(*this, key);
    return Fail(reason);
  }

  const std::string& error() const { return error_; }
  const std::vector<GameObject*>& created() const { return created_; }
  // The JSON path of what is being read: one string that grows and shrinks with the walk.
  std::string& path() { return path_; }

  // Appends a key or an index to the path for the life of the scope.
  class Scope {
   public:
    // The length is saved before the append, for the destructor. "objects", 2, "components", 0 and
    // "speed" give "objects[2].components[0].speed": a key gets a dot unless it comes first, an
    // index gets brackets.
    Scope(Builder& b, const std::string& key) : b_(b), size_(b.path_.size()) {
      if (!b.path_.empty()) b.path_ += '.';
      b.path_ += key;
    }
    Scope(Builder& b, size_t index) : b_(b), size_(b.path_.size()) {
      b.path_ += '[';
      b.path_ += std::to_string(index);
      b.path_ += ']';
    }
    // Cuts the path back by length, so Scopes must end in reverse order of their creation, as
    // locals do.
    ~Scope() { b_.path_.resize(size_); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    Builder& b_;
    size_t size_;
  };

 private:
  Scene& scene_;
  LoadContext& ctx_;
  std::string error_;
  std::string path_;
  std::vector<GameObject*> created_;
  int objects_ = 0;
  int components_ = 0;
};

bool LoadSceneJson(const Json& j, const std::string& fileLabel, Scene& scene, std::string& error) {
  if (!j.is_object()) {
    error = fileLabel + ": (root): expected an object with \"objects\"";
    return false;
  }
  LoadContext ctx;
  ctx.file = fileLabel;
  ctx.scene = &scene;
  Builder b(scene, ctx);
  // Sections are handled before any object is built, wherever they stand in the file. "name" is
  // accepted but not read.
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
    Builder::Scope top(b, "objects");
    for (size_t i = 0; i < objs.size(); ++i) {
      Builder::Scope s(b, i);
      if (!b.Build(objs[i], nullptr, 0, 0)) {
        error = b.error();
        return false;
      }
    }
  }
  // Runs after the last object is built, so a reference may point to one that comes later in the
  // file.
  return ctx.ResolveAll(error);
}

}  // namespace

// Registering a key again replaces its handler. One for "objects" or "name" would not be called,
// as LoadSceneJson skips those keys.
void SceneLoader::RegisterSection(const std::string& key, SectionHandler handler) { Sections()[key] = std::move(handler); }

bool SceneLoader::LoadSceneText(const std::string& text, const std::string& fileLabel, Scene& scene, std::string& error) {
  const bool ok = CatchJsonErrors(fileLabel, error, [&] {
    Json j;
    return ParseJsonText(text, fileLabel, j, error) && LoadSceneJson(j, fileLabel, scene, error);
  });
  if (!ok) return false;
  // Comes after the references are resolved, so no component wakes with a lookup still pending.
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
  GameObject* root = nullptr;
  const bool ok = CatchJsonErrors(t.path(), error, [&] {
    // Starts at 1 because this template already counts towards the nesting limit; a scene's entry
    // starts at 0 and reaches 1 when it enters a template.
    root = b.BuildPlain(t.data().json, parent, 0, 1, true);
    return root && ctx.ResolveAll(error);
  });
  if (!ok) {
    // ResolveAll and CatchJsonErrors write `error` themselves, but a failed build leaves its
    // reason in the Builder. The first object created is the top one and the later ones hang below
    // it, so only that one is destroyed.
    if (error.empty()) error = b.error();
    // Remove what was built; nothing of it was woken, so no callbacks run.
    if (!b.created().empty()) World::Get().DestroyImmediate(b.created().front());
    return nullptr;
  }
  return root;
}

bool SceneLoader::ParseBuildList(const std::string& text, const std::string& label, std::vector<std::string>& names,
                                 std::string& error) {
  return CatchJsonErrors(label, error, [&] {
    Json j;
    if (!ParseJsonText(text, label, j, error)) return false;
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
      error = label + ": scenes: expected an array of scene names";
      return false;
    }
    // Collected aside, so `names` is untouched when a later entry is bad.
    std::vector<std::string> out;
    for (size_t i = 0; i < j["scenes"].size(); ++i) {
      auto& n = j["scenes"][i];
      if (!n.is_string() || n.get<std::string>().empty()) {
        error = label + ": scenes[" + std::to_string(i) + "]: expected a scene name";
        return false;
      }
      out.push_back(n.get<std::string>());
    }
    names = std::move(out);
    return true;
  });
}

bool SceneLoader::LoadBuildList(std::string& error) {
  std::string text;
  if (!Assets::ReadText("scenes.json", text, error)) return false;
  std::vector<std::string> names;
  if (!ParseBuildList(text, "scenes.json", names, error)) return false;
  SceneManager::SetBuildList(names);
  return true;
}

bool SceneLoader::InitProjectData(std::string& error) {
  // Registration problems are logged but do not stop the start.
  for (const std::string& p : TypeRegistry::Problems()) Log::Error("Component registry: " + p);
  std::string text;
  if (!Assets::ReadText("layers.json", text, error)) return false;
  // Layers are loaded before any scene, because ReadLayer looks up layer names while objects are
  // built.
  if (!Layers::LoadFromJsonText(text, "layers.json", error)) return false;
  if (!LoadBuildList(error)) return false;
  World::Get().SetSceneBuilder(
      [](const std::string& name, Scene& scene, std::string& err) { return SceneLoader::LoadScene(name, scene, err); });
  return true;
}

}  // namespace engine
