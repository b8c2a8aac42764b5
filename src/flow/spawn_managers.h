#pragma once
// Placed in every scene: brings up the long-lived services object from its template when none
// exists yet, muffles the music, and removes itself.
#include <memory>

#include "platform/core/component.h"
#include "platform/data/assets.h"

namespace game {

class SpawnManagers : public engine::Component {
 public:
  std::shared_ptr<engine::Template> managers;  // the services template

  void Awake() override;
};

}  // namespace game
