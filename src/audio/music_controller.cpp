/*
 * Keeps a target cutoff and a music volume, set by direct calls or through the MusicLink hooks. A
 * new volume reaches the source at once, while a new cutoff is only stored and Update moves the
 * filter toward it.
 */
#include "audio/music_controller.h"

#include <algorithm>

#include "flow/music_link.h"
#include "platform/audio/audio_low_pass_filter.h"
#include "platform/audio/audio_source.h"
#include "platform/core/time.h"
#include "platform/data/registry.h"
#include "platform/math/mathf.h"

namespace game {

void MusicController::Awake() {
  Instance = this;
  lowpass_ = GetComponent<engine::AudioLowPassFilter>();
  MusicLink::setVolume.Bind(this, [this](float v) { UpdateMusic(v); });
  MusicLink::setFreq.Bind(this, [this](float f) { SetFreq(f); });
}

void MusicController::OnDestroy() {
  // The bound lambdas capture this, so they must not outlive the component.
  MusicLink::setVolume.Unbind(this);
  MusicLink::setFreq.Unbind(this);
}

void MusicController::Update() {
  engine::AudioLowPassFilter* f = lowpass_.get();
  if (!f) return;
  f->cutoffFrequency += (desiredFreq_ - f->cutoffFrequency) * engine::Mathf::EaseShare(2.0f, engine::Time::deltaTime);
}

void MusicController::SetFreq(float f) { desiredFreq_ = f * 22000.0f; }

void MusicController::UpdateMusic(float f) {
  // Stored even when no source is set, because Music reads volume() every frame to scale its fade.
  volume_ = std::clamp(f, 0.0f, 1.0f);
  if (engine::AudioSource* s = music.get()) s->volume = volume_;
}

SB_REGISTER_COMPONENT(MusicController, engine::Component) {
  SB_FIELD(music);
  SB_METHOD(SetFreq);
  SB_METHOD(UpdateMusic);
}

}  // namespace game
