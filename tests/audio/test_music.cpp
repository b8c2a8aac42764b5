// The music player, the filter and volume knob of the music output, and the speed-driven filter
// target.
#include <chrono>
#include <filesystem>
#include <thread>

#include "../platform/audio/audio_test_util.h"
#include "audio/control_music.h"
#include "audio/music.h"
#include "audio/music_controller.h"
#include "audio_world.h"
#include "flow/music_link.h"
#include "flow/game_manager.h"
#include "flow/player_link.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_low_pass_filter.h"
#include "platform/audio/audio_source.h"
#include "platform/core/application.h"
#include "platform/core/game_object.h"
#include "platform/data/assets.h"
#include "platform/data/registry.h"
#include "platform/physics/rigidbody.h"

namespace game {
namespace {

using nlohmann::json;

// The source starts at volume 0 with playOnAwake off, so whatever a test later hears was started
// and faded in by the Music component. The controller is optional because it scales the source's
// volume by the music setting; tests of the bare fade leave it out.
json MusicObject(bool withController) {
  json comps = json::array({{{"type", "AudioSource"}, {"loop", true}, {"volume", 0}, {"playOnAwake", false}},
                            {{"type", "AudioLowPassFilter"}, {"cutoffFrequency", 440}},
                            {{"type", "Music"}}});
  if (withController) comps.push_back({{"type", "MusicController"}, {"music", "Music"}});
  return {{"name", "Music"}, {"components", comps}};
}

// Call Build first, since it sets the music pointer, and then WaitForLoad wherever the test
// depends on the ambient track playing.
class MusicTest : public audiotest::AudioWorld {
 protected:
  void Build(bool withController = false) {
    // Without this, clips cached by an earlier test could be served again, although a test may
    // have pointed the data path at another folder just before.
    engine::Assets::ClearCaches();
    std::string error;
    ASSERT_TRUE(Load(json::array({MusicObject(withController)}), error)) << error;
    music = Music::Instance.get();
    ASSERT_NE(music, nullptr);
  }
  // Frames until the ambient file has been read (a worker thread reads it).
  void WaitForLoad() {
    // The wait is bounded, at 500 passes of at least 2 ms each, so a load that hangs fails the
    // test instead of blocking it. Each pass also advances game time by 1/60 s, so the fade has
    // already moved by an unknown amount when this returns; tests that need an exact volume let it
    // settle first.
    for (int i = 0; i < 500 && music->loading(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      Frames(1);
    }
    ASSERT_FALSE(music->loading());
  }
  Music* music = nullptr;
};

TEST_F(MusicTest, PackagedTracksAreReadyAtOnceAndTheLooseAmbientFileThenPlays) {
  Build();
  // Holding the first clip keeps it alive, so the pointer comparison after the load can't be
  // fooled by a new clip at the same address.
  std::shared_ptr<engine::AudioClip> packaged = music->track(MusicType::Ambient);
  ASSERT_NE(packaged, nullptr);
  EXPECT_FALSE(packaged->loadFailed());
  for (MusicType t : {MusicType::Intense, MusicType::Battle}) EXPECT_FALSE(music->track(t)->loadFailed());
  EXPECT_FALSE(music->source()->isPlaying()) << "nothing plays before the loose ambient file is in";
  WaitForLoad();
  EXPECT_NE(music->track(MusicType::Ambient), packaged) << "the data folder's file replaced the packaged track";
  EXPECT_EQ(music->source()->clip, music->track(MusicType::Ambient));
  EXPECT_TRUE(music->source()->isPlaying());
  EXPECT_FLOAT_EQ(music->source()->spatialBlend, 0.0f);
  EXPECT_GT(music->source()->clip->length(), 60.0f);
}

TEST_F(MusicTest, AMissingLooseFileKeepsThePackagedTrack) {
  // A data folder whose packaged ambient track is a WAV and which has no OGG files at all.
  const std::string dir = sbtest::FreshPrefsFolder() + "-data";
  std::filesystem::create_directories(dir + "/Resources/Music");
  audiotest::WriteTone(dir + "/Resources/Music/ambient.wav", 330.0, 0.5);
  // The path has to change before Build, because the tracks are looked up when the Music object is
  // loaded.
  engine::Application::SetDataPath(dir);
  Build();
  std::shared_ptr<engine::AudioClip> packaged = music->track(MusicType::Ambient);
  ASSERT_FALSE(packaged->loadFailed());
  WaitForLoad();
  EXPECT_EQ(music->track(MusicType::Ambient), packaged);
  EXPECT_EQ(music->source()->clip, packaged) << "the request failed: the packaged track plays instead of nothing";
  EXPECT_TRUE(music->source()->isPlaying());
  ASSERT_NE(music->track(MusicType::Battle), nullptr) << "a track with neither file is a silent clip, not null";
  // Switching to a track that has no file still goes through: the source takes the failed clip and
  // doesn't stay on the ambient one.
  music->PlayMusic(MusicType::Battle, 1.0f);
  EXPECT_TRUE(music->source()->clip->loadFailed());
  std::filesystem::remove_all(dir);
}

TEST_F(MusicTest, VolumeEasesToItsTargetAndPlayMusicSwitchesOnlyForKnownTracks) {
  Build();
  WaitForLoad();
  // 600 frames of 0.05 s are 30 s of game time, enough to hide where the fade stood after the
  // load.
  Frames(600, 0.05f);
  EXPECT_NEAR(music->source()->volume, 0.7f, 1e-3f) << "settles at 0.7 with the initial values";

  const auto playing = music->source()->clip;
  // Only the track choice is ignored for an unknown number; the call still sets the target volume
  // to 1 and the fade speed to 2.
  music->PlayMusic(7, 2.0f);
  EXPECT_FLOAT_EQ(music->desiredVolume(), 1.0f);
  EXPECT_FLOAT_EQ(music->fadeSpeed(), 2.0f);
  EXPECT_EQ(music->source()->clip, playing) << "a value outside the enumeration keeps the track";
  // From 0.7 toward 1 at rate 2, six steps leave (58/60)^6, about 0.816, of the gap of 0.3, so the
  // volume reaches about 0.755.
  Frames(1, 0.1f);
  // A 1/60 s frame would ease by fadeSpeed / 60; a frame of 0.1 s by that compounded six times.
  EXPECT_NEAR(music->source()->volume, 0.7f + 0.3f * (1.0f - std::pow(1.0f - 2.0f / 60.0f, 6.0f)), 1e-4f);

  // As level data calls it: by name, with the track's number and the fade speed.
  ASSERT_TRUE(engine::CallMethod(music, "PlayMusic", engine::MethodArgs{static_cast<int>(MusicType::Battle), 1.0f}));
  EXPECT_EQ(music->source()->clip, music->track(MusicType::Battle));
  EXPECT_TRUE(music->source()->isPlaying());

  const float before = music->source()->volume;
  // The argument is the fade speed, so 0 means no easing at all, even over 3 s of frames.
  music->StopMusic(0.0f);
  Frames(60, 0.05f);
  EXPECT_FLOAT_EQ(music->source()->volume, before) << "StopMusic(0) leaves the volume where it is";
  music->StopMusic(1.0f);
  Frames(600, 0.05f);
  EXPECT_LT(music->source()->volume, 1e-3f);
  EXPECT_TRUE(music->source()->isPlaying()) << "the source fades to silence without stopping";
}

TEST_F(MusicTest, TheMusicVolumeSettingScalesTheFadedMusic) {
  Build(true);
  MusicController* controller = MusicController::Instance.get();
  ASSERT_NE(controller, nullptr);
  WaitForLoad();
  // The call writes 0.5 straight to the source, which is why it is checked before any frame runs.
  // The following frames replace it with the product of fade and setting, 0.7 * 0.5 = 0.35.
  MusicLink::setVolume(0.5f);  // the settings' plain call
  EXPECT_FLOAT_EQ(music->source()->volume, 0.5f);
  Frames(600, 0.05f);
  EXPECT_NEAR(music->source()->volume, 0.35f, 1e-3f) << "the fade's 0.7 under the setting's 0.5";
  controller->UpdateMusic(3.0f);
  EXPECT_FLOAT_EQ(controller->volume(), 1.0f) << "held within 0 to 1";
  // One frame is enough here: the fade already rests at 0.7 and the setting itself isn't eased.
  Frames(1);
  EXPECT_NEAR(music->source()->volume, 0.7f, 1e-3f);
}

TEST_F(MusicTest, TheFilterEasesTowardItsTargetAtRateTwo) {
  Build(true);
  MusicController* controller = MusicController::Instance.get();
  engine::AudioLowPassFilter* lowpass = controller->lowpass();
  ASSERT_NE(lowpass, nullptr);
  EXPECT_FLOAT_EQ(controller->desiredFreq(), 440.0f);
  // SetFreq takes a share of 22000 Hz and moves only the target; the filter's cutoff follows in
  // later frames. After the 0.1 s frame below it has covered about 18.4% of the way, from 440 to
  // roughly 4408 Hz.
  controller->SetFreq(1.0f);
  EXPECT_FLOAT_EQ(controller->desiredFreq(), 22000.0f);
  Frames(1, 0.1f);
  EXPECT_NEAR(lowpass->cutoffFrequency, 440.0f + (22000.0f - 440.0f) * (1.0f - std::pow(1.0f - 2.0f / 60.0f, 6.0f)), 0.05f);
  Frames(300, 0.05f);
  EXPECT_NEAR(lowpass->cutoffFrequency, 22000.0f, 1.0f);
  // 0.02 * 22000 = 440 Hz, the same target the controller starts with.
  MusicLink::setFreq(0.02f);  // what the level loader asks at level start
  EXPECT_FLOAT_EQ(controller->desiredFreq(), 440.0f);
}

// The target is a share of the full cutoff, 0.02 for muffled and 1 for open, not a frequency in
// Hz.
struct SpeedCase {
  float speed;
  bool playing;
  bool dead;
  float target;
};

class ControlMusicTest : public MusicTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(ControlMusicTest, FilterOpensOnlyAboveFifteenDuringPlay) {
  const SpeedCase c = GetParam();
  Build(true);
  std::string error;
  // This second load adds to the scene Build filled, so the controller from there is still present
  // for the last check. Gravity is off because a fall during the frame would lift the 15.0 case
  // over the limit.
  ASSERT_TRUE(Load(json::array({{{"name", "GameManager"}, {"components", json::array({{{"type", "GameManager"}}})}},
                                {{"name", "Body"},
                                 {"components", json::array({{{"type", "Rigidbody"}, {"useGravity", false}}})}},
                                {{"name", "ControlMusic"}, {"components", json::array({{{"type", "ControlMusic"}}})}}}),
                   error))
      << error;
  auto* rb = Find("Body")->GetComponent<engine::Rigidbody>();
  PlayerLink::rb = rb;
  GameManager::Instance->playing = c.playing;
  GameManager::Instance->playerDead = c.dead;
  // The speed is the full 3D velocity's length.
  rb->SetVelocity(engine::Vector3(0.6f, 0.0f, 0.8f) * c.speed);
  EXPECT_FLOAT_EQ(ControlMusic::Target(), c.target);
  auto* control = Find("ControlMusic")->GetComponent<ControlMusic>();
  // The eased value starts at 0, not at 0.02. With a target of 1 it reaches 1 - (55/60)^6, about
  // 0.407, and is handed to the controller as about 8948 Hz; the filter then eases toward that in
  // turn.
  Frames(1, 0.1f);
  EXPECT_NEAR(control->desiredFreq(), c.target * (1.0f - std::pow(1.0f - 5.0f / 60.0f, 6.0f)), 1e-5f)
      << "a frame of 0.1 s eases as six 1/60 s frames of rate 5 would";
  EXPECT_NEAR(MusicController::Instance->desiredFreq(), control->desiredFreq() * 22000.0f, 0.01f);
}

// 15.0 exactly stays muffled and 15.01 opens, which pins the comparison as strictly greater. The
// two cases at 30 show that a dead player or a stopped game keeps the filter closed at any speed.
INSTANTIATE_TEST_SUITE_P(Speeds, ControlMusicTest,
                         ::testing::Values(SpeedCase{14.9f, true, false, 0.02f}, SpeedCase{15.0f, true, false, 0.02f},
                                           SpeedCase{15.01f, true, false, 1.0f}, SpeedCase{30.0f, true, true, 0.02f},
                                           SpeedCase{30.0f, false, false, 0.02f}));

}  // namespace
}  // namespace game
