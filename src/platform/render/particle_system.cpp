/*
 * Runs particle effects on the CPU. Play starts an emission cycle, and Update passes the frame
 * time to Simulate, which ages and moves the living particles, drops the dead, then adds new ones
 * from bursts and the steady rate. Every new particle goes through Emit, which holds the
 * maxParticles cap, to EmitOne. playing_ outlasts emitting_ while the last particles die; when
 * they are gone Simulate runs the stop action. Enabled systems are listed in All.
 */
#include "platform/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/core/enabled_list.h"
#include "platform/data/json.h"
#include "platform/data/registry.h"

namespace engine {

using Enabled = EnabledList<ParticleSystem>;

namespace {
// Raised by each Awake, so systems get different seeds, and the same order of Awake calls gives
// the same seeds.
uint32_t g_seed = 1;
}  // namespace

const std::vector<ParticleSystem*>& ParticleSystem::All() { return Enabled::All(); }

void ParticleSystem::Awake() {
  // Each system draws its own numbers so that effects never shift the game's random sequence.
  rng_.seed(0x9E3779B9u ^ (g_seed++ * 2654435761u));
  // Comes after seeding, so the effect draws from its own sequence from the first particle.
  if (playOnAwake) Play();
}

void ParticleSystem::OnEnable() { Enabled::Add(this); }
void ParticleSystem::OnDisable() { Enabled::Remove(this); }

void ParticleSystem::Restart() {
  time_ = 0.0f;
  emitDebt_ = 0.0f;
  burstFired_.assign(bursts.size(), false);
}

// While still emitting, a second call leaves the cycle where it is; otherwise the clock, the
// fractional debt and the fired bursts start over. Living particles are kept either way.
void ParticleSystem::Play() {
  if (!emitting_) Restart();
  playing_ = true;
  emitting_ = true;
  finished_ = false;
}

void ParticleSystem::Stop(bool clear) {
  emitting_ = false;
  if (clear) particles_.clear();
  // Stays true while particles remain, so that Simulate can see the last one die and run the stop
  // action.
  playing_ = !particles_.empty();
}

void ParticleSystem::SetBurstCount(int index, int count) {
  if (index < 0) return;
  // Growing the list fills any skipped entries with default bursts.
  if (index >= static_cast<int>(bursts.size())) bursts.resize(index + 1);
  bursts[index].count = std::max(0, count);
}

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  const float a = u(rng_) * 2.0f * Mathf::PI;
  // The square root spreads directions evenly over the cone's cross-section instead of crowding
  // its axis. The clamp keeps the tangent finite near 90 degrees; at 25 degrees the spread reaches
  // about 0.47 per unit of Z.
  const float spread = std::tan(Mathf::Clamp(shapeAngle, 0.0f, 89.0f) * kDeg2Rad) * std::sqrt(u(rng_));
  const float r = shapeRadius * std::sqrt(u(rng_));
  const Vector3 localDir = Normalized(Vector3(std::cos(a) * spread, std::sin(a) * spread, 1.0f));
  // Uses the same angle as the direction, so particles start off-centre on the side they lean
  // towards and fly outwards.
  const Vector3 localPos(std::cos(a) * r, std::sin(a) * r, 0.0f);
  Transform* t = transform();
  Particle p;
  p.position = localSpace ? localPos : t->position() + t->rotation() * localPos;
  p.velocity = (localSpace ? localDir : t->rotation() * localDir) * startSpeed;
  p.age = 0.0f;
  p.lifetime = std::max(startLifetime, 1e-3f);
  p.size = startSize;
  p.color = startColor;
  particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
  if (dt < 0.0f) return;
  // Age and move the living particles.
  Vector3 gravity = Vector3(0.0f, -9.81f, 0.0f) * gravityModifier;
  Vector3 drift = velocityOverLifetime;
  if (localSpace) {  // world-space pulls, seen from the object
    const Quaternion toLocal = glm::inverse(transform()->rotation());
    gravity = toLocal * gravity;
    drift = toLocal * drift;
  }
  for (auto& p : particles_) {
    p.age += dt;
    p.velocity += gravity * dt;
    // The drift is added here and not stored in the velocity, so it stays constant while gravity
    // builds up.
    p.position += (p.velocity + drift) * dt;
  }
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.lifetime; }),
                   particles_.end());

  if (emitting_) {
    // The list can grow during a cycle. New entries count as unfired and go off in this step if
    // their time has already passed.
    if (burstFired_.size() != bursts.size()) burstFired_.resize(bursts.size(), false);
    const float end = time_ + dt;
    for (size_t i = 0; i < bursts.size(); ++i)
      if (!burstFired_[i] && bursts[i].time <= end && bursts[i].time <= duration) {
        burstFired_[i] = true;
        Emit(bursts[i].count);
      }
    // Carries the fraction of a particle between steps: 10 per second at 0.016 s adds 0.16, so the
    // seventh step reaches 1.12, emits one and keeps 0.12.
    emitDebt_ += std::max(0.0f, emissionRate * emissionRateMultiplier) * dt;
    const int n = static_cast<int>(emitDebt_);
    emitDebt_ -= static_cast<float>(n);
    Emit(n);
    time_ = end;
    if (time_ >= duration) {
      if (looping) {
        // Keeps the overshoot so that loops don't drift: with a duration of 5, a clock of 5.02
        // becomes 0.02. The floor avoids a zero divisor.
        time_ = std::fmod(time_, std::max(duration, 1e-3f));
        burstFired_.assign(bursts.size(), false);
      } else {
        emitting_ = false;
      }
    }
  }
  // Emission is handled first, so a system that ends its cycle with nothing alive finishes in this
  // same step.
  if (!emitting_ && particles_.empty() && playing_) {
    playing_ = false;
    if (!finished_) {
      finished_ = true;
      if (stopAction == ParticleStopAction::Destroy) engine::Destroy(gameObject());
      else if (stopAction == ParticleStopAction::Disable) gameObject()->SetActive(false);
    }
  }
}

