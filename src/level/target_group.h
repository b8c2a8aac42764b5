#pragma once
// A level script for the gun's targets: once every object in its list is gone (a bullet takes a
// target whole), it waits `delay` seconds, fires its level actions in order and removes its own
// object. It fires once. A target the level keeps hidden until later (asleep under a trigger) is
// still there, so a group with hidden targets waits for them to show and be shot. An empty list
// fires on the first frame.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace engine {
class GameObject;
}

namespace game {

class Manipulate;

class TargetGroup : public engine::Component {
 public:
  // Level data
  std::vector<engine::Ref<engine::GameObject>> targets;
  std::vector<engine::Ref<Manipulate>> actions;
  float delay = 0.0f;

  void Update() override;
  void Activate();

  // Listed targets that have been shot (gone from the scene, or going).
  int ShotCount() const;
  bool done() const { return done_; }

 private:
  bool done_ = false;
};

}  // namespace game
