#pragma once
// Shows a "linked" on-screen touch button (see data/input.json) while this component's object is
// active: e.g. the sword's attack button, put on the scene object that the sword shows and hides.
#include <string>

#include "platform/core/component.h"

namespace engine {

class OnScreenControl : public Component {
 public:
  std::string control;  // the touch button's id ("attack")

  // True when an active, enabled OnScreenControl names the id.
  static bool AnyShowing(const std::string& id);

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
