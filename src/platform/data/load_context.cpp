/*
 * Tracks where a load currently is and holds back object references until every object exists.
 * Defer stores a lookup together with the file, path, template root and field of that moment, and
 * BeginField drops the stored lookups of a field that is read again. ResolveAll then replays the
 * rest in order, and Resolve uses an index of root names while that replay runs.
 */
#include "platform/data/load_context.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"

namespace engine {

GameObject* LoadContext::Resolve(const std::string& path) const {
  if (templateRoot && (path.empty() || path[0] != '/')) {
    Transform* t = templateRoot->transform()->Find(path);
    return t ? t->gameObject() : nullptr;
  }
  if (!scene) return nullptr;
  if (!indexed_) return scene->FindByPath(path);
  // With "/Player/Orientation" the first slash is dropped, "Player" is looked up in the index and
  // "Orientation" is found below that root.
  std::string p = (!path.empty() && path[0] == '/') ? path.substr(1) : path;
  size_t slash = p.find('/');
  auto it = rootIndex_.find(p.substr(0, slash));
  if (it == rootIndex_.end()) return nullptr;
  if (slash == std::string::npos) return it->second;
  Transform* t = it->second->transform()->Find(p.substr(slash + 1));
  return t ? t->gameObject() : nullptr;
}

void LoadContext::BeginField(const void* owner, const std::string& name) {
  fieldOwner = owner;
  fieldName = name;
  if (!owner) return;
  auto it = deferredFields_.find(owner);
  if (it == deferredFields_.end()) return;
  auto& names = it->second;
  auto n = std::find(names.begin(), names.end(), name);
  if (n == names.end()) return;
  // fixups_ is scanned only when deferredFields_ shows an earlier lookup of this same field.
  std::erase_if(fixups_, [&](const Fixup& f) { return f.fieldOwner == owner && f.fieldName == name; });
  names.erase(n);
  if (names.empty()) deferredFields_.erase(it);
}

void LoadContext::Defer(std::function<bool(const LoadContext&, std::string& error)> apply) {
  if (fieldOwner) {
    auto& names = deferredFields_[fieldOwner];
    if (std::find(names.begin(), names.end(), fieldName) == names.end()) names.push_back(fieldName);
  }
  fixups_.push_back(Fixup{jsonPath, file, templateRoot, fieldOwner, fieldName, std::move(apply)});
}

bool LoadContext::ResolveAll(std::string& error) {
  std::vector<Fixup> fixups;
  fixups.swap(fixups_);
  deferredFields_.clear();
  if (scene) {
    rootIndex_.clear();
    rootIndex_.reserve(scene->rootObjects().size());
    for (GameObject* r : scene->rootObjects()) rootIndex_.emplace(r->name, r);
    indexed_ = true;
  }
  const std::string savedFile = file, savedPath = jsonPath;
  GameObject* savedRoot = templateRoot;
  bool ok = true;
  for (auto& f : fixups) {
    file = f.file;
    jsonPath = f.jsonPath;
    templateRoot = f.templateRoot;
    std::string reason;
    if (!f.apply(*this, reason)) {
      error = f.file + ": " + f.jsonPath + ": " + reason;
      ok = false;
      break;
    }
  }
  file = savedFile;
  jsonPath = savedPath;
  templateRoot = savedRoot;
  // The index lives only for this call: roots added or renamed later would not be in it, so
  // Resolve goes back to the scene.
  indexed_ = false;
  rootIndex_.clear();
  return ok;
}

}  // namespace engine
