/*
 * Schedules the object's removal in Start, which reads time once; whoever adds the component must
 * set time before then.
 */
#include "enemies/destroy_object.h"

#include "platform/core/world.h"
#include "platform/data/registry.h"

namespace game {

void DestroyObject::Start() { Invoke("DestroySelf", time); }

void DestroyObject::DestroySelf() { engine::Destroy(gameObject()); }

SB_REGISTER_COMPONENT(DestroyObject, engine::Component) {
  SB_FIELD(time);
  SB_METHOD(DestroySelf);
}

}  // namespace game
