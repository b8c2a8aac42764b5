#pragma once
// One camera shake: Perlin-noise motion with a magnitude, a roughness (how fast
// the noise moves) and a linear fade in and out. Shakes are shared handles:
// the generator keeps them while they live, callers may keep them to stop a
// sustained shake later.
#include <memory>

#include "platform/math/mathf.h"

namespace engine {

class CameraShakeInstance {
 public:
  enum class State { FadingIn, Sustained, FadingOut, Inactive };

  // seed picks this shake's own stretch of the noise field.
  CameraShakeInstance(float magnitude, float roughness, float fadeInTime, float fadeOutTime, unsigned seed);
  // A sustained shake: fades in and stays until StartFadeOut.
  static std::shared_ptr<CameraShakeInstance> Sustained(float magnitude, float roughness, float fadeInTime,
                                                        unsigned seed);

  float magnitude;
  float roughness;
  Vector3 positionInfluence{0.15f};  // metres per unit of magnitude
  Vector3 rotationInfluence{1.0f};   // degrees per unit of magnitude

  // Starts fading out from the current strength over `fadeOutTime` seconds (0 stops at once).
  void StartFadeOut(float fadeOutTime);
  // Fades (back) in over `fadeInTime` seconds; a sustained shake is kept once faded in.
  void StartFadeIn(float fadeInTime);

  // Advances by dt seconds and returns this frame's noise in [-1, 1] per axis times magnitude times fade;
  // `rotationNoise` receives the rotation channel.
  Vector3 UpdateShake(float dt, Vector3& rotationNoise);

  State state() const;
  bool isActive() const { return state() != State::Inactive; }
  float currentFade() const { return fade_; }
  bool sustained() const { return sustain_; }

 private:
  float fade_ = 0.0f;
  float fadeInRate_ = 0.0f;   // fade per second while fading in
  float fadeOutRate_ = 0.0f;  // fade per second while fading out
  float fadeOutTime_ = 0.0f;  // used by one-shots once fully faded in
  bool sustain_ = false;
  bool fadingIn_ = true;
  bool fadingOut_ = false;
  float tick_ = 0.0f;
  Vector3 seedPos_{0.0f};
  Vector3 seedRot_{0.0f};
};

}  // namespace engine