void ParticleSystem::Update() { Simulate(Time::deltaTime); }

Vector3 ParticleSystem::WorldPosition(const Particle& p) const {
  if (!localSpace) return p.position;
  const Transform* t = transform();
  return t->position() + t->rotation() * p.position;
}

bool FieldCodec<ParticleBurst>::Read(ParticleBurst& b, const DataValue& jv, LoadContext& ctx, std::string& err) {
  const Json& j = jv.json();
  // A bare number sets only the count and leaves the time as it was.
  if (j.is_number()) return FieldCodec<int>::Read(b.count, j, ctx, err);
  if (!j.is_object()) {
    err = "expected {\"time\": seconds, \"count\": n} or a count";
    return false;
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (it.key() == "time") {
      if (!FieldCodec<float>::Read(b.time, it.value(), ctx, err)) return false;
    } else if (it.key() == "count") {
      if (!FieldCodec<int>::Read(b.count, it.value(), ctx, err)) return false;
    } else {
      err = "unknown burst key \"" + it.key() + "\"";
      return false;
    }
  }
  return true;
}

// Only the three exact names are accepted; any other value, a non-string included, fails and
// leaves the action unchanged.
bool FieldCodec<ParticleStopAction>::Read(ParticleStopAction& a, const DataValue& jv, LoadContext&, std::string& err) {
  const Json& j = jv.json();
  const std::string s = j.is_string() ? j.get<std::string>() : "";
  if (s == "none") a = ParticleStopAction::None;
  else if (s == "disable") a = ParticleStopAction::Disable;
  else if (s == "destroy") a = ParticleStopAction::Destroy;
  else {
    err = "expected \"none\", \"disable\" or \"destroy\"";
    return false;
  }
  return true;
}

SB_REGISTER_COMPONENT(ParticleSystem, Component) {
  SB_FIELD(duration);
  SB_FIELD(looping);
  SB_FIELD(playOnAwake);
  SB_FIELD(startLifetime);
  SB_FIELD(startSpeed);
  SB_FIELD(startSize);
  SB_FIELD(startColor);
  SB_FIELD(gravityModifier);
  SB_FIELD(maxParticles);
  SB_FIELD(emissionRate);
  SB_FIELD(emissionRateMultiplier);
  SB_FIELD(bursts);
  SB_FIELD(shapeAngle);
  SB_FIELD(shapeRadius);
  SB_FIELD(velocityOverLifetime);
  SB_FIELD(endSize);
  SB_FIELD(fadeOut);
  SB_FIELD(stopAction);
  SB_FIELD(localSpace);
  SB_FIELD(material);
  SB_METHOD(Play);
  SB_METHOD(Clear);
  SB_METHOD(Emit);
}

}  // namespace engine
