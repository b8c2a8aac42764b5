// What the device really plays, recorded through OpenAL's wave-file back end.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "audio_test_util.h"
#include "support/engine_fixture.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_low_pass_filter.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/core/application.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/data/assets.h"

using namespace engine;
using audiotest::Db;
using audiotest::Record;
using audiotest::Recording;

namespace {

// Plays sources on a real output path, records the result and measures level, pitch and timing.
// The fixture adds a listener, Tone writes and loads a test clip, and Source wraps a clip in a
// source that stays quiet until told to play. Record starts the play from its callback and returns
// a Recording that gives the onset, the RMS level per channel and the frequency. Tests compare
// these with expected numbers or with a second recording, often as a ratio in decibels.
class AudioOutputTest : public sbtest::EngineTest {
 protected:
  void SetUp() override {
    sbtest::EngineTest::SetUp();
    listener = GameObject::Create("Listener");
    listener->AddComponent<AudioListener>();
  }
  void TearDown() override {
    // The world, with its sources, ends before the device they play on is closed.
    World::Get().Shutdown();
    AudioSystem::Get().CloseDevice();
    sbtest::EngineTest::TearDown();
  }

  // The file name carries the parameters, so different tones don't overwrite each other: 440 Hz
  // for 1 s in mono 16-bit becomes tone-440-1000-1-16.wav. Tests that need a streamed or a fully
  // decoded clip set AudioClip::streamingThreshold before calling this.
  std::shared_ptr<AudioClip> Tone(double hz, double seconds, int channels = 1, int bits = 16) {
    std::string path = audiotest::TempDir() + "/tone-" + std::to_string(static_cast<int>(hz)) + "-" +
                       std::to_string(static_cast<int>(seconds * 1000)) + "-" + std::to_string(channels) + "-" +
                       std::to_string(bits) + ".wav";
    audiotest::WriteTone(path, hz, seconds, 44100, channels, bits);
    std::string err;
    auto clip = AudioClip::LoadFile(path, err);
    // An ASSERT can't be used here, because it returns without a value and this method has to
    // return one. A failed load is reported and null is passed on.
    EXPECT_TRUE(clip) << err;
    return clip;
  }

  AudioSource* Source(const std::shared_ptr<AudioClip>& clip, const std::string& name = "Speaker") {
    GameObject* go = GameObject::Create(name);
    auto* s = go->AddComponent<AudioSource>();
    // Sound must begin inside Record's callback, not when the object comes to life, or the onset
    // would mean nothing.
    s->playOnAwake = false;
    s->clip = clip;
    return s;
  }

