// Loading clips, level data that names them, and running without a device.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/stat.h>

#include "audio_test_util.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_low_pass_filter.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/core/application.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/data/assets.h"
#include "platform/data/scene_loader.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Loads clips from a scratch data folder and checks what comes back: the decoded clip, the error
// text and the number of log lines above Info. Tests write sound files or damaged bytes, then load
// them either by full path with LoadFile or by name under Resources with Load, or through scene
// text. Those that follow playback without a device pick the Null backend and move time on by
// calling World's Frame. The data path, asset caches, world, backend and listener pause are
// global, so SetUp puts the first three in a known state and TearDown undoes what a test may have
// changed.
class AudioClipTest : public testing::Test {
 protected:
  void SetUp() override {
    oldDataPath = Application::dataPath();
    data = audiotest::TempDir() + "/clipdata";
    fs::create_directories(data + "/Resources/Music");
    fs::create_directories(data + "/Resources/Sounds");
    Application::SetDataPath(data);
    // Tests reuse names such as Sounds/Beep with different lengths (0.2 s here, 1.0 s there), so a
    // clip cached by one must not answer for the next.
    Assets::ClearCaches();
    World::Get().ResetToEmptyScene();
    Time::Reset();
    warnings = 0;
    token = Log::AddListener([this](Log::Level level, const std::string&) {
      // Everything except Info counts, so errors add to this number as well as warnings.
      if (level != Log::Level::Info) ++warnings;
    });
  }
  void TearDown() override {
    // The listener captures this fixture, so it has to go before the fixture does. Taking it off
    // first also keeps messages from the shutdown below out of the count.
    Log::RemoveListener(token);
    World::Get().Shutdown();
    AudioSystem::Get().CloseDevice();
    AudioSystem::Get().SelectBackend(AudioBackend::Device);
    // A static setting outlives the fixture, and a test that stops half way at a failed ASSERT
    // never reaches its own reset.
    AudioListener::pause = false;
    Application::SetDataPath(oldDataPath);
    Assets::ClearCaches();
    AudioClip::streamingThreshold = 10.0f;
  }
  std::string oldDataPath, data;
  int warnings = 0, token = 0;
};

TEST_F(AudioClipTest, WavFormatsDecodeToTheirLengthAndLayout) {
  struct Case {
    int rate, channels, bits;
  };
  for (const Case& c : {Case{44100, 1, 16}, Case{22050, 2, 16}, Case{8000, 1, 8}, Case{48000, 2, 8}}) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz " << c.channels << " ch " << c.bits << " bit");
    // Each case overwrites the same file, so the test relies on LoadFile reading the disk on every
    // call.
    std::string path = data + "/fmt.wav";
    audiotest::WriteTone(path, 300.0, 0.25, c.rate, c.channels, c.bits, 0.5);
    std::string err;
    auto clip = AudioClip::LoadFile(path, err);
    ASSERT_TRUE(clip) << err;
    EXPECT_EQ(clip->channels(), c.channels);
    EXPECT_EQ(clip->frequency(), c.rate);
    // samples() counts frames, not single values: 48000 Hz stereo gives 12000, not 24000. The
    // division drops the half frame at 22050 Hz, where 0.25 s would be 5512.5 and 5512 is
    // expected.
    EXPECT_EQ(clip->samples(), c.rate / 4);
    EXPECT_NEAR(clip->length(), 0.25f, 1e-4f);
    // The first quarter period rises to the tone's peak (0.5 of full scale) in either sample size.
    int peakFrame = c.rate / 1200;
    // A 300 Hz period lasts rate / 300 frames, so its quarter is rate / 1200: 36 frames at 44100
    // Hz, 6 at 8000. Multiplying by the channel count lands on that frame's first channel, as the
    // samples are interleaved. The 8-bit files are divided by 32768 too, since pcm() holds them
    // widened to 16 bits.
    EXPECT_NEAR(clip->pcm()[static_cast<size_t>(peakFrame) * c.channels] / 32768.0, 0.5, 0.02);
  }
}

