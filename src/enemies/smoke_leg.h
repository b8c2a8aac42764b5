#pragma once
// Puffs smoke when a foot's trigger volume touches the ground, at most once per cooldown.
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/data/assets.h"

namespace engine {
class GameObject;
}

namespace game {

class SmokeLeg : public engine::Component {
 public:
  // Level data
  std::shared_ptr<engine::Template> smokeFx;
  float cooldown = 0.5f;  // seconds between puffs

  void OnTriggerEnter(engine::Collider* other) override;
  void OnDestroy() override;
  void GetReady();

  bool ready() const { return ready_; }

  // Puffs a foot keeps for reuse: more than its cooldown lets live at once.
  static constexpr size_t kMaxPuffs = 4;

 private:
  engine::GameObject* TakePuff();

  bool ready_ = true;
  std::vector<engine::Ref<engine::GameObject>> puffs_;  // made by this foot, put away when spent
};

}  // namespace game
