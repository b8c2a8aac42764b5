#pragma once
// The sound table: named sounds played, stopped and re-pitched by name, three
// lists of variants (footsteps, landings, jumps) played at random, the global
// mute of the sound effects and the volume of the entry named "Song". When it
// is created every entry gets a live audio source on the manager's own object.
// Game code does not call it; level data does (for example a button's click).
#include <string>
#include <vector>

#include "audio/sound.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace game {

class AudioManager : public engine::Component {
 public:
  static inline engine::Ref<AudioManager> Instance;

  // Level data
  std::vector<Sound> sounds;     // the table searched by name
  std::vector<Sound> footsteps;  // variants, never searched by name
  std::vector<Sound> wallrun;    // landing sounds
  std::vector<Sound> jumps;
  bool muted = false;            // sound effects are switched off

  void Awake() override;
  void OnDestroy() override;

  // Plays the first entry named `n`; while muted only "Song" plays.
  void Play(const std::string& n);
  // Unless muted: pitch of the first entry named `n` = 1 + a random number in [-v, v], then Play.
  void PlayPitched(const std::string& n, float v);
  // Unless muted: "Button" at pitch 0.8 +- 0.03.
  void PlayButton();
  void Stop(const std::string& n);
  // Listener volume 0 (true) or 1 (false); muted = b.
  void MuteSounds(bool b);
  void MuteMusic();    // "Song" volume 0
  void UnmuteMusic();  // "Song" volume 1.15
  void SetVolume(float v);  // "Song" volume v
  // Unless muted, one random entry of footsteps, wallrun or jumps.
  void PlayFootStep();
  void PlayLanding();
  void PlayJump();

  // The first entry of `sounds` named `n`, or null.
  Sound* Find(const std::string& n);

 private:
  static void PlayRandom(std::vector<Sound>& list);
};

}  // namespace game
