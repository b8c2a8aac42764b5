#pragma once
// The common base of every level action that something can fire: a button, a
// pickup, the death of an enemy group. One operation: Activate().
#include "platform/core/component.h"

namespace game {

class Manipulate : public engine::Component {
 public:
  virtual void Activate() = 0;
};

}  // namespace game