  GameObject* listener = nullptr;
};

// Seconds from the first sound in the recording.
double Onset(const Recording& r) { return r.Onset() / static_cast<double>(r.rate); }

// The source's pitch times the listener's (a slowed game sounds lower), unless the source
// bypasses the listener's effects (the music).
TEST_F(AudioOutputTest, PitchScalesThePlayedFrequency) {
  struct Case {
    float pitch;
    int channels, bits;
    bool streamed;
    float listener = 1.0f;
    bool bypass = false;
  };
  const Case cases[] = {{1.0f, 1, 16, false},       {1.2f, 1, 16, false},
                        {1.2f, 2, 8, false},        {1.2f, 1, 16, true},
                        {1.2f, 1, 16, false, 0.7f}, {1.2f, 1, 16, true, 0.7f},
                        {1.2f, 1, 16, true, 0.7f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << ", " << c.channels << " ch, " << c.bits << " bit"
                                    << (c.streamed ? ", streamed" : "") << ", listener " << c.listener
                                    << (c.bypass ? " bypassed" : ""));
    AudioListener::pitch = c.listener;
    // The tone lasts 1 s, so a threshold of 0.1 makes it stream and one of 10 keeps it decoded
    // whole. It is set before Tone loads the clip.
    AudioClip::streamingThreshold = c.streamed ? 0.1f : 10.0f;
    auto clip = Tone(440.0, 1.0, c.channels, c.bits);
    ASSERT_EQ(clip->streamed(), c.streamed);
    AudioSource* s = Source(clip);
    s->pitch = c.pitch;
    s->bypassListenerEffects = c.bypass;
    Recording r = Record(0.35, [&] { s->Play(); });
    ASSERT_GE(r.Onset(), 0);
    double t = Onset(r);
    // With pitch 1.2 and listener 0.7 the tone should be 440 * 1.2 * 0.7 = 369.6 Hz, and 528 Hz
    // when the listener is bypassed. The window skips the first 0.05 s after the onset.
    EXPECT_NEAR(r.Frequency(t + 0.05, t + 0.25), 440.0 * c.pitch * (c.bypass ? 1.0f : c.listener), 4.0);
    EXPECT_EQ(s->isStreaming(), c.streamed);
    Destroy(s->gameObject());
    // A frame lets the destroyed source go, so it doesn't sound in the next case's recording.
    World::Get().Frame(0.01f);
  }
}

TEST_F(AudioOutputTest, OggClipsPlayDecodedAndStreamed) {
  std::string wav = audiotest::TempDir() + "/ogg-src.wav", ogg = audiotest::TempDir() + "/tone.ogg";
  audiotest::WriteTone(wav, 440.0, 1.0);
  if (!audiotest::EncodeOgg(wav, ogg)) GTEST_SKIP() << "oggenc (vorbis-tools) is not installed";
  for (bool streamed : {false, true}) {
    SCOPED_TRACE(streamed ? "streamed" : "decoded");
    AudioClip::streamingThreshold = streamed ? 0.1f : 10.0f;
    std::string err;
    auto clip = AudioClip::LoadFile(ogg, err);
    ASSERT_TRUE(clip) << err;
    EXPECT_EQ(clip->streamed(), streamed);
    EXPECT_NEAR(clip->length(), 1.0f, 0.01f);
    AudioSource* s = Source(clip);
    s->pitch = 1.2f;
    Recording r = Record(0.35, [&] { s->Play(); });
    ASSERT_GE(r.Onset(), 0);
    double t = Onset(r);
    // 440 Hz at pitch 1.2 is 528 Hz, and both ways of reading the file must give the same.
    EXPECT_NEAR(r.Frequency(t + 0.05, t + 0.25), 528.0, 4.0);
    Destroy(s->gameObject());
    World::Get().Frame(0.01f);
  }
}

TEST_F(AudioOutputTest, ListenerVolumeZeroOrMuteIsSilentAndOneIsHeard) {
  auto clip = Tone(440.0, 1.0);
  AudioSource* s = Source(clip);
  AudioListener::volume = 0.0f;
  Recording silent = Record(0.3, [&] { s->Play(); });
  EXPECT_TRUE(s->isPlaying()) << "an unheard source still plays";
  EXPECT_LT(silent.Rms(0.0, 0.3), 1e-4);
  AudioListener::volume = 1.0f;
  Recording loud = Record(0.3, [&] { s->Play(); });
  EXPECT_GT(loud.Rms(0.0, 0.3), 0.05);
  // Mute silences everything at full volume; lifting it brings the sound back.
  AudioListener::mute = true;
  Recording muted = Record(0.3, [&] { s->Play(); });
  EXPECT_LT(muted.Rms(0.0, 0.3), 1e-4);
  AudioListener::mute = false;
  Recording back = Record(0.3, [&] { s->Play(); });
  EXPECT_GT(back.Rms(0.0, 0.3), 0.05);
}

// Steady level of a tone played through a source after `settle` seconds.
double PlayedLevel(AudioSource* s, double settle = 0.1, double length = 0.4) {
  Recording r = Record(length, [&] { s->Play(); });
  // The low onset threshold still finds a tone the filter has made very quiet. If even that finds
  // nothing, the window is taken from 0, so silence gives a level near zero and not a window from
  // a negative time. The last 0.02 s of the recording are left out.
  double t = r.Onset(1e-4) >= 0 ? r.Onset(1e-4) / static_cast<double>(r.rate) : 0.0;
  return r.Rms(t + settle, length - 0.02);
}

TEST_F(AudioOutputTest, LowPassAt440CutsFiveKilohertzAndPassesTwoHundred) {
  for (double hz : {5000.0, 200.0}) {
    SCOPED_TRACE(testing::Message() << hz << " Hz");
    AudioSource* s = Source(Tone(hz, 1.0));
    // The same source is measured without and then with the filter, so its own loudness cancels
    // out in the ratio.
    double open = PlayedLevel(s);
    auto* f = s->gameObject()->AddComponent<AudioLowPassFilter>();
    f->cutoffFrequency = 440.0f;
    double filtered = PlayedLevel(s);
    EXPECT_TRUE(s->isStreaming()) << "a filtered source streams its samples through the filter";
    // Makes sure the tone was heard at all before its level is used as a divisor.
    ASSERT_GT(open, 0.05);
    // -20 dB is a tenth of the level. The 200 Hz tone lies below the cutoff and may change by 3 dB
    // at most.
    if (hz > 1000) EXPECT_LE(Db(filtered / open), -20.0);
    else EXPECT_NEAR(Db(filtered / open), 0.0, 3.0);
    Destroy(s->gameObject());
    World::Get().Frame(0.01f);
  }
}

TEST_F(AudioOutputTest, LowPassCutoffChangeIsHeardWithinAFewFrames) {
  AudioClip::streamingThreshold = 0.5f;  // the music path: a streamed clip
  AudioSource* s = Source(Tone(5000.0, 2.0));
  s->loop = true;
  auto* f = s->gameObject()->AddComponent<AudioLowPassFilter>();
  f->cutoffFrequency = 22000.0f;
  // Negative means not changed yet. The callback runs again and again during the recording, and
  // this makes the change happen once and keeps its time.
  double changedAt = -1;
  Recording r = Record(0.5, [&] { s->Play(); }, [&](double t) {
    if (t >= 0.25 && changedAt < 0) {
      f->cutoffFrequency = 440.0f;
      changedAt = t;
    }
  });
  ASSERT_GE(r.Onset(), 0);
  double t0 = Onset(r);
  double before = r.Rms(t0 + 0.05, t0 + 0.2);
  // The device began playing the queue at t0; the change goes in at changedAt and is heard once
  // the short queue ahead of it has played (under 0.12 s).
  double after = r.Rms(t0 + changedAt + 0.12, 0.5);
  EXPECT_GT(before, 0.05);
  EXPECT_LE(Db(after / before), -20.0);
}

TEST_F(AudioOutputTest, LoopingKeepsPlayingAndAOneShotClipEnds) {
  for (bool streamed : {false, true}) {
    // The clip lasts 0.1 s, so 0.05 streams it and 10 doesn't.
    AudioClip::streamingThreshold = streamed ? 0.05f : 10.0f;
    for (bool loop : {true, false}) {
      SCOPED_TRACE(testing::Message() << (loop ? "loop" : "once") << (streamed ? ", streamed" : ""));
      AudioSource* s = Source(Tone(440.0, 0.1));
      s->loop = loop;
      Recording r = Record(0.4, [&] { s->Play(); });
      ASSERT_GE(r.Onset(), 0);
      double t = Onset(r);
      EXPECT_GT(r.Rms(t, t + 0.08), 0.1);
      if (loop) {
        EXPECT_GT(r.Rms(t + 0.15, t + 0.3), 0.1) << "a looping clip goes on past its end";
        // 0.1 s holds exactly 44 periods of 440 Hz, so the end joins the start in phase. The
        // window spans at least one join, and a gap there would shift the measured frequency.
        EXPECT_NEAR(r.Frequency(t + 0.02, t + 0.3), 440.0, 4.0) << "and loops without a gap";
      } else {
        // Starts 0.02 s after the clip's end, to let the last samples run out.
        EXPECT_LT(r.Rms(t + 0.12, t + 0.3), 1e-3) << "a clip played once falls silent at its end";
      }
      EXPECT_EQ(s->isPlaying(), loop);
      Destroy(s->gameObject());
      World::Get().Frame(0.01f);
    }
  }
}

TEST_F(AudioOutputTest, StopSilencesAtOnce) {
  AudioSource* s = Source(Tone(440.0, 2.0));
  bool stopped = false;
  Recording r = Record(0.4, [&] { s->Play(); }, [&](double t) {
    if (t >= 0.15 && !stopped) {
      s->Stop();
      stopped = true;
      // The state changes within the call itself, before any more sound is recorded.
      EXPECT_FALSE(s->isPlaying());
    }
  });
  ASSERT_GE(r.Onset(), 0);
  double t = Onset(r);
  EXPECT_GT(r.Rms(t, t + 0.1), 0.1);
  // Stop came at about 0.15 s, so this leaves roughly 0.1 s for sound that was already on its way
  // out.
  EXPECT_LT(r.Rms(t + 0.25, 0.4), 1e-3);
}

TEST_F(AudioOutputTest, PositionedSourcePansToItsSideAndFadesWithDistance) {
  auto clip = Tone(440.0, 1.0);
  AudioSource* s = Source(clip);
  s->spatialBlend = 1.0f;
  s->minDistance = 1.0f;
  listener->transform()->SetPosition({0, 0, 0});
  // +X is to the listener's right in our left-handed world.
  s->transform()->SetPosition({1, 0, 0});
  Recording right = Record(0.3, [&] { s->Play(); });
  double t = Onset(right);
  // The last argument of Rms picks the right channel when true and the left when false. More than
  // 6 dB means at least twice the level on the source's side.
  EXPECT_GT(Db(right.Rms(t + 0.05, 0.3, true) / right.Rms(t + 0.05, 0.3, false)), 6.0);
  // Turning the listener 180 degrees puts the source on its left.
  listener->transform()->SetRotation(Euler({0, 180, 0}));
  // A frame is run after the turn so that the listener's new direction is in place before
  // recording.
  World::Get().Frame(0.01f);
  Recording left = Record(0.3, [&] { s->Play(); });
  t = Onset(left);
  EXPECT_GT(Db(left.Rms(t + 0.05, 0.3, false) / left.Rms(t + 0.05, 0.3, true)), 6.0);
  // Four times the minimum distance: a quarter of the level (-12 dB).
  listener->transform()->SetRotation(Euler({0, 0, 0}));
  // The near level comes from the first recording, made at distance 1 with the listener facing the
  // same way, so both use the right channel.
  double nearLevel = right.Rms(Onset(right) + 0.05, 0.3, true);
  s->transform()->SetPosition({4, 0, 0});
  World::Get().Frame(0.01f);
  Recording far = Record(0.3, [&] { s->Play(); });
  // 20 * log10(1/4) is about -12.04 dB.
  EXPECT_NEAR(Db(far.Rms(Onset(far) + 0.05, 0.3, true) / nearLevel), -12.0, 1.0);
}

TEST_F(AudioOutputTest, SpatialBlendGoesFromCentredToPositioned) {
  AudioSource* s = Source(Tone(440.0, 1.0));
  s->transform()->SetPosition({1, 0, 0});
  double rightOverLeft[3];
  const float blends[3] = {0.0f, 0.5f, 1.0f};
  for (int i = 0; i < 3; ++i) {
    s->spatialBlend = blends[i];
    Recording r = Record(0.25, [&] { s->Play(); });
    double t = Onset(r);
    // Left and right come from the same recording, so the ratio shows only the panning: 0 dB is
    // centred and positive values lean right.
    rightOverLeft[i] = Db(r.Rms(t + 0.05, 0.25, true) / r.Rms(t + 0.05, 0.25, false));
  }
  EXPECT_NEAR(rightOverLeft[0], 0.0, 0.5) << "2D: centred";
  EXPECT_GT(rightOverLeft[1], 1.0);
  // The half blend has to stay at least 3 dB short of the full one, so a blend that merely
  // switched over would fail.
  EXPECT_LT(rightOverLeft[1], rightOverLeft[2] - 3.0) << "half way between";
}

TEST_F(AudioOutputTest, MuteAndPauseSilenceWithoutEndingThePlay) {
  AudioSource* s = Source(Tone(440.0, 2.0));
  s->mute = true;
  Recording muted = Record(0.3, [&] { s->Play(); });
  EXPECT_LT(muted.Rms(0.0, 0.3), 1e-4);
  s->mute = false;
  bool paused = false;
  float timeAtPause = 0;
  Recording r = Record(0.45, [&] { s->Play(); }, [&](double t) {
    if (t >= 0.15 && !paused) {
      s->Pause();
      paused = true;
      timeAtPause = s->time();
    }
  });
  ASSERT_GE(r.Onset(), 0);
  // The pause came at about 0.15 s, so the window opens well after sound already queued has run
  // out.
  EXPECT_LT(r.Rms(Onset(r) + 0.3, 0.45), 1e-3);
  // A paused source still counts as playing, unlike one that was stopped.
  EXPECT_TRUE(s->isPlaying());
  EXPECT_GT(timeAtPause, 0.05f);
}

TEST_F(AudioOutputTest, DelayedPlayStartsLaterAndOneShotsLayerAtTheirScale) {
  AudioSource* s = Source(Tone(440.0, 1.0));
  Recording now = Record(0.4, [&] { s->Play(); });
  Recording later = Record(0.45, [&] { s->PlayDelayed(0.2f); });
  ASSERT_GE(now.Onset(), 0);
  ASSERT_GE(later.Onset(), 0);
  // The device's own starting delay is in both onsets and drops out of the difference, leaving the
  // 0.2 s asked for.
  EXPECT_NEAR(Onset(later) - Onset(now), 0.2, 0.04);

  // Ends the source's own 440 Hz play, which would otherwise mix into the one-shots and make the
  // isPlaying check below fail.
  s->Stop();
  auto shot = Tone(880.0, 1.0);
  Recording full = Record(0.3, [&] { s->PlayOneShot(shot, 1.0f); });
  Recording half = Record(0.3, [&] { s->PlayOneShot(shot, 0.5f); });
  EXPECT_FALSE(s->isPlaying()) << "one-shots are not the source's own play";
  double tf = Onset(full), th = Onset(half);
  EXPECT_NEAR(full.Frequency(tf + 0.05, 0.28), 880.0, 6.0);
  // Half the scale is half the amplitude, 20 * log10(0.5) or about -6.02 dB.
  EXPECT_NEAR(Db(half.Rms(th + 0.05, 0.28) / full.Rms(tf + 0.05, 0.28)), -6.0, 0.5);
}

TEST_F(AudioOutputTest, ShippedMusicStreamsThroughTheFilter) {
  const std::string old = Application::dataPath();
  Application::SetDataPath(SB_DATA_DIR);
  std::string err;
  auto track = AudioClip::Load("Music/ambient", err);
  // The old path returns before anything plays, so the streamed clip has to go on reading its file
  // without the data path it was loaded under.
  Application::SetDataPath(old);
  ASSERT_FALSE(track->loadFailed()) << err;
  EXPECT_TRUE(track->streamed());
  EXPECT_GE(track->length(), 60.0f);
  AudioSource* s = Source(track);
  s->loop = true;
  auto* f = s->gameObject()->AddComponent<AudioLowPassFilter>();
  f->cutoffFrequency = 440.0f;
  Recording r = Record(0.4, [&] { s->Play(); });
  EXPECT_TRUE(s->isPlaying());
  EXPECT_GT(s->time(), 0.3f);
  // The two channels are added, so a track that opens on one side only still counts as heard.
  EXPECT_GT(r.Rms(0.0, 0.4) + r.Rms(0.0, 0.4, true), 1e-3) << "the track is heard";
}

}  // namespace
