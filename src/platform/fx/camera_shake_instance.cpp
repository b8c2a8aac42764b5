/*
 * Turns Perlin noise into a camera offset whose strength follows a linear fade between 0 and 1.
 * UpdateShake moves the fade first, then the position in the noise, and samples both channels with
 * the new values. The fade flags and sustain_ decide what happens at full strength: a sustained
 * shake holds, while a one-shot starts fading out within that same call.
 */
#include "platform/fx/camera_shake_instance.h"

#define STB_PERLIN_IMPLEMENTATION
#include <stb/stb_perlin.h>

#include <algorithm>
#include <random>

namespace engine {
namespace {
// stb_perlin reaches a little beyond 1 in rare spots; a shake must stay within its magnitude.
float Noise(float x, float y, float z) { return Mathf::Clamp(stb_perlin_noise3(x, y, z, 0, 0, 0), -1.0f, 1.0f); }
}  // namespace

CameraShakeInstance::CameraShakeInstance(float magnitude_, float roughness_, float fadeInTime, float fadeOutTime,
                                         unsigned seed)
    : magnitude(magnitude_), roughness(roughness_), fadeOutTime_(fadeOutTime) {
  // Seeds off the integer lattice, where Perlin noise is always zero.
  std::minstd_rand gen(seed + 1u);
  std::uniform_real_distribution<float> d(0.0f, 200.0f);
  seedPos_ = Vector3(d(gen), d(gen), d(gen)) + Vector3(0.37f);
  seedRot_ = Vector3(d(gen), d(gen), d(gen)) + Vector3(0.61f);
  StartFadeIn(fadeInTime);
}

std::shared_ptr<CameraShakeInstance> CameraShakeInstance::Sustained(float magnitude, float roughness,
                                                                    float fadeInTime, unsigned seed) {
  // The constructor does not read sustain_; even with a zero fade-in the choice to turn round
  // waits for UpdateShake, so setting the flag here is early enough.
  auto s = std::make_shared<CameraShakeInstance>(magnitude, roughness, fadeInTime, 0.0f, seed);
  s->sustain_ = true;
  return s;
}

void CameraShakeInstance::StartFadeOut(float fadeOutTime) {
  fadingIn_ = false;
  fadingOut_ = true;
  sustain_ = false;
  if (fadeOutTime <= 0.0f) {
    fade_ = 0.0f;
    fadeOutRate_ = 0.0f;
    return;
  }
  // The rate is that of a fall from full strength: 2 seconds give 0.5 per second, so a shake
  // caught at 0.4 ends after 0.8 seconds.
  fadeOutRate_ = 1.0f / fadeOutTime;
}

void CameraShakeInstance::StartFadeIn(float fadeInTime) {
  fadingOut_ = false;
  fadingIn_ = true;
  if (fadeInTime <= 0.0f) {
    fade_ = 1.0f;
    fadeInRate_ = 0.0f;
    return;
  }
  fadeInRate_ = 1.0f / fadeInTime;
}

CameraShakeInstance::State CameraShakeInstance::state() const {
  // A new shake also has a fade of 0, so the flag is needed to keep it from counting as finished
  // before its first update.
  if (fadingOut_ && fade_ <= 0.0f) return State::Inactive;
  if (fadingIn_ && fade_ < 1.0f) return State::FadingIn;
  if (fadingOut_) return State::FadingOut;
  return State::Sustained;
}

Vector3 CameraShakeInstance::UpdateShake(float dt, Vector3& rotationNoise) {
  if (fadingIn_) {
    fade_ = fadeInRate_ > 0.0f ? fade_ + dt * fadeInRate_ : 1.0f;
    if (fade_ >= 1.0f) {
      fade_ = 1.0f;
      fadingIn_ = false;
      // A one-shot turns round as soon as it is at full strength.
      if (!sustain_) StartFadeOut(fadeOutTime_);
    }
  } else if (fadingOut_ && fade_ > 0.0f) {
    fade_ = std::max(0.0f, fade_ - dt * fadeOutRate_);
  }

  tick_ += dt * roughness;
  const float k = magnitude * fade_;
  // Each component walks the noise along a different axis from the seed point, so the three do not
  // move in step.
  rotationNoise = Vector3(Noise(tick_ + seedRot_.x, seedRot_.y, seedRot_.z),
                          Noise(seedRot_.x, tick_ + seedRot_.y, seedRot_.z),
                          Noise(seedRot_.x, seedRot_.y, tick_ + seedRot_.z)) * k;
  return Vector3(Noise(tick_ + seedPos_.x, seedPos_.y, seedPos_.z),
                 Noise(seedPos_.x, tick_ + seedPos_.y, seedPos_.z),
                 Noise(seedPos_.x, seedPos_.y, tick_ + seedPos_.z)) * k;
}

}  // namespace engine
