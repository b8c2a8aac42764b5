/*
 * Creates an engine audio source for each table entry in Awake, then drives those sources through
 * the reference kept in the entry. Calls by name go through Find, and an unknown name or a source
 * that is gone makes them do nothing. The muted flag holds back new sounds, while MuteSounds also
 * changes the listener volume.
 */
#include "audio/audio_manager.h"

#include "flow/audio_link.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/data/registry.h"

namespace game {

namespace {
void SetSourceVolume(Sound* s, float v) {
  if (!s) return;
  if (engine::AudioSource* src = s->source.get()) src->volume = v;
}
}  // namespace

void AudioManager::Awake() {
  Instance = this;
  for (std::vector<Sound>* list : {&sounds, &footsteps, &wallrun, &jumps}) {
    for (Sound& s : *list) {
      // Not started here: a new source would otherwise play as soon as it is enabled.
      engine::AudioSource* src = gameObject()->AddComponent<engine::AudioSource>();
      src->playOnAwake = false;
      src->clip = s.clip;
      src->loop = s.loop;
      src->volume = s.volume;
      src->pitch = s.pitch;
      src->bypassListenerEffects = s.bypass;
      // Stored in the entry itself, so the loops must walk the lists by pointer and reference; a
      // copy would lose the source.
      s.source = src;
    }
  }
  AudioLink::muteSounds.Bind(this, [this](bool b) { MuteSounds(b); });
}

// The bound lambda captures this, so it must not outlive the manager.
void AudioManager::OnDestroy() { AudioLink::muteSounds.Unbind(this); }

Sound* AudioManager::Find(const std::string& n) {
  for (Sound& s : sounds)
    if (s.name == n) return &s;
  return nullptr;
}

void AudioManager::Play(const std::string& n) {
  if (muted && n != "Song") return;
  if (Sound* s = Find(n))
    if (engine::AudioSource* src = s->source.get()) src->Play();
}

void AudioManager::PlayPitched(const std::string& n, float v) {
  if (muted) return;
  // The new pitch replaces the entry's own and stays for later Play calls: v = 0.1 gives 0.9 to
  // 1.1, whatever the table says.
  if (Sound* s = Find(n))
    if (engine::AudioSource* src = s->source.get()) src->pitch = 1.0f + engine::Random::Range(-v, v);
  Play(n);
}

void AudioManager::PlayButton() {
  if (muted) return;
  if (Sound* s = Find("Button"))
    if (engine::AudioSource* src = s->source.get()) src->pitch = 0.8f + engine::Random::Range(-0.03f, 0.03f);
  Play("Button");
}

void AudioManager::Stop(const std::string& n) {
  if (Sound* s = Find(n))
    if (engine::AudioSource* src = s->source.get()) src->Stop();
}

void AudioManager::MuteSounds(bool b) {
  // Sources already playing are not stopped, so unmuting does not restart them.
  engine::AudioListener::volume = b ? 0.0f : 1.0f;
  muted = b;
}

void AudioManager::MuteMusic() { SetSourceVolume(Find("Song"), 0.0f); }
// A fixed level, not the volume the entry had in the table.
void AudioManager::UnmuteMusic() { SetSourceVolume(Find("Song"), 1.15f); }
void AudioManager::SetVolume(float v) { SetSourceVolume(Find("Song"), v); }

void AudioManager::PlayRandom(std::vector<Sound>& list) {
  if (list.empty()) return;
  // With three entries the index must be 0, 1 or 2, so this relies on the integer Range leaving
  // out its upper bound. The check above keeps an empty list from being indexed.
  Sound& s = list[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(list.size())))];
  if (engine::AudioSource* src = s.source.get()) src->Play();
}

void AudioManager::PlayFootStep() {
  if (!muted) PlayRandom(footsteps);
}
void AudioManager::PlayLanding() {
  if (!muted) PlayRandom(wallrun);
}
void AudioManager::PlayJump() {
  if (!muted) PlayRandom(jumps);
}

SB_REGISTER_COMPONENT(AudioManager, engine::Component) {
  SB_FIELD(sounds);
  SB_FIELD(footsteps);
  SB_FIELD(wallrun);
  SB_FIELD(jumps);
  SB_FIELD(muted);
  SB_METHOD(Play);
  SB_METHOD(PlayButton);
  SB_METHOD(Stop);
  SB_METHOD(MuteSounds);
  SB_METHOD(MuteMusic);
  SB_METHOD(UnmuteMusic);
  SB_METHOD(SetVolume);
  SB_METHOD(PlayFootStep);
  SB_METHOD(PlayLanding);
  SB_METHOD(PlayJump);
}

}  // namespace game
