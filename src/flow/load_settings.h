#pragma once
// Re-applies the live settings when its scene starts (so a newly loaded scene picks them up),
// then hides the first child of its own object.
#include "platform/core/component.h"

namespace game {

class LoadSettings : public engine::Component {
 public:
  void Start() override;
};

}  // namespace game
