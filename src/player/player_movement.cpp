#include "player/player_movement.h"

#include <algorithm>
#include <cmath>

#include "flow/player_link.h"
#include "platform/core/layers.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/data/registry.h"
#include "platform/fx/camera_shaker.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/particle_system.h"
#include "player/alide_audio.h"
#include "player/move_camera.h"
#include "player/surface_angles.h"

namespace game {

using engine::Vector2;
using engine::Vector3;

namespace {
const Vector3 kUp(0.0f, 1.0f, 0.0f);
const Vector3 kDown(0.0f, -1.0f, 0.0f);

// Smoke drifts along with the body: velocity over lifetime x and z = 2 x the body's.
void SetSmokeDrift(engine::GameObject* smoke, const Vector3& bodyVelocity) {
  if (!smoke) return;
  if (auto* ps = smoke->GetComponentInChildren<engine::ParticleSystem>()) {
    ps->velocityOverLifetime.x = 2.0f * bodyVelocity.x;
    ps->velocityOverLifetime.z = 2.0f * bodyVelocity.z;
  }
}

// Normalised, or the zero vector when the length is 1e-5 or less.
Vector3 SafeNormalized(const Vector3& v) {
  const float len = glm::length(v);
  return len > 1e-5f ? v / len : Vector3(0.0f);
}
}  // namespace

// ---- the rigid body, as the pipeline uses it -------------------------------------------------

void PlayerMovement::AddForce(const Vector3& f) {
  if (rb) rb->AddForce(f, engine::ForceMode::Force);
}
void PlayerMovement::AddImpulse(const Vector3& j) {
  if (rb) rb->AddForce(j, engine::ForceMode::Impulse);
}
void PlayerMovement::SetVelocity(const Vector3& v) {
  if (rb) rb->SetVelocity(v);
}
Vector3 PlayerMovement::GetVelocity() const { return rb ? rb->velocity() : Vector3(0.0f); }

// ---- life cycle ------------------------------------------------------------------------------

void PlayerMovement::Awake() {
  // Set in Awake so that Start methods which read Instance, such as PlayerAudio's, find the body.
  Instance = this;
  rb = GetComponent<engine::Rigidbody>();
  PlayerLink::body = transform();
  PlayerLink::rb = rb;
  // Measured before any crouch changes the scale; TryVault puts the body half this height above a
  // ledge.
  if (auto* capsule = GetComponent<engine::CapsuleCollider>()) playerHeight = capsule->bounds().size.y;
}

void PlayerMovement::Start() {
  playerScale = transform()->localScale();
  playerCollider = GetComponent<engine::Collider>();
  CameraShake();
}

void PlayerMovement::Update() {
  Footsteps(engine::Time::deltaTime);
  SampleVelocity();
}

void PlayerMovement::SampleVelocity() {
  if (dead) return;
  const Vector3 v = GetVelocity();
  fallSpeed = v.y;
  lastMoveSpeed = engine::VectorExtensions::XZVector(v);
}

void PlayerMovement::SetInput(const Vector2& dir, bool crouch, bool jump) {
  x = dir.x;
  y = dir.y;
  crouching = crouch;
  jumping = jump;
}

// ---- movement step ---------------------------------------------------------------------------

void PlayerMovement::Movement(float inputX, float inputY) {
  ContactCountdowns();
  SpeedLines();
  x = inputX;
  y = inputY;
  if (dead) return;
  CrouchCheck();
  if (!grounded) AddForce(kDown * 2.0f);  // extra gravity in the air

  const Vector2 mag = FindVelRelativeToLook();
  CounterMovement(x, y, mag);
  RampHandling(mag);

  if (readyToJump && jumping) Jump();

  // A grounded slide takes no input forces, except a spent one under a low ceiling: there the body
  // crawls on as steered (a slide that stopped in a crawl hole would otherwise hold it there).
  const Vector3 v0 = GetVelocity();
  const bool crawl = crouching && grounded && sliding && v0.x * v0.x + v0.z * v0.z < kCrawlSpeed * kCrawlSpeed &&
                     !HasHeadroom();
  if (crouching && grounded && readyToJump && !crawl) {
    AddForce(kDown * 60.0f);
    return;
  }

  // Input that would push past maxSpeed relative to the heading is ignored.
  float xi = x, yi = y;
  if (x > 0.0f && mag.x > maxSpeed) xi = 0.0f;
  if (x < 0.0f && mag.x < -maxSpeed) xi = 0.0f;
  if (y > 0.0f && mag.y > maxSpeed) yi = 0.0f;
  if (y < 0.0f && mag.y < -maxSpeed) yi = 0.0f;

  float m = 1.0f, mv = 1.0f;
  if (grounded) {
    m = 1.0f;
    mv = crouching && !crawl ? 0.0f : 1.0f;
  } else {
    m = 0.6f;
    mv = 0.6f;
    if (IsHoldingAgainstVerticalVel(mag)) mv = std::max(std::fabs(mag.y * 0.025f), 0.5f);
  }
  if (surfing) {
    m = 0.6f;
    mv = 0.3f;
  }

  const Vector3 forward = orientation ? orientation->forward() : transform()->forward();
  const Vector3 right = orientation ? orientation->right() : transform()->right();
  AddForce(forward * yi * moveSpeed * 0.02f * mv);
  AddForce(right * xi * moveSpeed * 0.02f * m);

  // Air drift damping: strafing bleeds forward drift, running forward bleeds sideways drift.
  if (!grounded) {
    if (xi != 0.0f) AddForce(forward * mag.y * moveSpeed * -0.02f * 0.01f);
    if (yi != 0.0f) AddForce(right * mag.x * moveSpeed * -0.02f * 0.01f);
  }

  if (!readyToJump) {
    resetJumpCounter += 1;
    if (resetJumpCounter >= jumpCounterResetTime) readyToJump = true;
  }
}

// Splits the horizontal velocity into sideways (x) and forward (y) parts relative to the heading.
// Heading 0 with velocity (3, 0, 0) gives a move angle of 90, so u = 90, w = 0 and the result is
// (3, 0). With heading 90 the same velocity gives (0, 3).
Vector2 PlayerMovement::FindVelRelativeToLook() const {
  const float lookAngle = orientation ? orientation->eulerAngles().y : transform()->eulerAngles().y;
  const Vector3 v = GetVelocity();
  const float moveAngle = std::atan2(v.x, v.z) * engine::kRad2Deg;
  float u = moveAngle - lookAngle;
  // Wraps the difference to 0..360, and the next line to -180..180: -190 becomes 170, and 270
  // becomes -90.
  u = std::clamp(u - std::floor(u / 360.0f) * 360.0f, 0.0f, 360.0f);
  if (u > 180.0f) u -= 360.0f;
  const float w = 90.0f - u;
  const float speed = std::sqrt(v.x * v.x + v.z * v.z);
  return Vector2(speed * std::cos(w * engine::kDeg2Rad), speed * std::cos(u * engine::kDeg2Rad));
}

bool PlayerMovement::IsHoldingAgainstHorizontalVel(const Vector2& vel) const {
  // Reads the member x, so Movement has to store the new input before calling this. Drift within
  // the threshold does not count.
  return (vel.x < -threshold && x > 0.0f) || (vel.x > threshold && x < 0.0f);
}

bool PlayerMovement::IsHoldingAgainstVerticalVel(const Vector2& vel) const {
  return (vel.y < -threshold && y > 0.0f) || (vel.y > threshold && y < 0.0f);
}

void PlayerMovement::CounterMovement(float inX, float inY, const Vector2& mag) {
  // In these states there is neither braking nor a speed limit, so speed gained in the air or from
  // an explosion is kept. The idle counters pause as well.
  if (!grounded || jumping || exploded) return;

  const Vector3 forward = orientation ? orientation->forward() : transform()->forward();
  const Vector3 right = orientation ? orientation->right() : transform()->right();

  if (crouching) {  // slide friction
    const Vector3 n = SafeNormalized(GetVelocity());
    // The direction is normalised, so friction is equally strong at each speed above zero.
    // Returning here also leaves a slide free of the hard limit.
    AddForce(-(moveSpeed * 0.02f * n * slideCounterMovement));
    return;
  }

  // The counters are updated at the end of the step, so after input stops they read 0, 1, 2 and
  // braking begins on the third idle step.
  if (std::fabs(mag.x) > threshold && std::fabs(inX) < 0.05f && readyToCounterX > 1)
    AddForce(right * moveSpeed * 0.02f * -mag.x * counterMovement);
  if (std::fabs(mag.y) > threshold && std::fabs(inY) < 0.05f && readyToCounterY > 1)
    AddForce(forward * moveSpeed * 0.02f * -mag.y * counterMovement);

  // Steering against the drift brakes twice as hard and does not wait for the idle counters.
  if (IsHoldingAgainstHorizontalVel(mag)) AddForce(right * moveSpeed * 0.02f * -mag.x * counterMovement * 2.0f);
  if (IsHoldingAgainstVerticalVel(mag)) AddForce(forward * moveSpeed * 0.02f * -mag.y * counterMovement * 2.0f);

  // Hard limit. The vertical part is in the normal, so a rising or falling body is cut below maxSpeed.
  const Vector3 v = GetVelocity();
  if (std::sqrt(v.x * v.x + v.z * v.z) > maxSpeed) {
    // If maxSpeed is 20, velocity (24, 7, 0) has length 25, so x becomes 19.2 while y stays 7.
    const Vector3 n = SafeNormalized(v);
    SetVelocity(Vector3(n.x * maxSpeed, v.y, n.z * maxSpeed));
  }

  readyToCounterX = std::fabs(inX) < 0.05f ? readyToCounterX + 1 : 0;
  readyToCounterY = std::fabs(inY) < 0.05f ? readyToCounterY + 1 : 0;
}

void PlayerMovement::RampHandling(const Vector2& mag) {
  if (!rb) return;
  // Holds a body that stands on a slope without input; with gravity on, it would creep downhill.
  if (grounded && onRamp && !surfing && !crouching && !jumping && std::fabs(x) < 0.05f && std::fabs(y) < 0.05f) {
    rb->useGravity = false;
    const Vector3 v = GetVelocity();
    // Upward speed would carry the body off the ramp, so it is removed first. Otherwise a ground
    // speed below 1 is snapped to rest, and faster motion is left to the friction.
    if (v.y > 0.0f) {
      SetVelocity(Vector3(v.x, 0.0f, v.z));
    } else if (std::sqrt(mag.x * mag.x + mag.y * mag.y) < 1.0f) {
      SetVelocity(Vector3(0.0f));
    }
    return;
  }
  // Restores gravity on each step where the hold does not apply; without this, a body leaving the
  // ramp would float.
  rb->useGravity = true;
}

void PlayerMovement::SpeedLines() {
  const Vector3 v = GetVelocity();
  const Vector3 view = playerCam ? playerCam->forward() : transform()->forward();
  const float a = engine::Angle(v, view);
  // The rate falls as the motion turns away from the view: speed 27 gives 27 at angle 0, but 2 at
  // 90. The lower bound of 1 also prevents a division by zero.
  speedLinesRate = grounded ? 0.0f : glm::length(v) / std::max(a * 0.15f, 1.0f);
  if (engine::ParticleSystem* lines = ps.get()) lines->emissionRateMultiplier = speedLinesRate;
}

// ---- movement feedback -----------------------------------------------------------------------

void PlayerMovement::Footsteps(float dt) {
  // The distance is kept, not cleared, while the body is in the air or crouching, so the stride
  // resumes on landing.
  if (crouching || dead || !grounded) return;
  // Speed 10 adds 500 per second, a footstep about every 0.6 s; the cap of 20 limits the pace to
  // about one every 0.3 s.
  distance += std::min(glm::length(GetVelocity()), 20.0f) * dt * 50.0f;
  if (distance > 300.0f) {
    if (footstepFx) engine::Instantiate(footstepFx, transform()->position(), engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    distance = 0.0f;
  }
}

void PlayerMovement::CameraShake() {
  const float magnitude = glm::length(GetVelocity()) / 9.0f;
  // A shake too small to see (under 2 mm and 0.01 degrees) is not started: standing still, the
  // periodic run then leaves the generator's noise to the shakes that show.
  if (magnitude >= kSmallestShake)
    if (engine::CameraShaker* shaker = engine::CameraShaker::Instance.get())
      shaker->ShakeOnce(magnitude, magnitude * 0.1f, 0.25f, 0.2f);
  // Scheduled whether or not a shake started, so the single call in Start keeps the chain running.
  Invoke("CameraShake", 0.2f);
}

// ---- jump, crouch, slide ---------------------------------------------------------------------

void PlayerMovement::Jump() {
  // Ground, a surf surface or a remaining jump allows the jump, but the cooldown and secondJump
  // must agree in each case.
  if (!((grounded || surfing || jumpsLeft >= 1) && readyToJump && secondJump)) return;
  readyToJump = false;
  resetJumpCounter = 0;
  secondJump = false;
  // A jump from the ground spends one too, so maxJumps includes it. A floor landing or a vault
  // refills the count.
  jumpsLeft -= 1;
  AddImpulse(Vector3(0.0f, jumpForce * 1.5f, 0.0f));
  // On flat ground the two impulses add up to 2 x jumpForce upward; on a slope this one pushes
  // away from it. In the air normalVector is still that of the last floor touched.
  AddImpulse(normalVector * jumpForce * 0.5f);
  // The impulses are still pending: every jump starts from zero vertical speed.
  const Vector3 v = GetVelocity();
  SetVelocity(Vector3(v.x, 0.0f, v.z));
  if (playerJumpSmokeFx) {
    // Forward axis pointing world up.
    SetSmokeDrift(engine::Instantiate(playerJumpSmokeFx, transform()->position(), engine::Euler(-90.0f, 0.0f, 0.0f)),
                  GetVelocity());
  }
}

void PlayerMovement::CrouchCheck() {
  if (crouching && !sliding) {
    StartCrouch();
  } else if (!crouching && sliding && HasHeadroom()) {
    StopCrouch();
  }
}

// Standing up raises the centre 0.65 m and the top 1.1 m. Under a low ceiling (a crawl hole) the
// grown body would lodge between floor and ceiling, where no input frees it; the body stays low
// until the space over its head is clear, and meanwhile walks like a standing one (the input is no
// longer a crouch), so it leaves the hole the way it is steered. The sphere is a little narrower
// than the body, so a wall beside it does not count.
bool PlayerMovement::HasHeadroom() const {
  const Vector3 p = rb ? rb->position() : transform()->position();
  constexpr float r = 0.45f;
  // The standing capsule's top, above the crouched centre: the 0.65 m rise plus its half-height.
  const float top = 0.65f + playerScale.y;
  return !engine::Physics::CheckSphere(p + Vector3(0.0f, top - r, 0.0f), r, whatIsGround,
                                       engine::QueryTriggerInteraction::Ignore);
}

void PlayerMovement::StartCrouch() {
  if (sliding) return;
  sliding = true;
  engine::Transform* tr = transform();
  tr->SetLocalScale(crouchScale);
  // StopCrouch adds the same 0.65 back. The two must stay equal, or each crouch would shift the
  // body.
  tr->SetPosition(tr->position() - Vector3(0.0f, 0.65f, 0.0f));
  // Crouching at rest or in the air changes only the pose; for the latter, ContactContinues plays
  // the sound on landing.
  if (glm::length(GetVelocity()) > 0.5f && grounded) {
    const Vector3 forward = orientation ? orientation->forward() : tr->forward();
    AddForce(forward * slideForce);
    PlayStartSlideSound();
  }
}

void PlayerMovement::StopCrouch() {
  sliding = false;
  engine::Transform* tr = transform();
  tr->SetLocalScale(playerScale);
  tr->SetPosition(tr->position() + Vector3(0.0f, 0.65f, 0.0f));
}

void PlayerMovement::PlayStartSlideSound() {
  if (AlideAudio* a = slideAudio.get())
    if (auto* s = a->startSlideSfx.get()) s->Play();
}

// ---- contacts --------------------------------------------------------------------------------

namespace {
std::vector<SurfaceContact> ToContacts(const engine::Collision& c) {
  std::vector<SurfaceContact> out;
  out.reserve(c.contacts.size());
  for (const auto& p : c.contacts) out.push_back(SurfaceContact{p.point, p.normal});
  return out;
}
}  // namespace

void PlayerMovement::OnCollisionEnter(const engine::Collision& c) {
  if (!c.gameObject) return;
  ContactBegan(c.gameObject->layer(), ToContacts(c));
}

void PlayerMovement::OnCollisionStay(const engine::Collision& c) {
  if (!c.gameObject) return;
  ContactContinues(c.gameObject->layer(), ToContacts(c));
}

void PlayerMovement::ContactBegan(int otherLayer, const std::vector<SurfaceContact>& contacts) {
  // Cleared before the early return, so the flag describes the latest contact only.
  lastContactVaulted_ = false;
  if (contacts.empty() || !whatIsGround.Contains(otherLayer)) return;
  // The first contact alone decides between landing and wall here, while ContactContinues looks at
  // each contact.
  const SurfaceContact& first = contacts.front();
  if (IsFloor(first.normal, maxSlopeAngle)) {
    secondJump = true;
    jumpsLeft = maxJumps;
    // A fall speed of -10 aims the dip at -1.5; at -20 it reaches BobOnce's limit of -3.
    if (MoveCamera* cam = MoveCamera::Instance.get()) cam->BobOnce(Vector3(0.0f, fallSpeed, 0.0f));
    if (fallSpeed < -15.0f && playerSmokeFx) {
      const Vector3 toBody = transform()->position() - first.point;
      SetSmokeDrift(engine::Instantiate(playerSmokeFx, first.point, engine::LookRotation(toBody)), GetVelocity());
    }
  }
  if (IsWall(first.normal)) lastContactVaulted_ = TryVault();
}

// Looks for a ledge with two rays. One runs 1.3 forward from 1.6 above the body's position and
// must be clear; the other drops from its end and must meet ground within 3. The body is then
// placed on that point. Either failure returns false and moves nothing.
bool PlayerMovement::TryVault() {
  const Vector3 d = SafeNormalized(lastMoveSpeed);
  const Vector3 origin = transform()->position() + kUp * 1.6f;
  engine::RaycastHit hit;
  // The wall goes on above head height. A zero direction cannot hit anything.
  if (d != Vector3(0.0f) && engine::Physics::Raycast(origin, d, hit, 1.3f, whatIsGround)) return false;
  const Vector3 end = origin + d * 1.3f;
  if (!engine::Physics::Raycast(end, kDown, hit, 3.0f, whatIsGround)) return false;
  const Vector3 target = hit.point + kUp * playerHeight * 0.5f;
  // Must come before the move. The camera sits at the body plus vaultOffset, so adding old minus
  // new position keeps the view in place while the offset eases out: a rise of 2 adds -2. After
  // SetPosition the difference would be zero.
  if (MoveCamera* cam = MoveCamera::Instance.get()) cam->vaultOffset += transform()->position() - target;
  transform()->SetPosition(target);
  // Gives back part of the speed stored before the wall was hit: 10 becomes 4.
  SetVelocity(lastMoveSpeed * 0.4f);
  jumpsLeft = maxJumps;
  return true;
}

void PlayerMovement::ContactContinues(int otherLayer, const std::vector<SurfaceContact>& contacts) {
  if (!whatIsGround.Contains(otherLayer)) return;
  for (const SurfaceContact& c : contacts) {
    if (IsFloor(c.normal, maxSlopeAngle)) {
      // Has to be tested before grounded is set below, or the landing would go unnoticed.
      if (!grounded && crouching) PlayStartSlideSound();  // landing into a slide
      onRamp = SurfaceAngle(c.normal) > 1.0f;
      grounded = true;
      normalVector = c.normal;
      // Restarts the countdown in ContactCountdowns; as long as floor contacts keep arriving,
      // grounded never expires.
      cancellingGrounded = false;
      groundCancel = 0;
    }
    if (IsSurf(c.normal, maxSlopeAngle)) {
      surfing = true;
      cancellingSurf = false;
      surfCancel = 0;
    }
  }
}

// Lets grounded and surfing outlast a short loss of contact. The first step after a contact only
// arms the countdown and later steps count up. If delay is 5, the ground count reaches 6 on the
// seventh step and grounded is cleared.
void PlayerMovement::ContactCountdowns() {
  if (cancellingGrounded) {
    groundCancel += 1;
    if (groundCancel > delay) grounded = false;
  } else {
    cancellingGrounded = true;
  }
  if (cancellingSurf) {
    surfCancel += 1;
    if (surfCancel > delay) surfing = false;
  } else {
    cancellingSurf = true;
    // Starting at 1 makes surfing expire one step sooner than grounded, on the sixth step for a
    // delay of 5.
    surfCancel = 1;
  }
}

// ---- aim point -------------------------------------------------------------------------------

Vector3 PlayerMovement::HitPoint() const {
  const engine::Transform* cam = playerCam ? playerCam.get() : transform();
  const Vector3 origin = cam->position();
  const Vector3 dir = cam->forward();
  std::vector<engine::RaycastHit> hits = engine::Physics::RaycastAll(origin, dir, 100.0f, whatIsHittable);
  // With nothing in range the aim point is still valid: 100 units straight ahead.
  if (hits.empty()) return origin + dir * 100.0f;
  // Nearest first: the all-hits query has no order, and the aim point is where the view ray first
  // meets something, not whichever hit the query happened to list first.
  std::stable_sort(hits.begin(), hits.end(),
                   [](const engine::RaycastHit& a, const engine::RaycastHit& b) { return a.distance < b.distance; });
  if (hits.size() == 1) return hits.front().point;
  static const int enemy = engine::LayerMask::NameToLayer("Enemy");
  static const int object = engine::LayerMask::NameToLayer("Object");
  static const int ground = engine::LayerMask::NameToLayer("Ground");
  // The nearest hit on one of these three layers beats closer hits on other layers: with another
  // layer at 4 and Ground at 9, the point at 9 is returned.
  for (const engine::RaycastHit& h : hits) {
    const int layer = h.collider ? h.collider->gameObject()->layer() : -1;
    // The check for zero or more keeps a hit without a collider (-1) from matching a layer name
    // whose lookup gave -1.
    if (layer >= 0 && (layer == enemy || layer == object || layer == ground)) return h.point;
  }
  return hits.front().point;
}

SB_REGISTER_COMPONENT(PlayerMovement, engine::Component) {
  SB_FIELD(playerCam);
  SB_FIELD(orientation);
  SB_FIELD(whatIsGround);
  SB_FIELD(whatIsHittable);
  SB_FIELD(playerJumpSmokeFx);
  SB_FIELD(playerSmokeFx);
  SB_FIELD(footstepFx);
  SB_FIELD(slideAudio);
  SB_FIELD(ps);
  SB_FIELD(dead);
  SB_FIELD(exploded);
  SB_FIELD(grounded);
  SB_METHOD(Jump);
  SB_METHOD(StartCrouch);
  SB_METHOD(StopCrouch);
  // CameraShake passes this name as a string to Invoke, so a rename has to change both.
  SB_METHOD(CameraShake);
}

}  // namespace game
