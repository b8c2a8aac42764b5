#include "app/object_report.h"

#include <nlohmann/json.hpp>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/ui/text.h"

namespace app {

using namespace engine;

std::string ObjectReport(const std::string& path) {
  nlohmann::ordered_json line;
  line["path"] = path;
  GameObject* go = World::Get().activeScene()->FindByPath(path);
  if (!go) go = World::Get().persistentScene()->FindByPath(path);
  // A one-name path still finds a root object that something re-parented for a while
  // (the player riding a moving platform).
  if (!go && path.find('/') == std::string::npos)
    for (GameObject* candidate : AllLoadedObjects(true))
      if (candidate->name == path) {
        go = candidate;
        break;
      }
  if (!go || go->IsDestroyPending()) {
    line["exists"] = false;
  } else {
    Vector3 p = go->transform()->position();
    Vector3 v = World::bodyVelocity ? World::bodyVelocity(go) : Vector3(0.0f);
    line["position"] = {p.x, p.y, p.z};
    line["velocity"] = {v.x, v.y, v.z};
    line["active"] = go->activeInHierarchy();
    const Vector3 e = EulerAngles(go->transform()->rotation());
    line["rotation"] = {e.x, e.y, e.z};
    if (auto* text = go->GetComponent<Text>()) line["text"] = text->text;
  }
  // Texts come from outside (typed, stored, data): bytes that are not UTF-8 are shown as U+FFFD.
  return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace app
