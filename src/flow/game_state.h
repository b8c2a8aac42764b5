#pragma once
// The player's live settings, applied to the running game: graphics quality, camera shake, motion
// blur, slow motion, mute, look sensitivity, field of view, sound and music volume. Loaded from
// the save record before the first frame; every change made through a setter is applied, written
// into the record and saved at once. Lives on the long-lived services object.
//
// The player and the camera rig sit in folders above this one, so they are reached through the
// PlayerLink hooks (setSensitivity, setFov), the music through MusicLink::setVolume and the sound
// table's mute through AudioLink::muteSounds.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace engine {
class PostProcessProfile;
}

namespace game {

class GameState : public engine::Component {
 public:
  static inline engine::Ref<GameState> Instance;
  static constexpr int kFrameRateCap = 200;
  static constexpr int kHighQuality = 5;
  static constexpr int kLowQuality = 0;

  // Level data: the profile whose effects the graphics and motion-blur settings switch.
  std::shared_ptr<engine::PostProcessProfile> pp;

  bool graphics = true;
  bool shake = true;
  float cameraShake = 1.0f;  // 1 with shake on, 0 off; every camera shake is scaled by it
  bool blur = true;
  bool slowmo = true;        // a kill slows time for a moment (SlowMotion) while on
  bool muted = false;
  float sensitivity = 1.0f;  // 0 .. 5
  float fov = 1.0f;          // 50 .. 150 once loaded
  float volume = 0.0f;       // 0 .. 1
  float music = 0.0f;        // 0 .. 1

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // Each applies the value (clamped to its range), keeps it and stores it in the save record.
  void SetGraphics(bool b);
  void SetShake(bool b);
  void SetBlur(bool b);
  void SetSlowmo(bool b);
  void SetMuted(bool b);
  void SetSensitivity(float s);
  void SetFov(float f);
  void SetVolume(float s);
  void SetMusic(float s);

  // Re-applies every setting through its setter (each one saves).
  void UpdateSettings();
  // Pushes volume, mute, sensitivity, field of view and music to the running scene, saving nothing.
  void ApplySettings();

  // Beyond the save record, each in its own stored-preference key: the language of the texts
  // on screen ("language": "game" for the game's own, "english"), and the touch controls' size
  // and opacity ("touch": {"size": 1, "opacity": 0.5}). Applied at once and stored.
  static constexpr const char* kLanguageKey = "language";
  static constexpr const char* kTouchKey = "touch";
  std::string language = "game";
  float touchSize = 1.0f;      // 0.7 .. 1.4
  float touchOpacity = 0.5f;   // 0.15 .. 1
  void SetLanguage(const std::string& name);
  void SetTouchSize(float s);
  void SetTouchOpacity(float a);
  // The best run's ghost shown in the levels (Ghost), "ghost": "on" / "off"; on unless stored off.
  static constexpr const char* kGhostKey = "ghost";
  bool ghost = true;
  void SetGhost(bool on);
  static bool GhostsOn();
  // The languages offered, in order, and the name shown for one.
  static const std::vector<std::string>& Languages();
  static std::string LanguageName(const std::string& language);

  bool GetGraphics() const { return graphics; }
  float GetSensitivity() const { return sensitivity; }
  float GetVolume() const { return volume; }
  float GetMusic() const { return music; }
  float GetFov() const { return fov; }
  bool GetMuted() const { return muted; }

 private:
  void CopyFromRecord();
  void Store();
  void LoadOptions();
  void ApplyMute();
  void StoreTouch();
  bool ApplyLanguage(const std::string& name);
};

}  // namespace game