TEST_F(AudioClipTest, BadFilesAreRefusedWithAReason) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  // The arrays contain zero bytes, so the cases below pass an explicit size; built from the
  // pointer alone, the string would end at the first zero. The size is one less than sizeof to
  // leave out the literal's own closing zero.
  static const char wav24[] = "RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x44\xac\0\0\0\0\0\0\x03\0\x18\0data\0\0\0\0";
  static const char noData[] = "RIFF\x1c\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x44\xac\0\0\0\0\0\0\x02\0\x10\0";
  const Case cases[] = {{"text", "hello, this is not audio", "not a WAV or OGG"},
                        {"24-bit", std::string(wav24, sizeof(wav24) - 1), "24 bits"},
                        {"no data", std::string(noData, sizeof(noData) - 1), "no data chunk"},
                        {"broken ogg", "OggS" + std::string(200, '\x01'), "OGG"},
                        {"empty", "", "not a WAV or OGG"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = data + "/bad.wav";
    audiotest::WriteBytes(path, c.bytes);
    std::string err;
    // LoadFile answers a failure with null and a reason in err. Load, used for packaged clips,
    // returns an empty clip marked loadFailed instead.
    EXPECT_EQ(AudioClip::LoadFile(path, err), nullptr);
    EXPECT_NE(err.find(c.reason), std::string::npos) << err;
  }
  std::string err;
  EXPECT_EQ(AudioClip::LoadFile(data + "/nothing-here.wav", err), nullptr);
  EXPECT_NE(err.find("cannot open"), std::string::npos) << err;
}

