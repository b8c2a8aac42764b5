// The sound table: sources made from the lists, lookup by exact name, the mute, the "Song"
// volume controls and the random variants.
#include <map>

#include "audio/audio_manager.h"
#include "audio_world.h"
#include "flow/audio_link.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"

namespace game {
namespace {

using nlohmann::json;

// Every test starts from one loaded AudioManager whose table covers the special cases: the name
// "X" twice with different pitches, a looping "Song", and an empty jumps list. A fatal failure in
// SetUp keeps the test body from running, so the bodies use the manager pointer without checking
// it.
class AudioManagerTest : public audiotest::AudioWorld {
 protected:
  void SetUp() override {
    AudioWorld::SetUp();
    const json table = {
        {"name", "Audio"},
        {"components",
         json::array({{{"type", "AudioManager"},
                       {"sounds", json::array({{{"name", "Song"}, {"clip", "Sounds/WindLoop"}, {"loop", true}},
                                               {{"name", "Button"}, {"clip", "Sounds/ButtonClick"}, {"volume", 0.8}},
                                               {{"name", "X"}, {"clip", "Sounds/Pop"}, {"pitch", 1.7}},
                                               {{"name", "X"}, {"clip", "Sounds/Jump"}}})},
                       {"footsteps", json::array({{{"name", "A"}, {"clip", "Sounds/Footstep1"}},
                                                  {{"name", "B"}, {"clip", "Sounds/Footstep2"}}})},
                       {"wallrun", json::array({{{"name", "Land"}, {"clip", "Sounds/Land"}}})},
                       {"jumps", json::array()}}})}};
    std::string error;
    ASSERT_TRUE(Load(json::array({table}), error)) << error;
    am = AudioManager::Instance.get();
    ASSERT_NE(am, nullptr);
  }
  // Finds the index-th entry of that name in the sounds list; footsteps and wallrun are not
  // searched. The counter moves only on a name match, so Source("X", 1) passes Song and Button,
  // counts the first X as 0 and returns the second. Null when there is no such entry.
  engine::AudioSource* Source(const std::string& name, int index = 0) {
    int seen = 0;
    for (Sound& s : am->sounds)
      if (s.name == name && seen++ == index) return s.source.get();
    return nullptr;
  }
  AudioManager* am = nullptr;
};

TEST_F(AudioManagerTest, EveryEntryGetsItsOwnSourceWithItsSettingsAndNoneStarts) {
  // Entries that share a name still get separate sources, and the empty jumps list adds none: 4 +
  // 2 + 1 + 0 = 7.
  EXPECT_EQ(am->gameObject()->GetComponents<engine::AudioSource>().size(), 7u) << "4 sounds, 2 footsteps, 1 landing";
  engine::AudioSource* song = Source("Song");
  ASSERT_NE(song, nullptr);
  EXPECT_TRUE(song->loop);
  EXPECT_EQ(song->clip->name(), am->sounds[0].clip->name());
  EXPECT_FLOAT_EQ(Source("Button")->volume, 0.8f);
  EXPECT_FLOAT_EQ(Source("X")->pitch, 1.7f);
  // Frames are run first so that a source starting late, on its first update, would be caught too.
  // Song's loop flag must not start it either.
  Frames(2);
  for (auto* s : am->gameObject()->GetComponents<engine::AudioSource>()) EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioManagerTest, MutedTableStillStartsTheSongButNoOtherSound) {
  am->MuteSounds(true);
  EXPECT_TRUE(am->muted);
  EXPECT_FLOAT_EQ(engine::AudioListener::volume, 0.0f);
  am->Play("Button");
  am->PlayPitched("X", 0.5f);
  am->PlayButton();
  am->PlayFootStep();
  am->PlayLanding();
  // Walks every source on the object, so the footstep and landing variants are covered along with
  // the named sounds.
  for (auto* s : am->gameObject()->GetComponents<engine::AudioSource>()) EXPECT_FALSE(s->isPlaying());
  EXPECT_FLOAT_EQ(Source("X")->pitch, 1.7f) << "a muted PlayPitched leaves the pitch alone";
  EXPECT_FLOAT_EQ(Source("Button")->pitch, 1.0f);
  // "Song" is the one name the mute lets through. With the listener at 0 it runs silently, so
  // lifting the mute makes it heard without another Play.
  am->Play("Song");
  EXPECT_TRUE(Source("Song")->isPlaying());
  // Stop acts while muted too.
  am->Stop("Song");
  EXPECT_FALSE(Source("Song")->isPlaying());

  // The settings reach the mute through flow's hook, without naming the audio folder.
  AudioLink::muteSounds(false);
  EXPECT_FALSE(am->muted);
  EXPECT_FLOAT_EQ(engine::AudioListener::volume, 1.0f);
  am->Play("Button");
  EXPECT_TRUE(Source("Button")->isPlaying());
}

TEST_F(AudioManagerTest, OnlyTheFirstEntryOfANameIsPlayedPitchedOrStopped) {
  am->PlayPitched("X", 0.0f);
  // The entry's own 1.7 is overwritten, not used as the centre of the pitch.
  EXPECT_FLOAT_EQ(Source("X", 0)->pitch, 1.0f) << "PlayPitched with 0 sets the pitch to exactly 1";
  EXPECT_TRUE(Source("X", 0)->isPlaying());
  EXPECT_FLOAT_EQ(Source("X", 1)->pitch, 1.0f);
  EXPECT_FALSE(Source("X", 1)->isPlaying());
  // Started by hand so that Stop has a second running "X" to leave alone; otherwise the check on
  // it below could not hold.
  Source("X", 1)->Play();
  am->Stop("X");
  EXPECT_FALSE(Source("X", 0)->isPlaying());
  EXPECT_TRUE(Source("X", 1)->isPlaying());

  am->Play("x");  // names are case-sensitive; unknown names are ignored by every call
  am->Stop("Nothing");
  am->PlayPitched("Nothing", 1.0f);
  am->SetVolume(0.4f);
  EXPECT_FLOAT_EQ(Source("Song")->volume, 0.4f);
  am->UnmuteMusic();
  // UnmuteMusic sets a fixed volume and does not bring back the 0.4 given just before. The value
  // lies above 1 and is expected unclamped on the source.
  EXPECT_FLOAT_EQ(Source("Song")->volume, 1.15f);
  am->MuteMusic();
  EXPECT_FLOAT_EQ(Source("Song")->volume, 0.0f);
}

TEST_F(AudioManagerTest, ButtonAndPitchedPlaysStayInTheirPitchRanges) {
  for (int i = 0; i < 50; ++i) {
    am->PlayButton();
    // The pitch is drawn at random, so the range is checked over 50 plays. Button stays within
    // 0.03 of 0.8, and PlayPitched within its argument of 1, here 0.8 to 1.2, whatever pitch the
    // entry was given. The 1e-6 allows for float rounding.
    EXPECT_NEAR(Source("Button")->pitch, 0.8f, 0.03f + 1e-6f);
    am->PlayPitched("X", 0.2f);
    EXPECT_NEAR(Source("X")->pitch, 1.0f, 0.2f + 1e-6f);
  }
}

TEST_F(AudioManagerTest, FootstepsDrawEachOfTwoVariantsAboutHalfTheTime) {
  // A fixed seed makes the counts below the same on every run.
  engine::Random::InitState(7);
  std::map<std::string, int> counts;
  for (int i = 0; i < 400; ++i) {
    // A footstep started by the previous call may still be playing, and would be counted again for
    // this one.
    for (Sound& s : am->footsteps) s.source->Stop();
    am->PlayFootStep();
    for (Sound& s : am->footsteps)
      if (s.source->isPlaying()) counts[s.name] += 1;
  }
  EXPECT_EQ(counts["A"] + counts["B"], 400) << "exactly one variant per call";
  // For 400 fair draws the standard deviation is 10, so 40 leaves four of them: wide enough for
  // chance, narrow enough to catch a variant that is clearly preferred.
  EXPECT_NEAR(counts["A"], 200, 40);
  am->PlayLanding();
  EXPECT_TRUE(am->wallrun[0].source->isPlaying()) << "landings come from the wallrun list";
  am->PlayJump();  // an empty list plays nothing
}

TEST_F(AudioManagerTest, ABadSoundEntryNamesItsKey) {
  std::string error;
  // The misspelt key has to fail the load and appear in the error. If it were skipped, the sound
  // would quietly keep its default volume.
  const json bad = {{"name", "Bad"},
                    {"components", json::array({{{"type", "AudioManager"},
                                                 {"sounds", json::array({{{"name", "A"}, {"volme", 1}}})}}})}};
  EXPECT_FALSE(Load(json::array({bad}), error));
  EXPECT_NE(error.find("volme"), std::string::npos) << error;
}

}  // namespace
}  // namespace game
