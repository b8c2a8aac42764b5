/*
 * Plays one clip through an OpenAL source, fed either from the clip's single device buffer or from
 * small buffers that are decoded, filtered if asked, and queued ahead. Play builds and fills the
 * source; Update must then run regularly to recycle finished buffers and to notice the end of the
 * sound. Without a usable source Update advances a plain clock instead, and time() reads whichever
 * of the two is in force.
 */
#include "platform/audio/audio_voice.h"

#include <AL/al.h>
#ifdef __EMSCRIPTEN__
// Emscripten's OpenAL has no alext.h; the radius is set only where AL_EXT_SOURCE_RADIUS is present.
#ifndef AL_SOURCE_RADIUS
#define AL_SOURCE_RADIUS 0x1031
#endif
#else
#include <AL/alext.h>
#endif

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_decoder.h"
#include "platform/audio/audio_system.h"

namespace engine {
namespace {
ALenum FormatOf(int channels) { return channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16; }
}  // namespace

AudioVoice::AudioVoice(std::shared_ptr<AudioClip> clip, bool stream) : clip_(std::move(clip)), stream_(stream) {}

AudioVoice::~AudioVoice() { ReleaseDeviceObjects(); }

void AudioVoice::ReleaseDeviceObjects() {
  AudioSystem& sys = AudioSystem::Get();
  // Names from an older device generation mean nothing to the current one and could match other
  // objects there, so they are only forgotten below.
  if (source_ != 0 && generation_ == sys.deviceGeneration() && sys.hasDevice()) {
    alSourceStop(source_);
    // Detaching empties the source's queue first, because OpenAL refuses to delete a buffer that a
    // source still holds.
    alSourcei(source_, AL_BUFFER, 0);
    sys.DeleteSource(source_, generation_);
    for (unsigned b : allBuffers_) sys.DeleteBuffer(b, generation_);
  }
  source_ = 0;
  queued_.clear();
  freeBuffers_.clear();
  allBuffers_.clear();
}

void AudioVoice::DropDevice() {
  // Read before the release: time() asks the source while there is one, and falls back to
  // silentTime_ afterwards. playing_ stays true, so Update carries on from here.
  if (playing_) silentTime_ = time();
  ReleaseDeviceObjects();
}

void AudioVoice::Play(const VoiceParams& p, const FilterSettings* filter) {
  ReleaseDeviceObjects();
  playing_ = clip_ && !clip_->empty();
  paused_ = false;
  loop_ = p.loop;
  silentTime_ = 0.0;
  decoderEnded_ = false;
  targetQueued_ = kStartBuffers;
  if (!playing_) return;
  AudioSystem& sys = AudioSystem::Get();
  if (!sys.EnsureDevice()) return;  // silent: time is kept in Update
  source_ = sys.CreateSource();
  generation_ = sys.deviceGeneration();
  if (source_ == 0) return;
  // The position handed over is already relative to the listener, so OpenAL must not apply the
  // listener's own position again.
  alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
  alSourcef(source_, AL_ROLLOFF_FACTOR, 0.0f);  // distance attenuation is ours (AudioSource)
  if (stream_) {
    decoder_ = clip_->OpenDecoder();
    biquad_.Reset();
    filterWasOn_ = false;
    scratch_.assign(static_cast<size_t>(kChunkFrames) * clip_->channels(), 0);
    allBuffers_.resize(kMaxBuffers);
    alGenBuffers(kMaxBuffers, allBuffers_.data());
    freeBuffers_ = allBuffers_;
    Apply(p);
    Refill(filter, loop_);
  } else {
    alSourcei(source_, AL_BUFFER, static_cast<ALint>(clip_->DeviceBuffer()));
    Apply(p);
  }
  // A voice that starts paused stays in the initial state, not the stopped one, so Update does not
  // take it for finished; clearing the pause later starts it.
  if (!p.paused) alSourcePlay(source_);
  paused_ = p.paused;
}

void AudioVoice::Stop() {
  ReleaseDeviceObjects();
  playing_ = false;
  paused_ = false;
  silentTime_ = 0.0;
}

void AudioVoice::Apply(const VoiceParams& p) {
  alSourcef(source_, AL_GAIN, std::max(0.0f, p.gain));
  alSourcef(source_, AL_PITCH, std::clamp(p.pitch, 0.01f, 8.0f));
  alSource3f(source_, AL_POSITION, p.position[0], p.position[1], p.position[2]);
  if (AudioSystem::Get().hasSourceRadius()) {
    // A source inside its radius is heard from all around; this gives the 2D/3D blend.
    float s = std::clamp(p.spread, 0.0f, 1.0f);
    // The two branches meet at s = 0.5, where both give about 1. For example 0.25 gives 0.71, 0.75
    // gives 2 and 1 gives a million; the tiny term prevents a division by zero there.
    float radius = s <= 0.0f ? 0.0f : (s >= 0.5f ? 1.0f / (2.0f * (1.0f - s) + 1e-6f) : std::sin(static_cast<float>(M_PI) * s));
    alSourcef(source_, AL_SOURCE_RADIUS, radius);
  }
  // A streamed source must not have this flag: OpenAL would repeat the queued chunks and never
  // hand them back. Refill loops by rewinding the decoder instead.
  if (!stream_) alSourcei(source_, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
}

void AudioVoice::Refill(const FilterSettings* filter, bool loop) {
  ALint processed = 0;
  alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
  while (processed-- > 0 && !queued_.empty()) {
    ALuint b = 0;
    alSourceUnqueueBuffers(source_, 1, &b);
    // OpenAL returns the oldest buffer first, so dropping the front keeps queued_ in step with the
    // device queue.
    queued_.pop_front();
    freeBuffers_.push_back(b);
  }
  const int channels = clip_->channels();
  if (filter) {
    biquad_.SetParameters(filter->cutoffFrequency, filter->resonanceQ, clip_->frequency());
    // Filter history left from before it was switched off belongs to other audio and could click.
    // While the filter stays on, its state carries across chunks so that no seam is heard.
    if (!filterWasOn_) biquad_.Reset();
  }
  filterWasOn_ = filter != nullptr;
  // Four chunks of 1024 frames at 44100 Hz are about 93 ms of sound at pitch 1, which is also
  // roughly how late a filter change is heard.
  while (static_cast<int>(queued_.size()) < targetQueued_ && !freeBuffers_.empty() && !decoderEnded_) {
    int64_t start = decoder_->position();
    int got = 0;
    bool rewound = false;
    while (got < kChunkFrames) {
      int n = decoder_->Read(scratch_.data() + static_cast<size_t>(got) * channels, kChunkFrames - got);
      if (n > 0) { got += n; rewound = false; continue; }
      if (!loop || rewound || !decoder_->Rewind()) { decoderEnded_ = true; break; }
      rewound = true;  // a clip that reads nothing after a rewind is empty: stop rather than spin
    }
    // A short last chunk is still queued; with nothing read, no buffer has left the free list yet.
    if (got == 0) break;
    if (filter) biquad_.Process(scratch_.data(), got, channels);
    unsigned b = freeBuffers_.back();
    freeBuffers_.pop_back();
    alBufferData(b, FormatOf(channels), scratch_.data(), static_cast<ALsizei>(got * channels * sizeof(int16_t)),
                 clip_->frequency());
    alSourceQueueBuffers(source_, 1, &b);
    queued_.emplace_back(b, start);
  }
}

void AudioVoice::Update(float dt, const VoiceParams& p, const FilterSettings* filter) {
  if (!playing_) return;
  loop_ = p.loop;
  AudioSystem& sys = AudioSystem::Get();
  if (source_ == 0 || generation_ != sys.deviceGeneration() || !sys.hasDevice()) {
    // Clearing the name also switches time() to the silent clock. The voice stays silent until the
    // next Play, even if a device opens meanwhile.
    source_ = 0;
    // Silent voice: keep the clip's clock running.
    if (!p.paused) silentTime_ += static_cast<double>(dt) * std::max(0.0f, p.pitch);
    const double len = clip_->length();
    if (silentTime_ >= len) {
      if (p.loop && len > 0) silentTime_ = std::fmod(silentTime_, len);
      else playing_ = false;
    }
    return;
  }
  Apply(p);
  // Act on changes only, since alSourcePlay on a source that is already playing restarts it.
  if (p.paused != paused_) {
    if (p.paused) alSourcePause(source_);
    else alSourcePlay(source_);
    paused_ = p.paused;
  }
  ALint state = AL_STOPPED;
  if (stream_) {
    Refill(filter, p.loop);
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    if (state == AL_STOPPED && !paused_) {
      ALint left = 0;
      alGetSourcei(source_, AL_BUFFERS_QUEUED, &left);
      ALint processed = 0;
      alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
      if (!decoderEnded_ || left > processed) {
        // The queue ran dry (a long frame): refill, queue deeper from now on, and go on.
        ++underruns_;
        // The depth goes 4, 6, 8, 10, 12 with repeated underruns and stays raised until the next
        // Play.
        targetQueued_ = std::min(kMaxBuffers, targetQueued_ + 2);
        Refill(filter, p.loop);
        alSourcePlay(source_);
      } else {
        playing_ = false;
        ReleaseDeviceObjects();
      }
    }
  } else {
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    if (state == AL_STOPPED) {
      playing_ = false;
      ReleaseDeviceObjects();
    }
  }
}

float AudioVoice::time() const {
  if (!playing_ || !clip_ || clip_->frequency() <= 0) return 0.0f;
  if (source_ == 0) return static_cast<float>(silentTime_);
  const double rate = clip_->frequency();
  if (!stream_) {
    ALfloat sec = 0;
    alGetSourcef(source_, AL_SEC_OFFSET, &sec);
    return sec;
  }
  if (queued_.empty()) return 0.0f;
  ALint offset = 0;
  alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
  // The offset counts from the front of the queue and may run past the clip's end when looping.
  // With 10000 frames, a front chunk starting at 9216 and an offset of 900, 10116 wraps to frame
  // 116.
  int64_t frame = queued_.front().second + offset;
  if (clip_->samples() > 0) frame %= clip_->samples();
  return static_cast<float>(frame / rate);
}

}  // namespace engine
