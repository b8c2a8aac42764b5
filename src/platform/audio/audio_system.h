#pragma once
// The audio device and the per-frame work of the audio layer: stream refills,
// source and listener poses, delayed plays, finished file requests. Hooked into
// the World's end of frame; opened on first need and silent when there is no
// device or the null back end was chosen.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioSource;
class AudioListener;
class AudioFileRequest;

// Where the sound goes, chosen once at start: the default output device, or
// nowhere (headless runs). With the null back end every source still keeps its
// time and state; nothing is opened or heard.
enum class AudioBackend { Device, Null };

class AudioSystem {
 public:
  static AudioSystem& Get();

  // Chooses the back end; choosing Null closes an open device.
  void SelectBackend(AudioBackend backend);
  AudioBackend backend() const { return backend_; }

  // Opens the default output device on first need. False (once logged) with the null back end
  // or when no device can be opened: everything then runs silent.
  bool EnsureDevice();
  bool hasDevice() const { return context_ != nullptr; }
  // Bumped at every device open; device objects from an older generation are gone.
  int deviceGeneration() const { return generation_; }
  // Releases every device source and buffer and closes the device (playing sources go on
  // silently). The next play opens it again. The wave-file back end writes its file on close.
  void CloseDevice();
  // Forgets that opening failed, so the next need tries again (tests, device changes).
  void ResetDeviceFailure() { openFailed_ = false; }
  int outputFrequency() const { return outputFrequency_; }
  // The device can spread a source around the listener (AL_EXT_SOURCE_RADIUS).
  bool hasSourceRadius() const { return hasSourceRadius_; }

  // Per-frame work; the World's end-of-frame hook calls it with the unscaled frame time.
  void Update(float unscaledDeltaTime);

  // Device objects (internal to the audio layer).
  unsigned CreateBuffer(const int16_t* samples, int count, int channels, int frequency);
  void DeleteBuffer(unsigned buffer, int generation);
  unsigned CreateSource();
  void DeleteSource(unsigned source, int generation);

  void Register(AudioSource* s);
  void Unregister(AudioSource* s);
  void Register(AudioListener* l);
  void Unregister(AudioListener* l);
  void Track(const std::shared_ptr<AudioFileRequest>& r);
  const std::vector<AudioSource*>& sources() const { return sources_; }
  AudioListener* listener() const;

  // Where the listener is and which way it faces (world space), as of the last update.
  struct Pose {
    float px = 0, py = 0, pz = 0;
    float qx = 0, qy = 0, qz = 0, qw = 1;
  };
  const Pose& listenerPose() const { return listenerPose_; }
  bool listenerPaused() const { return appliedPause_; }

 private:
  AudioSystem();
  void HookIntoWorld();
  void ApplyListenerVolume();

  AudioBackend backend_ = AudioBackend::Device;
  void* device_ = nullptr;
  void* context_ = nullptr;
  bool openFailed_ = false;
  bool hooked_ = false;
  int generation_ = 0;
  int outputFrequency_ = 44100;
  bool hasSourceRadius_ = false;
  bool appliedPause_ = false;
  float appliedVolume_ = -1.0f;
  Pose listenerPose_;
  std::vector<AudioSource*> sources_;
  std::vector<AudioListener*> listeners_;
  std::vector<std::weak_ptr<AudioFileRequest>> requests_;
};

}  // namespace engine
