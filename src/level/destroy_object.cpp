/*
 * Start schedules the object's own destruction after `time`, using a delayed call whose name
 * matches the method registered below.
 */
#include "level/destroy_object.h"

#include "platform/core/world.h"
#include "platform/data/registry.h"

namespace game {

void DestroyObject::Start() { Invoke("DestroySelf", time); }

void DestroyObject::DestroySelf() { engine::Destroy(gameObject()); }

SB_REGISTER_COMPONENT(DestroyObject, engine::Component) {
  t.Field("time", &DestroyObject::time);
  t.Method("DestroySelf", &DestroyObject::DestroySelf);
}

}  // namespace game
