#include "level/training_dummy.h"

#include <sstream>

#include <glm/geometric.hpp>

#include "weapons/manipulate.h"
#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/physics/joints.h"
#include "platform/physics/rigidbody.h"

namespace game {

void TrainingDummy::Awake() {
  if (engine::Transform* t = torso.get()) rb_ = t->gameObject()->GetComponent<engine::Rigidbody>();
}

void TrainingDummy::FixedUpdate() {
  engine::Rigidbody* body = rb_.get();
  if (down_ || !body) return;
  // Turns the torso's up axis back toward the world's, against its own turning.
  const engine::Vector3 up = body->rotation() * engine::Vector3(0, 1, 0);
  // The cross product is as long as the sine of the lean: at 30 degrees it is 0.5, giving a torque
  // of 1250 with the default spring.
  const engine::Vector3 righting = glm::cross(up, engine::Vector3(0, 1, 0)) * uprightSpring;
  body->AddTorque(righting - body->angularVelocity() * uprightDamping);
}

void TrainingDummy::Damage(int damage, engine::Vector3 damagePos) {
  ++hits_;
  hp -= damage;
  std::ostringstream line;
  line << "dummy hit: " << damage << ", hp " << hp;
  engine::Log::Info(line.str());
  if (hp <= 0) {
    // Hits after the fall are still counted and logged, but health stays at 0 and GoDown returns
    // at once.
    hp = 0;
    GoDown();
  }
}

void TrainingDummy::GoDown() {
  if (down_) return;
  down_ = true;
  // Off its base: the torso falls where the last hit sent it, and lies there as debris: on
  // "GroundOnly" it rests on the floor but no longer takes hits or bars the way past it (a post
  // felled in a doorway would otherwise block it).
  if (engine::Transform* t = torso.get()) {
    for (engine::Joint* joint : t->gameObject()->GetComponents<engine::Joint>()) engine::Destroy(joint);
    std::vector<engine::Transform*> parts;
    t->Traverse(parts);
    const int debris = engine::LayerMask::NameToLayer("GroundOnly");
    for (engine::Transform* part : parts) part->gameObject()->SetLayer(debris);
  }
  for (const auto& action : actions)
    if (Manipulate* m = action.get()) m->Activate();
}

SB_REGISTER_COMPONENT(TrainingDummy, engine::Component) {
  SB_FIELD(hp);
  SB_FIELD(torso);
  SB_FIELD(actions);
  SB_FIELD(uprightSpring);
  SB_FIELD(uprightDamping);
}

}  // namespace game
