#include "flow/game_state.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

#include "flow/audio_link.h"
#include "flow/ghost.h"
#include "flow/music_link.h"
#include "flow/player_link.h"
#include "flow/save_manager.h"
#include "flow/slow_motion.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/input/input_devices.h"
#include "platform/input/touch_controls.h"
#include "platform/ui/text_table.h"
#include "platform/data/registry.h"
#include "platform/fx/camera_shaker.h"
#include "platform/render/post_process_profile.h"
#include "platform/render/quality_settings.h"

namespace game {

void GameState::Awake() {
  Instance = this;
  engine::Application::targetFrameRate = kFrameRateCap;
  // The save manager before it on the services object has read the record already; taking the
  // values now means a camera rig that starts before this holder applies the stored values too.
  CopyFromRecord();
  LoadOptions();
}

// The copy must come before UpdateSettings: its first setter already writes all nine fields back,
// and stale ones would overwrite the record.
void GameState::Start() {
  CopyFromRecord();
  UpdateSettings();
}

// Only the holder that Instance still names clears it; an older one destroyed after a newer one
// woke leaves the newer reference alone.
void GameState::OnDestroy() {
  if (Instance.get() == this) Instance.reset();
}

// Without a save manager the fields keep the values they have.
void GameState::CopyFromRecord() {
  SaveManager* save = SaveManager::Instance.get();
  if (!save) return;
  const PlayerSave& s = save->state;
  graphics = s.graphics;
  shake = s.cameraShake;
  blur = s.motionBlur;
  slowmo = s.slowmo;
  muted = s.muted;
  sensitivity = s.sensitivity;
  music = s.music;
  volume = s.volume;
  fov = s.fov;
}

// Without a save manager a changed setting still applies, but lasts only as long as this object.
void GameState::Store() {
  SaveManager* save = SaveManager::Instance.get();
  if (!save) return;
  PlayerSave& s = save->state;
  s.graphics = graphics;
  s.cameraShake = shake;
  s.motionBlur = blur;
  s.slowmo = slowmo;
  s.muted = muted;
  s.sensitivity = sensitivity;
  s.fov = fov;
  s.volume = volume;
  s.music = music;
  save->Save();
}

// Motion blur sits in the same profile but is left to SetBlur. The quality level is set even when
// no profile is assigned.
void GameState::SetGraphics(bool b) {
  graphics = b;
  if (engine::PostProcessProfile* p = pp.get()) {
    p->ambientOcclusion.enabled = b;
    p->lensDistortion.enabled = b;
    p->bloom.enabled = b;
  }
  engine::QualitySettings::SetQualityLevel(b ? kHighQuality : kLowQuality);
  Store();
}

void GameState::SetShake(bool b) {
  shake = b;
  cameraShake = b ? 1.0f : 0.0f;
  engine::CameraShaker::globalScale = cameraShake;
  Store();
}

void GameState::SetBlur(bool b) {
  blur = b;
  if (engine::PostProcessProfile* p = pp.get()) p->motionBlur.enabled = b;
  Store();
}

void GameState::SetSlowmo(bool b) {
  slowmo = b;
  // Switched off in the middle of one (the settings screen opens from the pause menu, which has
  // ended it already; the console or a script might not have): normal speed at once.
  if (!b) SlowMotion::CancelRunning();
  Store();
}

// The field must change before ApplyMute, which reads it rather than taking an argument.
void GameState::SetMuted(bool b) {
  muted = b;
  ApplyMute();
  Store();
}

void GameState::ApplyMute() {
  // The sound table keeps its own flag (it then plays no effects); its switch also sets the
  // listener's volume to 0 or 1, so the player's volume is put back after it. The listener's
  // mute is what silences everything, music too.
  AudioLink::muteSounds(muted);
  engine::AudioListener::volume = volume;
  engine::AudioListener::mute = muted;
}

void GameState::SetSensitivity(float s) {
  sensitivity = std::clamp(s, 0.0f, 5.0f);
  PlayerLink::setSensitivity(sensitivity);
  Store();
}

// With no record loaded the field's initial 1 comes through here from Start and becomes 50, the
// lower bound.
void GameState::SetFov(float f) {
  fov = std::clamp(f, 50.0f, 150.0f);
  PlayerLink::setFov(fov);
  Store();
}

// Mute is a separate listener flag, so moving the volume while muted stays silent and the new
// level is heard after unmuting.
void GameState::SetVolume(float s) {
  volume = std::clamp(s, 0.0f, 1.0f);
  engine::AudioListener::volume = volume;
  Store();
}

void GameState::SetMusic(float s) {
  music = std::clamp(s, 0.0f, 1.0f);
  MusicLink::setVolume(music);
  Store();
}

// Passing each field to its own setter also clamps values read from the record: a stored
// sensitivity of 7 becomes 5. SetMuted must follow SetVolume, because it puts back the volume that
// one has clamped.
void GameState::UpdateSettings() {
  SetGraphics(graphics);
  SetSensitivity(sensitivity);
  SetMusic(music);
  SetVolume(volume);
  SetFov(fov);
  SetShake(shake);
  SetSlowmo(slowmo);
  SetBlur(blur);
  SetMuted(muted);
}

// Nothing is clamped here; the values rely on having passed through the setters before. Graphics,
// shake, blur and slow motion are not pushed again.
void GameState::ApplySettings() {
  ApplyMute();
  PlayerLink::setSensitivity(sensitivity);
  PlayerLink::setFov(fov);
  MusicLink::setVolume(music);
}

const std::vector<std::string>& GameState::Languages() {
  static const std::vector<std::string> names{"game", "english"};
  return names;
}

std::string GameState::LanguageName(const std::string& language) {
  return language == "english" ? "English" : "Game texts";
}

// The file is read into a local table that replaces the current one only on success, so an unknown
// name or a failed read returns false with the texts in use unchanged.
bool GameState::ApplyLanguage(const std::string& name) {
  if (name == "game") {
    engine::TextTable::Clear();
    return true;
  }
  if (name != "english") return false;
  std::map<std::string, std::string> table;
  std::string title, error;
  if (!engine::TextTable::Read("lang/english.json", table, title, error)) {
    engine::Log::Warning("Language: " + error + " (the game's own texts stay)");
    return false;
  }
  engine::TextTable::Use(std::move(table));
  return true;
}

// The field and the stored key change only after the language has been applied, so a failed choice
// is not remembered.
void GameState::SetLanguage(const std::string& name) {
  if (!ApplyLanguage(name)) {
    engine::Log::Warning("Language: no language \"" + name + "\"");
    return;
  }
  language = name;
  engine::Prefs::SetString(kLanguageKey, language);
  engine::Prefs::Save();
}

void GameState::SetTouchSize(float s) {
  touchSize = std::clamp(s, engine::TouchControls::kMinSize, engine::TouchControls::kMaxSize);
  engine::InputDevices::touchControls().SetPlayerSize(touchSize);
  StoreTouch();
}

void GameState::SetTouchOpacity(float a) {
  touchOpacity = std::clamp(a, engine::TouchControls::kMinOpacity, 1.0f);
  engine::InputDevices::touchControls().SetPlayerOpacity(touchOpacity);
  StoreTouch();
}

bool GameState::GhostsOn() { return engine::Prefs::GetString(kGhostKey, "on") != "off"; }

void GameState::SetGhost(bool on) {
  ghost = on;
  engine::Prefs::SetString(kGhostKey, on ? "on" : "off");
  engine::Prefs::Save();
  if (Ghost* g = Ghost::Instance.get()) g->SetShown(on);
}

// Both values are written whichever one changed, since they share one key. The spelling and order
// must match the pattern LoadOptions scans for.
void GameState::StoreTouch() {
  std::ostringstream text;
  text << "{\"size\": " << touchSize << ", \"opacity\": " << touchOpacity << "}";
  engine::Prefs::SetString(kTouchKey, text.str());
  engine::Prefs::Save();
}

void GameState::LoadOptions() {
  ghost = GhostsOn();
  // With no choice stored yet, the system's language picks: the game's own texts for a Chinese
  // reader, English for everyone else. Nothing is stored until the player chooses.
  const std::string firstStart = engine::Application::IsChinese(engine::Application::SystemLanguage()) ? "game" : "english";
  const std::string stored = engine::Prefs::GetString(kLanguageKey, firstStart);
  language = ApplyLanguage(stored) ? stored : "game";
  engine::TouchControls& touch = engine::InputDevices::touchControls();
  touchOpacity = touch.opacity();
  touchSize = 1.0f;
  if (engine::Prefs::HasKey(kTouchKey)) {
    // {"size": S, "opacity": A}, as StoreTouch writes it; anything unreadable keeps the layout's own.
    const std::string t = engine::Prefs::GetString(kTouchKey);
    float size = 0.0f, opacity = 0.0f;
    if (std::sscanf(t.c_str(), " {\"size\": %f, \"opacity\": %f}", &size, &opacity) == 2 && std::isfinite(size) &&
        std::isfinite(opacity)) {
      touchSize = std::clamp(size, engine::TouchControls::kMinSize, engine::TouchControls::kMaxSize);
      touchOpacity = std::clamp(opacity, engine::TouchControls::kMinOpacity, 1.0f);
      touch.SetPlayerOpacity(touchOpacity);
    } else {
      engine::Log::Warning("Touch options: the stored text is ignored: " + (t.size() > 80 ? t.substr(0, 80) + "..." : t));
    }
  }
  touch.SetPlayerSize(touchSize);
}

SB_REGISTER_COMPONENT(GameState, engine::Component) {
  SB_FIELD(pp);
  SB_METHOD(SetGraphics);
  SB_METHOD(SetShake);
  SB_METHOD(SetBlur);
  SB_METHOD(SetSlowmo);
  SB_METHOD(SetGhost);
  SB_METHOD(SetMuted);
  SB_METHOD(SetSensitivity);
  SB_METHOD(SetFov);
  SB_METHOD(SetVolume);
  SB_METHOD(SetMusic);
  SB_METHOD(SetLanguage);
  SB_METHOD(SetTouchSize);
  SB_METHOD(SetTouchOpacity);
  SB_METHOD(UpdateSettings);
  SB_METHOD(ApplySettings);
}

}  // namespace game
