#include "platform/data/load_context.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"

namespace engine {

GameObject* LoadContext::Resolve(const std::string& path) const {
  if (templateRoot && (path.empty() || path[0] != '/')) {
    Transform* t = templateRoot->transform()->Find(path);
    return t ? t->gameObject() : nullptr;
  }
  return scene ? scene->FindByPath(path) : nullptr;
}

void LoadContext::Defer(std::function<bool(const LoadContext&, std::string& error)> apply) {
  fixups_.push_back(Fixup{jsonPath, file, templateRoot, std::move(apply)});
}

bool LoadContext::ResolveAll(std::string& error) {
  for (auto& f : fixups_) {
    LoadContext at = *this;
    at.fixups_.clear();
    at.file = f.file;
    at.jsonPath = f.jsonPath;
    at.templateRoot = f.templateRoot;
    std::string reason;
    if (!f.apply(at, reason)) {
      error = f.file + ": " + f.jsonPath + ": " + reason;
      fixups_.clear();
      return false;
    }
  }
  fixups_.clear();
  return true;
}

}  // namespace engine
