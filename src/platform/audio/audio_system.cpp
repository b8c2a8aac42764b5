/*
 * Opens an OpenAL output on first need and updates the registered sources at each end of frame.
 * EnsureDevice makes the context that the buffer, source and volume calls depend on; without it
 * they return 0 or do nothing, while Update still reaches the sources. Each successful open raises
 * generation_, and the delete calls compare it with the caller's number to tell current handles
 * from old ones.
 */
#include "platform/audio/audio_system.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>

#include "platform/audio/audio_file_request.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/core/application.h"
#include "platform/core/game_object.h"
#include "platform/core/global_reset.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"

namespace engine {

AudioSystem& AudioSystem::Get() {
  // Never destroyed: clips and sources may outlive static destruction order.
  static AudioSystem* system = new AudioSystem();
  return *system;
}

AudioSystem::AudioSystem() = default;

void AudioSystem::HookIntoWorld() {
  // EnsureDevice, Register and Track all come through here, so without this guard Update would be
  // hooked in again and run several times a frame.
  if (hooked_) return;
  hooked_ = true;
  World::Hooks h;
  h.endFrame = [this] { Update(Time::unscaledDeltaTime); };
  World::Get().AddHooks(h);
  World::Get().onSceneUnloading().push_back([this](Scene*) {
    // Sources of the scene stop as their components go; drop finished requests now.
    requests_.erase(std::remove_if(requests_.begin(), requests_.end(),
                                   [](const std::weak_ptr<AudioFileRequest>& w) { return w.expired(); }),
                    requests_.end());
  });
}

void AudioSystem::SelectBackend(AudioBackend backend) {
  // Only Null acts at once; going back to Device opens nothing until the next EnsureDevice.
  if (backend == AudioBackend::Null && context_) CloseDevice();
  backend_ = backend;
}

bool AudioSystem::EnsureDevice() {
  HookIntoWorld();
  if (context_) {
    ApplyListenerVolume();
    return true;
  }
  if (backend_ == AudioBackend::Null || openFailed_) return false;
  ALCdevice* dev = alcOpenDevice(nullptr);
  if (!dev) {
    // Remembered so that later calls return false at once instead of retrying and logging on every
    // play.
    openFailed_ = true;
    Log::Warning("Audio: no output device could be opened; the game runs silent");
    return false;
  }
  ALCcontext* ctx = alcCreateContext(dev, nullptr);
  if (!ctx || !alcMakeContextCurrent(ctx)) {
    // A context that exists but could not be made current must go before its device is closed.
    if (ctx) alcDestroyContext(ctx);
    alcCloseDevice(dev);
    openFailed_ = true;
    Log::Warning("Audio: the output device gave no context; the game runs silent");
    return false;
  }
  device_ = dev;
  context_ = ctx;
  ++generation_;
  ALCint freq = 44100;
  alcGetIntegerv(dev, ALC_FREQUENCY, 1, &freq);
  outputFrequency_ = freq;
  hasSourceRadius_ = alIsExtensionPresent("AL_EXT_SOURCE_RADIUS") == AL_TRUE;
  alDistanceModel(AL_NONE);  // AudioSource computes its own distance attenuation
  alDopplerFactor(0.0f);
  // Lies outside the 0 to 1 range of real volumes, so the call below is sure to set the gain on
  // the new context.
  appliedVolume_ = -1.0f;
  appliedPause_ = false;
  ApplyListenerVolume();
  return true;
}

void AudioSystem::ApplyListenerVolume() {
  if (!context_) return;
  // A volume of 1.5 is applied as 1.0, and mute wins over any volume.
  float vol = AudioListener::mute ? 0.0f : std::clamp(AudioListener::volume, 0.0f, 1.0f);
  if (vol != appliedVolume_) {
    alListenerf(AL_GAIN, vol);
    appliedVolume_ = vol;
  }
}

void AudioSystem::CloseDevice() {
  if (!context_) return;
  // Sources let go first, while the context is still current and AL calls can reach it.
  for (AudioSource* s : sources_) s->DropDevice();
  // Clip buffers of this generation are deleted with the context.
  alcMakeContextCurrent(nullptr);
  // The order matters: a context is released from current before it is destroyed, and destroyed
  // before its device closes.
  alcDestroyContext(static_cast<ALCcontext*>(context_));
  alcCloseDevice(static_cast<ALCdevice*>(device_));
  context_ = nullptr;
  device_ = nullptr;
}

// The count covers single samples over all channels: 1024 stereo frames are 2048 samples, or 4096
// bytes.
unsigned AudioSystem::CreateBuffer(const int16_t* samples, int count, int channels, int frequency) {
  if (!context_) return 0;
  ALuint b = 0;
  alGenBuffers(1, &b);
  alBufferData(b, channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, samples,
               static_cast<ALsizei>(count * sizeof(int16_t)), frequency);
  return b;
}

void AudioSystem::DeleteBuffer(unsigned buffer, int generation) {
  // After a reopen the same number may name a new buffer, so a handle of generation 1 is ignored
  // once generation_ is 2.
  if (!context_ || generation != generation_ || buffer == 0) return;
  ALuint b = buffer;
  alDeleteBuffers(1, &b);
}

unsigned AudioSystem::CreateSource() {
  if (!context_) return 0;
  ALuint s = 0;
  alGenSources(1, &s);
  if (alGetError() != AL_NO_ERROR) return 0;
  return s;
}

void AudioSystem::DeleteSource(unsigned source, int generation) {
  if (!context_ || generation != generation_ || source == 0) return;
  ALuint s = source;
  alDeleteSources(1, &s);
}

void AudioSystem::Register(AudioSource* s) {
  HookIntoWorld();
  // A second registration is ignored, so a source gets one update per frame. The list holds plain
  // pointers and owns nothing.
  if (std::find(sources_.begin(), sources_.end(), s) == sources_.end()) sources_.push_back(s);
}
void AudioSystem::Unregister(AudioSource* s) { sources_.erase(std::remove(sources_.begin(), sources_.end(), s), sources_.end()); }
void AudioSystem::Register(AudioListener* l) {
  HookIntoWorld();
  if (std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) listeners_.push_back(l);
}
void AudioSystem::Unregister(AudioListener* l) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), l), listeners_.end());
}
void AudioSystem::Track(const std::shared_ptr<AudioFileRequest>& r) {
  HookIntoWorld();
  // Held weakly: tracking does not keep a request alive.
  requests_.push_back(r);
}

