#include "player/player_input.h"

#include <cmath>
#include <sstream>

#include "flow/debug1.h"
#include "flow/game_manager.h"
#include "flow/player_link.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/data/registry.h"
#include "platform/input/input.h"
#include "player/move_camera.h"
#include "player/player_actions.h"
#include "player/player_movement.h"

namespace game {

using engine::Input;

void PlayerInput::Awake() {
  Instance = this;
  // The settings reach the look sensitivity through this hook (the settings sit below the player).
  PlayerLink::setSensitivity.Bind(this, [this](float s) { UpdateSensitivity(s); });
  // The console's open field holds the controls still.
  if (!consoleOpen)
    consoleOpen = [] {
      const Debug1* console = Debug1::Instance.get();
      return console && console->IsConsoleOpen();
    };
  playerMovement_ = GetComponent<PlayerMovement>();
  if (PlayerMovement* body = playerMovement_.get()) {
    playerCam_ = body->playerCam;
    orientation_ = body->orientation;
  }
}

bool PlayerInput::GateOpen() const {
  if (!active) return false;
  // Without a manager (a bare test scene, a menu) the level counts as running.
  if (GameManager* gm = GameManager::Instance.get())
    if (gm->playerDead || gm->paused || !gm->playing) return false;
  if (consoleOpen && consoleOpen()) return false;
  return true;
}

void PlayerInput::Update() {
  if (!GateOpen()) return;
  InputStep();
  LookStep();
}

void PlayerInput::InputStep() {
  if (!playerMovement_) return;
  if (Input::GetButtonDown("Restart")) engine::SceneManager::ReloadActiveScene();
}

void PlayerInput::SampleIntent() {
  PlayerMovement* body = playerMovement_.get();
  if (!body) return;
  // Read in the step, the layer answers for the time since the previous step: a tap that came
  // and went between two steps holds for this one step, and a press is never seen twice.
  const bool jumpDown = Input::GetButtonDown("Jump"), jumpUp = Input::GetButtonUp("Jump");
  x = Input::GetAxisRaw("Horizontal");
  y = Input::GetAxisRaw("Vertical");
  jumping = Input::GetButton("Jump") || jumpDown;
  crouching = Input::GetButton("Crouch") || Input::GetButtonDown("Crouch");
  // A release before this step's press (or of a hold) frees the next jump now; a tap's own
  // release (pressed and let go since the last step) frees it after this step's jump.
  releaseAfterStep_ = false;
  if (jumpUp) {
    if (jumpDown && !Input::GetButton("Jump"))
      releaseAfterStep_ = true;
    else if (PlayerMovement* p = PlayerMovement::Instance.get())
      p->secondJump = true;
  }
  body->SetInput({x, y}, crouching, jumping);
  // The shot leaves in the step too: its bullet flies from the step after the press at every
  // frame rate.
  if (Input::GetButtonDown("Fire1"))
    PlayerActions::fireGun();
}

float PlayerInput::GetMouseX() const {
  return Input::GetAxis("Mouse X") * sensitivity_ * 0.02f * sensMultiplier_;
}

void PlayerInput::LookStep() {
  const float yawChange = GetMouseX();
  const float pitchChange = Input::GetAxis("Mouse Y") * sensitivity_ * 0.02f * sensMultiplier_;
  desiredX = RigYaw() + yawChange;
  xRotation = engine::Mathf::Clamp(xRotation - pitchChange, -90.0f, 90.0f);
  cameraRot = engine::Vector3(xRotation, desiredX, 0.0f);
  // The heading the body moves by is kept to a thousandth of a degree: the view's yaw is summed
  // from per-frame turns and read back from the rig each frame, and those roundings differ with
  // the frame rate; a hair of heading would steer the run apart over a level.
  const float heading = std::round(desiredX * 1000.0f) / 1000.0f;
  if (orientation_) orientation_->SetLocalRotation(engine::Euler(0.0f, heading, 0.0f));
}

float PlayerInput::RigYaw() const {
  if (!playerCam_) return 0.0f;
  engine::Quaternion q = playerCam_->localRotation();
  // The rig's crouch roll comes last in its rotation. Looking straight up or down, a roll
  // and a turn about world up are the same rotation, and the read-back puts it all in yaw:
  // without taking the roll out first the view would spin by the roll every frame.
  if (MoveCamera* rig = MoveCamera::Instance.get(); rig && rig->transform() == playerCam_.get())
    q = q * engine::Euler(0.0f, 0.0f, -rig->tilt);
  return engine::EulerAngles(q).y;
}

void PlayerInput::FixedUpdate() {
  if (PlayerMovement* body = playerMovement_.get()) body->SampleVelocity();
  if (!active) return;
  if (GateOpen()) SampleIntent();
  if (GameManager* gm = GameManager::Instance.get())
    if (gm->isRewinding) return;
  if (PlayerMovement* body = playerMovement_.get()) body->Movement(x, y);
  if (releaseAfterStep_)
    if (PlayerMovement* p = PlayerMovement::Instance.get()) p->secondJump = true;
  releaseAfterStep_ = false;
}

void PlayerInput::UpdateSensitivity(float s) {
  sensMultiplier_ = s;
  std::ostringstream line;
  line << "sens set to: " << s;
  engine::Log::Info(line.str());
}

void PlayerInput::StopCinematic(float newX) {
  active = true;
  xRotation = newX;
}

SB_REGISTER_COMPONENT(PlayerInput, engine::Component) {
  SB_FIELD(active);
  SB_METHOD(UpdateSensitivity);
  SB_METHOD(StopCinematic);
  SB_METHOD(SetMouseOffset);
}

}  // namespace game
