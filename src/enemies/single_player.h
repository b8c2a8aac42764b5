#pragma once
// Publishes itself as the single instance of its kind and remembers the player's camera, for
// level scripts that want the camera without knowing the player's body.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace engine {
class Transform;
}

namespace game {

class SinglePlayer : public engine::Component {
 public:
  static inline engine::Ref<SinglePlayer> Instance;

  void Start() override;

  engine::Transform* playerCam() const { return playerCam_.get(); }

 private:
  engine::Ref<engine::Transform> playerCam_;
};

}  // namespace game