AudioListener* AudioSystem::listener() const {
  // With several active listeners, the one registered first wins.
  for (AudioListener* l : listeners_)
    if (l->isActiveAndEnabled()) return l;
  return nullptr;
}

void AudioSystem::Update(float dt) {
  // Finished requests report on the main thread (the log is not for worker threads).
  for (auto it = requests_.begin(); it != requests_.end();) {
    auto r = it->lock();
    if (!r || r->isDone()) it = requests_.erase(it);  // isDone() logs a failure once
    else ++it;
  }
  // With no active listener the last pose stays in place.
  if (AudioListener* l = listener()) {
    Vector3 p = l->transform()->position();
    Quaternion q = l->transform()->rotation();
    listenerPose_ = Pose{p.x, p.y, p.z, q.x, q.y, q.z, q.w};
  }
  ApplyListenerVolume();
  appliedPause_ = AudioListener::pause;
  std::vector<AudioSource*> snapshot = sources_;  // a source may stop and remove others
  // The lookup compares pointers only, so a source removed earlier in this loop is never
  // dereferenced. One added during the loop waits for the next frame.
  for (AudioSource* s : snapshot)
    if (std::find(sources_.begin(), sources_.end(), s) != sources_.end()) s->AudioUpdate(dt);
}

SB_GLOBAL_RESET(AudioBackend) {
  // A device left open would carry its clock and its recording (the wave back end) into the next run.
  AudioSystem::Get().CloseDevice();
  AudioSystem::Get().SelectBackend(AudioBackend::Device);
}

}  // namespace engine