TEST_F(AudioClipTest, DamagedOggClipsDecodeWhatIsThereOrFailWithAReason) {
  audiotest::WriteTone(data + "/ogg-src.wav", 330.0, 0.5);
  if (!audiotest::EncodeOgg(data + "/ogg-src.wav", data + "/good.ogg")) GTEST_SKIP() << "oggenc is not installed";
  std::ifstream in(data + "/good.ogg", std::ios::binary);
  // The empty braces become the end-of-stream iterator, so the whole file is read, byte for byte
  // because it was opened as binary.
  const std::string good((std::istreambuf_iterator<char>(in)), {});
  // Keeps the cuts below apart: with more than 4000 bytes, the cut at 3/4 falls at 3000 or later,
  // well behind the one at 2000.
  ASSERT_GT(good.size(), 4000u);
  std::string err;
  auto whole = AudioClip::LoadFile(data + "/good.ogg", err);
  ASSERT_TRUE(whole) << err;

  // Cut inside the identification header and inside the setup header: refused. Cut inside the
  // audio, or bytes flipped across the setup header and the audio: refused, or read up to the
  // damage and never past the length the stream declares.
  struct Case {
    const char* name;
    std::string bytes;
    // False demands a refusal. True accepts either outcome, and the loop then checks whichever one
    // happened.
    bool mayOpen;
  };
  std::string flipped = good;
  // The first 100 bytes stay whole. After that every 37th byte is changed, and XOR with a nonzero
  // mask can't leave a byte as it was.
  for (size_t i = 100; i < flipped.size(); i += 37) flipped[i] = static_cast<char>(flipped[i] ^ 0x5a);
  const Case cases[] = {{"cut at 40", good.substr(0, 40), false},
                        {"cut at 2000", good.substr(0, 2000), false},
                        {"cut at 3/4", good.substr(0, good.size() * 3 / 4), true},
                        {"bytes flipped", flipped, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    audiotest::WriteBytes(data + "/bad.ogg", c.bytes);
    // Without this, the reason left by the previous case could satisfy the check for this one.
    err.clear();
    auto clip = AudioClip::LoadFile(data + "/bad.ogg", err);
    if (clip) {
      EXPECT_TRUE(c.mayOpen);
      EXPECT_LE(clip->samples(), whole->samples());
      // The length reported must match the samples really decoded, so a clip that stops at the
      // damage has to shrink both together.
      EXPECT_EQ(static_cast<int64_t>(clip->pcm().size()), clip->samples() * clip->channels());
    } else {
      EXPECT_EQ(clip, nullptr);
      EXPECT_NE(err.find("OGG Vorbis"), std::string::npos) << err;
    }
  }

  // As a packaged clip, a damaged file gives one log line and silence.
  audiotest::WriteBytes(data + "/Resources/Sounds/Broken.ogg", good.substr(0, 2000));
  auto broken = AudioClip::Load("Sounds/Broken", err);
  ASSERT_TRUE(broken);
  EXPECT_TRUE(broken->loadFailed());
  EXPECT_TRUE(broken->empty());
  // The count covers the whole test, including the LoadFile refusals above. Those report through
  // err alone; the one line comes from Load.
  EXPECT_EQ(warnings, 1);
}

TEST_F(AudioClipTest, PackagedClipsLoadByPathWithoutExtensionOggFirst) {
  audiotest::WriteTone(data + "/Resources/Sounds/Beep.wav", 440.0, 0.2);
  std::string err;
  auto beep = AudioClip::Load("Sounds/Beep", err);
  ASSERT_TRUE(beep && !beep->loadFailed()) << err;
  EXPECT_NEAR(beep->length(), 0.2f, 1e-3f);
  EXPECT_EQ(AudioClip::Load("Sounds/Beep", err), beep) << "one shared clip per path";
  // Only the lengths are compared, because the two spellings need not share one clip object.
  EXPECT_EQ(AudioClip::Load("Sounds/Beep.wav", err)->length(), beep->length());

  audiotest::WriteTone(data + "/Resources/Music/ambient.wav", 220.0, 0.3);
  // The source for the encoder lies outside Resources, so it can't be picked up as a packaged
  // clip. Its 0.5 s against the .wav's 0.3 s shows which file was loaded.
  audiotest::WriteTone(data + "/ogg-src.wav", 220.0, 0.5);
  if (audiotest::EncodeOgg(data + "/ogg-src.wav", data + "/Resources/Music/ambient.ogg")) {
    auto ambient = AudioClip::Load("Music/ambient", err);
    ASSERT_TRUE(ambient && !ambient->loadFailed()) << err;
    EXPECT_NEAR(ambient->length(), 0.5f, 0.01f) << "the .ogg is taken before the .wav";
  }
  EXPECT_EQ(warnings, 0);
}

TEST_F(AudioClipTest, ClipsOutsideTheDataFolderOrNotRegularFilesAreRefusedWithoutBeingOpened) {
  // A real clip outside the data folder, reached by a link inside it; a named pipe (opening one
  // for reading would wait for a writer forever); a directory.
  audiotest::WriteTone(audiotest::TempDir() + "/outside.wav", 440.0, 0.2);
  // create_symlink throws if the name is taken, so a link left by an interrupted run is removed
  // first. Removing a missing file is no error.
  fs::remove(data + "/Resources/Music/intense.wav");
  fs::create_symlink(audiotest::TempDir() + "/outside.wav", data + "/Resources/Music/intense.wav");
  // Load is given the name without its extension, so the pipe is found as the .ogg candidate and
  // has to be turned down before any open.
  ASSERT_EQ(::mkfifo((data + "/Resources/Sounds/Pipe.ogg").c_str(), 0600), 0);
  fs::create_directories(data + "/Resources/Sounds/Folder.wav");
  const struct {
    const char* clip;
    const char* reason;
  } cases[] = {{"Music/intense", "outside the data folder"},
               {"Sounds/Pipe", "not a regular file"},
               {"Sounds/Folder.wav", "not a regular file"}};
  for (const auto& c : cases) {
    std::string err;
    auto clip = AudioClip::Load(c.clip, err);
    ASSERT_TRUE(clip) << c.clip;
    EXPECT_TRUE(clip->loadFailed()) << c.clip;
    EXPECT_TRUE(clip->empty()) << c.clip;
    EXPECT_NE(err.find(c.reason), std::string::npos) << c.clip << ": " << err;
  }
  // SetUp doesn't empty the folder, and a leftover pipe would make mkfifo fail if the same folder
  // were used again.
  fs::remove(data + "/Resources/Sounds/Pipe.ogg");
  fs::remove(data + "/Resources/Music/intense.wav");
  fs::remove(data + "/Resources/Sounds/Folder.wav");
}

TEST_F(AudioClipTest, AMissingClipLogsOnceAndPlaysSilence) {
  std::string err;
  auto clip = AudioClip::Load("Sounds/Nowhere", err);
  ASSERT_TRUE(clip);
  EXPECT_TRUE(clip->loadFailed());
  EXPECT_TRUE(clip->empty());
  EXPECT_NE(err.find("Sounds/Nowhere"), std::string::npos);
  // The failed clip is shared like a good one, so asking again neither retries with a new object
  // nor logs a second line.
  EXPECT_EQ(AudioClip::Load("Sounds/Nowhere", err), clip);
  EXPECT_EQ(warnings, 1);

  // A scene naming it still loads; its source plays nothing and nothing breaks.
  std::string scene = R"({"objects":[{"name":"Speaker","components":[
      {"type":"AudioSource","clip":"Sounds/Nowhere","loop":true,"volume":0.5}]}]})";
  ASSERT_TRUE(SceneLoader::LoadSceneText(scene, "test.json", *World::Get().activeScene(), err)) << err;
  auto* s = GameObject::Find("Speaker")->GetComponent<AudioSource>();
  ASSERT_TRUE(s);
  s->Play();
  World::Get().Frame(0.02f);
  // Even with loop set, a source whose clip is empty doesn't count as playing after Play and a
  // frame.
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioClipTest, LevelDataSetsEverySourceAndFilterField) {
  audiotest::WriteTone(data + "/Resources/Sounds/Beep.wav", 440.0, 0.2);
  // Chosen before the scene loads, so that sources created by the loader already find the Null
  // backend.
  AudioSystem::Get().SelectBackend(AudioBackend::Null);
  std::string err;
  std::string scene = R"({"objects":[{"name":"Music","components":[
      {"type":"AudioSource","clip":"Sounds/Beep","volume":0.7,"pitch":1.1,"loop":true,"playOnAwake":false,
       "spatialBlend":0.0,"minDistance":2,"maxDistance":50,"bypassListenerEffects":true,"mute":true},
      {"type":"AudioLowPassFilter","cutoffFrequency":440,"lowpassResonanceQ":1.5},
      {"type":"AudioListener"}]}]})";
  ASSERT_TRUE(SceneLoader::LoadSceneText(scene, "test.json", *World::Get().activeScene(), err)) << err;
  GameObject* go = GameObject::Find("Music");
  auto* s = go->GetComponent<AudioSource>();
  ASSERT_TRUE(s && s->clip);
  // The scene gives only a name; the length shows that it was resolved to the file written above.
  EXPECT_NEAR(s->clip->length(), 0.2f, 1e-3f);
  EXPECT_FLOAT_EQ(s->volume, 0.7f);
  EXPECT_FLOAT_EQ(s->pitch, 1.1f);
  EXPECT_TRUE(s->loop && s->bypassListenerEffects && s->mute);
  EXPECT_FALSE(s->playOnAwake);
  // Loading the scene must not start the source, because its data turns playOnAwake off.
  EXPECT_FALSE(s->isPlaying());
  EXPECT_FLOAT_EQ(s->minDistance, 2.0f);
  EXPECT_FLOAT_EQ(s->maxDistance, 50.0f);
  auto* f = go->GetComponent<AudioLowPassFilter>();
  ASSERT_TRUE(f);
  EXPECT_FLOAT_EQ(f->cutoffFrequency, 440.0f);
  EXPECT_FLOAT_EQ(f->lowpassResonanceQ, 1.5f);
  EXPECT_TRUE(go->GetComponent<AudioListener>());
}

