#pragma once
// A CPU particle system: particles emitted from a cone along the object's +Z, at a rate and in
// bursts, moved by their speed, gravity and a velocity over lifetime; simulated in Update and
// drawn as camera-facing quads.
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/data/field_codec.h"
#include "platform/math/mathf.h"
#include "platform/render/material.h"

namespace engine {

struct ParticleBurst {
  float time = 0.0f;  // seconds into the cycle
  int count = 30;
};

// What happens when a non-looping system has finished and its last particle has died.
enum class ParticleStopAction { None, Disable, Destroy };

class ParticleSystem : public Component {
 public:
  // Main
  float duration = 5.0f;
  bool looping = true;
  bool playOnAwake = true;
  float startLifetime = 5.0f;
  float startSpeed = 5.0f;
  float startSize = 1.0f;
  Color startColor{1.0f, 1.0f, 1.0f, 1.0f};
  float gravityModifier = 0.0f;  // times world gravity (0, -9.81, 0)
  int maxParticles = 1000;
  // Emission
  float emissionRate = 10.0f;            // particles per second
  float emissionRateMultiplier = 1.0f;   // scales emissionRate (e.g. 0 stops the stream)
  std::vector<ParticleBurst> bursts;     // bursts[0] is the first burst
  // Shape: a cone around +Z
  float shapeAngle = 25.0f;   // degrees
  float shapeRadius = 0.1f;   // metres
  // Velocity over lifetime: added to every particle's motion (world space, m/s)
  Vector3 velocityOverLifetime{0.0f};
  // Look over lifetime
  float endSize = 1.0f;       // size factor at the end of life
  bool fadeOut = true;        // alpha falls to 0 at the end of life
  ParticleStopAction stopAction = ParticleStopAction::None;
  // Particles move with the object (its position and rotation) once emitted, as a muzzle flash
  // on a kicking gun should; otherwise they are left in the world where they were emitted.
  bool localSpace = false;
  std::shared_ptr<Material> material;  // null: soft round sprites

  struct Particle {
    Vector3 position;  // world, or the object's space (unscaled) when localSpace
    Vector3 velocity;
    float age;
    float lifetime;
    float size;
    Color color;
  };

  void Play();
  // Stops emitting; `clear` also removes the living particles.
  void Stop(bool clear = false);
  void Clear() { particles_.clear(); }
  void Emit(int count);
  void Simulate(float deltaTime);
  // The first burst's count, as the game's blood effects set it.
  void SetBurstCount(int index, int count);

  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return emitting_; }
  // Playing or still has particles.
  bool IsAlive() const { return emitting_ || !particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  // Where a particle is in the world.
  Vector3 WorldPosition(const Particle& p) const;
  float time() const { return time_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  static const std::vector<ParticleSystem*>& All();

 private:
  void EmitOne();
  void Restart();
  std::vector<Particle> particles_;
  std::vector<bool> burstFired_;
  float time_ = 0.0f;
  float emitDebt_ = 0.0f;
  bool playing_ = false;
  bool emitting_ = false;
  bool finished_ = false;
  std::minstd_rand rng_{12345};
};

template <>
struct FieldCodec<ParticleBurst> {
  // {"time": 0, "count": 30} or a bare count (at time 0).
  static bool Read(ParticleBurst& b, const DataValue& j, LoadContext& ctx, std::string& err);
};
template <>
struct FieldCodec<ParticleStopAction> {
  // "none", "disable" or "destroy".
  static bool Read(ParticleStopAction& a, const DataValue& j, LoadContext& ctx, std::string& err);
};

}  // namespace engine
