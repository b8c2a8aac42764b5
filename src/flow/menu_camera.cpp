/*
 * Starts a camera shake half a second after the scene begins, looking the shaker up only then;
 * without one nothing happens.
 */
#include "flow/menu_camera.h"

#include "platform/data/registry.h"
#include "platform/fx/camera_shaker.h"

namespace game {

void MenuCamera::Start() { Invoke("StartShake", 0.5f); }

void MenuCamera::StartShake() {
  if (engine::CameraShaker* shaker = engine::CameraShaker::Instance.get()) shaker->StartShake(2.5f, 0.1f, 0.5f);
}

SB_REGISTER_COMPONENT(MenuCamera, engine::Component) { SB_METHOD(StartShake); }

}  // namespace game
