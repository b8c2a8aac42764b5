/*
 * Drives one main voice and a list of one-shot voices for a game object. Starting a voice and the
 * per-frame AudioUpdate() both build fresh parameters through FillParams(), so changes to volume,
 * pitch or position reach playing voices at the next update. Distance attenuation is computed here
 * from the listener pose held by the audio system, and the voice receives a gain and a direction.
 * Updates arrive only while the source is registered there.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_low_pass_filter.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/audio_voice.h"
#include "platform/core/transform.h"
#include "platform/data/registry.h"

namespace engine {
namespace {
bool FilterOf(const Component& c, FilterSettings& out) {
  auto* f = c.GetComponent<AudioLowPassFilter>();
  if (!f || !f->enabled()) return false;
  out = FilterSettings{f->cutoffFrequency, f->lowpassResonanceQ};
  return true;
}
}  // namespace

AudioSource::AudioSource() = default;
// Covers a source that dies without OnDestroy, which would leave a dangling pointer in the audio
// system.
AudioSource::~AudioSource() {
  if (registered_) AudioSystem::Get().Unregister(this);
}

void AudioSource::Awake() {
  AudioSystem::Get().Register(this);
  registered_ = true;
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
  Stop();
  oneShots_.clear();
}

void AudioSource::OnDestroy() {
  Stop();
  oneShots_.clear();
  AudioSystem::Get().Unregister(this);
  registered_ = false;
}

void AudioSource::FillParams(VoiceParams& p, float volumeScale) const {
  const float blend = std::clamp(spatialBlend, 0.0f, 1.0f);
  float gain = mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f) * volumeScale;
  p.pitch = bypassListenerEffects ? pitch : pitch * std::max(0.0f, AudioListener::pitch);
  p.loop = loop;
  p.paused = paused_ || AudioListener::pause;
  p.position[0] = p.position[1] = p.position[2] = 0.0f;
  p.spread = 1.0f;
  if (blend > 0.0f && gameObject()) {
    const auto& pose = AudioSystem::Get().listenerPose();
    Vector3 rel = transform()->position() - Vector3(pose.px, pose.py, pose.pz);
    rel = glm::inverse(Quaternion(pose.qw, pose.qx, pose.qy, pose.qz)) * rel;  // listener space
    float d = glm::length(rel);
    // These floors keep the division away from zero and the clamp bounds in order, even when
    // maxDistance is set below minDistance.
    float minD = std::max(1e-3f, minDistance);
    float maxD = std::max(minD, maxDistance);
    // With minDistance 2, maxDistance 500 and d 8, atten is 2 / 8 = 0.25; a blend of 0.5 then
    // scales the gain by 1 + (0.25 - 1) * 0.5 = 0.625. Inside minDistance the factor stays 1.
    float atten = minD / std::clamp(d, minD, maxD);
    gain *= 1.0f + (atten - 1.0f) * blend;
    // A source at the listener's own position has no direction, so it keeps the centred defaults
    // set above.
    if (d > 1e-4f) {
      Vector3 dir = rel / d;
      // Our world is left-handed (+Z forward); the device's is right-handed (-Z forward).
      p.position[0] = dir.x;
      p.position[1] = dir.y;
      p.position[2] = -dir.z;
      p.spread = 1.0f - blend;
    }
  }
  p.gain = gain;
}

void AudioSource::StartVoice() {
  delay_ = -1.0f;
  paused_ = false;
  if (!clip || clip->empty()) {
    voice_.reset();
    return;
  }
  FilterSettings f{};
  const bool filtered = FilterOf(*this, f);
  // An enabled filter makes even a short clip stream, since it works on samples before they reach
  // the device.
  voice_ = std::make_unique<AudioVoice>(clip, clip->streamed() || filtered);
  VoiceParams p;
  FillParams(p, 1.0f);
  voice_->Play(p, filtered ? &f : nullptr);
}

void AudioSource::Play() { StartVoice(); }

void AudioSource::Stop() {
  delay_ = -1.0f;
  paused_ = false;
  if (voice_) voice_->Stop();
  voice_.reset();
}

// The zero-length update passes the new state to the main voice and the one-shots at once, without
// using up any delay.
void AudioSource::Pause() { paused_ = true; AudioUpdate(0.0f); }
void AudioSource::UnPause() { paused_ = false; AudioUpdate(0.0f); }

void AudioSource::PlayDelayed(float seconds) {
  if (seconds <= 0.0f) { Play(); return; }
  if (voice_) voice_->Stop();
  voice_.reset();
  delay_ = seconds;
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
  if (!oneShot || oneShot->empty() || !isActiveAndEnabled()) return;
  FilterSettings f{};
  const bool filtered = FilterOf(*this, f);
  auto v = std::make_unique<AudioVoice>(oneShot, oneShot->streamed() || filtered);
  VoiceParams p;
  FillParams(p, std::max(0.0f, volumeScale));
  // A looping one-shot would not end, and so would stay in oneShots_.
  p.loop = false;
  v->Play(p, filtered ? &f : nullptr);
  // The scale is kept beside the voice because AudioUpdate() computes the gain anew on each call.
  oneShots_.emplace_back(std::move(v), std::max(0.0f, volumeScale));
}

// A delayed play that is still waiting counts as playing.
bool AudioSource::isPlaying() const { return delay_ >= 0.0f || (voice_ && voice_->playing()); }

float AudioSource::time() const { return voice_ ? voice_->time() : 0.0f; }

bool AudioSource::isStreaming() const { return voice_ && voice_->streaming(); }

void AudioSource::AudioUpdate(float dt) {
  if (delay_ >= 0.0f && !AudioListener::pause) {
    delay_ -= dt;
    // StartVoice() sets delay_ back to -1, so the delay fires once.
    if (delay_ <= 0.0f) StartVoice();
  }
  FilterSettings f{};
  const bool filtered = FilterOf(*this, f);
  if (voice_) {
    VoiceParams p;
    FillParams(p, 1.0f);
    voice_->Update(dt, p, filtered ? &f : nullptr);
  }
  for (auto& [v, scale] : oneShots_) {
    VoiceParams p;
    FillParams(p, scale);
    p.loop = false;
    v->Update(dt, p, filtered ? &f : nullptr);
  }
  oneShots_.erase(std::remove_if(oneShots_.begin(), oneShots_.end(), [](const auto& e) { return !e.first->playing(); }),
                  oneShots_.end());
}

void AudioSource::DropDevice() {
  if (voice_) voice_->DropDevice();
  for (auto& e : oneShots_) e.first->DropDevice();
}

SB_REGISTER_COMPONENT(AudioSource, Component) {
  SB_FIELD(clip);
  SB_FIELD(volume);
  SB_FIELD(pitch);
  SB_FIELD(loop);
  SB_FIELD(playOnAwake);
  SB_FIELD(spatialBlend);
  SB_FIELD(minDistance);
  SB_FIELD(maxDistance);
  SB_FIELD(bypassListenerEffects);
  SB_FIELD(mute);
  SB_METHOD(Play);
  SB_METHOD(Stop);
  SB_METHOD(Pause);
  SB_METHOD(UnPause);
  SB_METHOD(PlayDelayed);
}

}  // namespace engine
