#include "weapons/sword.h"

#include "audio/random_sfx.h"
#include "flow/game_manager.h"
#include "flow/player_link.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/transform.h"
#include "platform/data/registry.h"
#include "platform/fx/animator.h"
#include "platform/fx/camera_shaker.h"
#include "platform/input/input.h"
#include "platform/physics/rigidbody.h"
#include "player/player_actions.h"
#include "player/player_movement.h"
#include "weapons/loose_sword.h"
#include "weapons/player_sword.h"

namespace game {

namespace {

void Shake(float magnitude, float roughness, float fadeIn, float fadeOut) {
  if (engine::CameraShaker* shaker = engine::CameraShaker::Instance.get())
    shaker->ShakeOnce(magnitude, roughness, fadeIn, fadeOut);
}

}  // namespace

void Sword::Awake() {
  Instance = this;
  animator_ = GetComponent<engine::Animator>();
  // The level's start point and the player's death reach the rig through these hooks.
  PlayerLink::pickupSword.Bind(this, [this] { Pickup(); });
  PlayerActions::removeSword.Bind(this, [this] {
    if (pickedUp) RemoveSword();  // the player's death takes only a sword in hand
  });
}

// The bound hooks capture this rig, so they are released before it goes away; a later call would
// otherwise reach a destroyed object.
void Sword::OnDestroy() {
  PlayerLink::pickupSword.Unbind(this);
  PlayerActions::removeSword.Unbind(this);
}

void Sword::Update() {
  // Without a manager (a bare test scene) the level counts as running. Pause is not consulted.
  if (GameManager* gm = GameManager::Instance.get())
    if (!gm->playing || gm->playerDead) return;

  if (engine::GameObject* btn = AttackBtn.get()) {
    engine::Transform* held = mainSword.get();
    const bool show = held && held->gameObject()->activeInHierarchy();
    if (btn->activeSelf() != show) btn->SetActive(show);
  }
}

// The buttons are read in the step (pressed since the last step) and the rig animates there, so
// a swing, a block or a throw moves the blade on the same steps at every frame rate.
void Sword::FixedUpdate() {
  if (GameManager* gm = GameManager::Instance.get())
    if (!gm->playing || gm->playerDead) return;

  blocking = engine::Input::GetButton("Fire2");
  engine::Animator* anim = animator_.get();
  if (anim) anim->SetBool("Blocking", blocking);

  CheckIfThrowSword();

  if (!anim || anim->GetCurrentStateName() != "Idle") return;

  if (engine::Input::GetButtonDown("Fire1")) {
    anim->Play(engine::Random::value() < 0.5f ? "Swing1" : "Swing2");
    Shake(8.0f, 4.0f, 0.4f, 0.5f);
    if (RandomSfx* sfx = audio.get()) sfx->Randomize();
    if (PlayerSword* blade = playerSword.get()) blade->ResetList();
  }
  // After a swing request of the same frame, so the throw wins.
  if (engine::Input::GetKeyDown("F")) anim->Play("Throw");
}

void Sword::CheckIfThrowSword() {
  // A release that comes during the cooldown leaves throwSword set, so the throw happens on the
  // first update after GetReadyToThrow.
  if (!throwSword || !pickedUp || !readyToThrow_) return;
  readyToThrow_ = false;
  Invoke("GetReadyToThrow", kThrowCooldown);
  throwSword = false;
  pickedUp = false;
  ThrowSword();
  Shake(6.0f, 6.0f, 0.2f, 0.45f);
}

void Sword::ThrowSword() {
  engine::Transform* from = mainSword.get();
  if (!sword || !from) {
    engine::Log::Warning("Sword: no loose sword template or held model to throw");
    return;
  }
  engine::GameObject* thrown = engine::Instantiate(sword, from->position(), from->rotation());
  if (!thrown) return;
  if (auto* body = thrown->GetComponent<engine::Rigidbody>()) {
    // The sword starts at the held model but flies where the camera looks; the model's own forward
    // is the fallback when there is no player or camera.
    engine::Vector3 forward = from->forward();
    if (PlayerMovement* player = PlayerMovement::Instance.get())
      if (engine::Transform* cam = player->playerCam.get()) forward = cam->forward();
    body->AddForce(forward * kThrowForce);
    // The spin limit is raised so that the strong torque below is not held to a lower cap.
    body->maxAngularVelocity = kThrowMaxAngularVelocity;
    // About the sword's own up axis: it spins end over end.
    body->AddTorque(thrown->transform()->up() * kThrowTorque);
  } else {
    engine::Log::Warning("Sword: loose sword template \"" + sword->path() + "\" has no rigid body");
  }
  // Marks the sword as the player's, which lets LooseSword show the hit marker if it strikes an
  // enemy before touching anything else.
  if (auto* loose = thrown->GetComponent<LooseSword>()) loose->player = true;
}

void Sword::Pickup() {
  // The sword counts as held at once, before the animation has played, so IsBlocking() can already
  // be true; a swing still has to wait for "Idle".
  pickedUp = true;
  if (engine::Animator* anim = animator_.get()) anim->Play("Pickup");
  Shake(5.0f, 2.0f, 0.25f, 0.25f);
}

void Sword::RemoveSword() {
  if (engine::Animator* anim = animator_.get()) anim->Play("RemoveSword");
}

SB_REGISTER_COMPONENT(Sword, engine::Component) {
  SB_FIELD(mainSword);
  SB_FIELD(sword);
  SB_FIELD(audio);
  SB_FIELD(playerSword);
  SB_FIELD(AttackBtn);
  SB_FIELD(throwSword);
  SB_METHOD(Pickup);
  SB_METHOD(RemoveSword);
  SB_METHOD(GetReadyToThrow);
}

}  // namespace game