TEST_F(AudioClipTest, HeadlessSourcesKeepTimeWithoutADevice) {
  AudioSystem::Get().SelectBackend(AudioBackend::Null);
  audiotest::WriteTone(data + "/Resources/Sounds/Beep.wav", 440.0, 0.2);
  std::string err;
  auto clip = AudioClip::Load("Sounds/Beep", err);
  GameObject* go = GameObject::Create("Speaker");
  // Three sources share one object, each with its own clip position, pitch and delay.
  auto* once = go->AddComponent<AudioSource>();
  once->playOnAwake = false;
  once->clip = clip;
  once->pitch = 2.0f;  // 0.1 s of real time
  auto* looping = go->AddComponent<AudioSource>();
  looping->playOnAwake = false;
  looping->clip = clip;
  looping->loop = true;
  auto* delayed = go->AddComponent<AudioSource>();
  delayed->playOnAwake = false;
  delayed->clip = clip;

  once->Play();
  looping->Play();
  delayed->PlayDelayed(0.1f);
  EXPECT_FALSE(AudioSystem::Get().hasDevice());
  // A delayed source counts as playing while it is still waiting to start.
  EXPECT_TRUE(once->isPlaying() && looping->isPlaying() && delayed->isPlaying());
  World::Get().Frame(0.04f);
  // Clip time runs at the pitch: a 0.04 s frame at pitch 2 moves it 0.08 s.
  EXPECT_NEAR(once->time(), 0.08f, 1e-3f);
  EXPECT_FLOAT_EQ(delayed->time(), 0.0f) << "still waiting";
  for (int i = 0; i < 4; ++i) World::Get().Frame(0.04f);  // 0.2 s
  EXPECT_FALSE(once->isPlaying());
  EXPECT_TRUE(looping->isPlaying());
  EXPECT_TRUE(delayed->isPlaying());
  // After 0.2 s in all, 0.1 s went on the delay and about 0.1 s of the clip has played. The loose
  // bound leaves room for how the start falls within a frame.
  EXPECT_GT(delayed->time(), 0.05f);
  for (int i = 0; i < 5; ++i) World::Get().Frame(0.04f);
  // By now 0.4 s have passed, and the delayed play was over at 0.1 + 0.2 = 0.3 s. The looping
  // source has wrapped, so its time stays under the clip's 0.2 s.
  EXPECT_FALSE(delayed->isPlaying());
  EXPECT_TRUE(looping->isPlaying());
  EXPECT_LT(looping->time(), 0.2f);
  looping->Stop();
  EXPECT_FALSE(looping->isPlaying());

  // The listener's pause holds every source and delayed play where it is.
  looping->Play();
  delayed->PlayDelayed(0.05f);
  AudioListener::pause = true;
  // This frame is longer than the 0.05 s delay, so a delay that went on counting during the pause
  // would show up below.
  World::Get().Frame(0.1f);
  EXPECT_FLOAT_EQ(looping->time(), 0.0f);
  EXPECT_FLOAT_EQ(delayed->time(), 0.0f);
  AudioListener::pause = false;
  World::Get().Frame(0.04f);
  EXPECT_NEAR(looping->time(), 0.04f, 1e-3f);
  EXPECT_FLOAT_EQ(delayed->time(), 0.0f) << "0.05 s of the delay had not run before the pause";
  World::Get().Frame(0.04f);
  // The two frames since the pause add up to 0.08 s, which is 0.03 s past the delay.
  EXPECT_GT(delayed->time(), 0.0f);
  EXPECT_EQ(warnings, 0);
}

TEST_F(AudioClipTest, DisablingOrDestroyingASourceStopsIt) {
  AudioSystem::Get().SelectBackend(AudioBackend::Null);
  audiotest::WriteTone(data + "/Resources/Sounds/Beep.wav", 440.0, 1.0);
  std::string err;
  GameObject* go = GameObject::Create("Speaker");
  auto* s = go->AddComponent<AudioSource>();
  s->clip = AudioClip::Load("Sounds/Beep", err);
  // The clip was assigned after AddComponent, so OnEnable is called by hand to run the awake play
  // with the clip in place.
  s->OnEnable();  // plays on awake when enabled with a clip
  EXPECT_TRUE(s->isPlaying());
  go->SetActive(false);
  EXPECT_FALSE(s->isPlaying());
  go->SetActive(true);
  EXPECT_TRUE(s->isPlaying()) << "plays again on enable";
  Destroy(go);
  World::Get().Frame(0.02f);
  // The audio system keeps a list of sources, and a destroyed one must have left it after the next
  // frame. The pointer s is not used past the Destroy.
  EXPECT_TRUE(AudioSystem::Get().sources().empty());
}

}  // namespace
