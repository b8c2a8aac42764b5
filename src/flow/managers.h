#pragma once
// The long-lived services object: the first one created survives every later scene load; any
// other is removed at once. Put Managers first on its object: a removed copy's later components
// then never wake (no second save manager reads or writes the record).
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace game {

class Managers : public engine::Component {
 public:
  static inline engine::Ref<Managers> Instance;

  void Awake() override;
};

}  // namespace game
