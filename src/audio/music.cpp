#include "audio/music.h"

#include <algorithm>
#include <string>

#include "audio/music_controller.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_file_request.h"
#include "platform/audio/audio_source.h"
#include "platform/core/application.h"
#include "platform/core/time.h"
#include "platform/data/registry.h"
#include "platform/math/mathf.h"

namespace game {

namespace {
std::shared_ptr<engine::AudioClip> Packaged(const char* path) {
  std::string error;
  return engine::AudioClip::Load(path, error);
}

// Takes the clip of a finished request in place of `track`; a missing or unreadable file leaves the
// track as it was (the packaged track loaded at creation is always there). True once finished.
bool Take(std::shared_ptr<engine::AudioFileRequest>& req, std::shared_ptr<engine::AudioClip>& track) {
  if (!req) return true;
  if (!req->isDone()) return false;
  if (req->succeeded() && req->clip()) track = req->clip();
  req.reset();
  return true;
}
}  // namespace

void Music::Awake() {
  Instance = this;
  music_ = GetComponent<engine::AudioSource>();
  if (engine::AudioSource* s = music_.get()) fade_ = s->volume;
  ambient_ = Packaged("Music/ambient");
  intense_ = Packaged("Music/intense");
  battle_ = Packaged("Music/battle");

  // The loose tracks in the data folder, requested all at once; only the ambient one is waited
  // for. The requests serve files inside the game's own folders only.
  const std::string folder = engine::Application::dataPath() + "/Resources/Music";
  ambientReq_ = engine::AudioFileRequest::Start("file:/" + folder + "/ambient.ogg");
  intenseReq_ = engine::AudioFileRequest::Start("file:/" + folder + "/intense.ogg");
  battleReq_ = engine::AudioFileRequest::Start("file:/" + folder + "/battle.ogg");
  loading_ = true;
}

void Music::PollRequests() {
  // The ambient file is waited for; the other two replace their tracks whenever they are read.
  if (loading_ && Take(ambientReq_, ambient_)) {
    loading_ = false;
    if (engine::AudioSource* s = music_.get()) {
      s->spatialBlend = 0.0f;  // the music is heard from everywhere
      s->clip = ambient_;
      s->Play();
    }
  }
  Take(intenseReq_, intense_);
  Take(battleReq_, battle_);
}

void Music::Update() {
  PollRequests();
  engine::AudioSource* s = music_.get();
  if (!s) return;
  fade_ += (desiredVolume_ - fade_) * engine::Mathf::EaseShare(fadeSpeed_, engine::Time::deltaTime);
  // The music-volume setting turns the controller's knob on the same source; the fade works
  // under it, so the setting keeps its effect while the music fades.
  float knob = 1.0f;
  if (auto* c = GetComponent<MusicController>(); c && c->music.get() == s) knob = c->volume();
  s->volume = std::clamp(fade_ * knob, 0.0f, 1.0f);
}

void Music::PlayMusic(int t, float fadeSpeed) {
  fadeSpeed_ = fadeSpeed;
  desiredVolume_ = 1.0f;
  if (t < static_cast<int>(MusicType::Ambient) || t > static_cast<int>(MusicType::Battle)) return;
  if (engine::AudioSource* s = music_.get()) {
    s->clip = track(static_cast<MusicType>(t));
    s->Play();
  }
}

void Music::StopMusic(float fadeSpeed) {
  fadeSpeed_ = fadeSpeed;
  desiredVolume_ = 0.0f;
}

const std::shared_ptr<engine::AudioClip>& Music::track(MusicType t) const {
  switch (t) {
    case MusicType::Intense: return intense_;
    case MusicType::Battle: return battle_;
    default: return ambient_;
  }
}

SB_REGISTER_COMPONENT(Music, engine::Component) {
  // By number (a MusicType, or any other number to raise the volume only) and fade speed.
  t.Method("PlayMusic", static_cast<void (Music::*)(int, float)>(&Music::PlayMusic));
  SB_METHOD(StopMusic);
}

}  // namespace game
