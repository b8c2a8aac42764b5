#include "level/detect_button.h"

#include "level/my_button.h"
#include "platform/core/transform.h"
#include "platform/data/registry.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "player/player_movement.h"
#include "weapons/crosshair.h"

namespace game {

namespace {

void ShowCrosshair(CrosshairMode mode) {
  if (Crosshair* c = Crosshair::Instance.get()) c->ChangeCrosshair(mode);
}

}  // namespace

// The press is read in the step (pressed since the last step), so what it starts begins on the
// same step at every frame rate; it acts on the button the last frame's ray found.
void DetectButton::FixedUpdate() {
  if (MyButton* b = currentButton_.get(); b && engine::Input::GetButtonDown("Use")) b->ActivateButton();
}

void DetectButton::Update() {
  PlayerMovement* body = PlayerMovement::Instance.get();
  engine::Transform* cam = body ? body->playerCam.get() : nullptr;
  if (!cam) return;

  engine::RaycastHit hit;
  if (engine::Physics::Raycast(cam->position(), cam->forward(), hit, kReach, whatIsButton)) {
    if (!aimingAtButtonLayer_) ShowCrosshair(CrosshairMode::Button);
    aimingAtButtonLayer_ = true;
    engine::Transform* parent = hit.collider ? hit.collider->transform()->parent() : nullptr;
    currentButton_ = parent ? parent->gameObject()->GetComponent<MyButton>() : nullptr;
  } else {
    // Keyed on the look that is showing, so a button-layer collider without a button does not
    // leave the button look stuck on screen.
    if (aimingAtButtonLayer_) ShowCrosshair(CrosshairMode::Normal);
    aimingAtButtonLayer_ = false;
    currentButton_ = nullptr;
  }
}

SB_REGISTER_COMPONENT(DetectButton, engine::Component) { SB_FIELD(whatIsButton); }

}  // namespace game
