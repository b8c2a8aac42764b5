// Audio clips requested from file: addresses, and which addresses are refused.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <string>

#include "audio_test_util.h"
#include "support/engine_fixture.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_file_request.h"
#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/core/world.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Asks for clips by file address and checks which addresses load, which fail while loading and
// which are refused at the start. SetUp builds a tree with an allowed data folder, an allowed user
// folder, a sound outside both and links that lead out to it. Tests call Start, wait with Wait or
// by polling isDone where loading takes time, and then read succeeded, error and clip. A log
// listener counts lines above Info, so a test can tell that a failure was logged once.
class AudioFileRequestTest : public sbtest::EngineTest {
 protected:
  void SetUp() override {
    sbtest::EngineTest::SetUp();
    oldDataPath = Application::dataPath();
    oldPrefs = Prefs::Folder();
    root = audiotest::TempDir() + "/requests";
    data = root + "/game data";  // a space, as real install folders have
    prefs = root + "/prefs";
    // Starts from nothing, since creating a link or a pipe fails when its name exists. remove_all
    // deletes links without following them, which matters because Resources/up points back at this
    // very root.
    fs::remove_all(root);
    fs::create_directories(data + "/Resources/Music");
    fs::create_directories(prefs);
    Application::SetDataPath(data);
    Prefs::SetFolder(prefs);
    // The packaged clip lasts 0.5 s and the user's 0.25 s, so the length tells which file was
    // loaded.
    audiotest::WriteTone(data + "/Resources/Music/ambient.wav", 440.0, 0.5);
    audiotest::WriteTone(prefs + "/custom.wav", 440.0, 0.25);
    audiotest::WriteTone(root + "/outside.wav", 440.0, 0.25);
    // Begins like an Ogg file but isn't one, so it can be found and opened and fails only in
    // decoding.
    audiotest::WriteBytes(data + "/Resources/Music/broken.ogg", "OggS not really");
    fs::create_symlink(root + "/outside.wav", data + "/Resources/Music/link.wav");
    fs::create_directory_symlink(root, data + "/Resources/up");
    warnings = 0;
    token = Log::AddListener([this](Log::Level level, const std::string&) {
      if (level != Log::Level::Info) ++warnings;
    });
  }
  void TearDown() override {
    Log::RemoveListener(token);
    Application::SetDataPath(oldDataPath);
    Prefs::SetFolder(oldPrefs);
    sbtest::EngineTest::TearDown();
  }
  std::string oldDataPath, oldPrefs, root, data, prefs;
  int warnings = 0, token = 0;
};

TEST_F(AudioFileRequestTest, FilesInTheDataOrUserFolderLoad) {
  struct Case {
    std::string url;
    float length;
  };
  const std::string music = data + "/Resources/Music/ambient.wav";
  // The path already begins with a slash, so the first form has two slashes after the colon, the
  // second one and the third three; all must name the same file. The %20 stands for the space in
  // the folder name, and a ".." is accepted as long as the path stays inside the folder.
  const Case cases[] = {
      {"file:/" + music, 0.5f},  // how the game builds it: "file:/" + an absolute path
      {"file:" + music, 0.5f},
      {"file://" + music, 0.5f},
      {"FILE://localhost" + music, 0.5f},
      {"file:" + root + "/game%20data/Resources/Music/ambient.wav", 0.5f},
      {"file:" + data + "/Resources/../Resources/Music/ambient.wav", 0.5f},
      {"file:" + prefs + "/custom.wav", 0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    auto r = AudioFileRequest::Start(c.url);
    // Loading goes on in another thread, so results are read only once Wait reports the end; a
    // stuck load fails here after 10 s.
    ASSERT_TRUE(r->Wait(10.0f));
    EXPECT_TRUE(r->succeeded()) << r->error();
    EXPECT_EQ(r->error(), "");
    ASSERT_TRUE(r->clip());
    EXPECT_NEAR(r->clip()->length(), c.length, 1e-3f);
  }
  EXPECT_EQ(warnings, 0);
}

TEST_F(AudioFileRequestTest, RequestsFinishWhileFramesRun) {
  auto r = AudioFileRequest::Start("file:" + data + "/Resources/Music/ambient.wav");
  // The scene is replaced after the request has started, so the request can't depend on the scene
  // it began in.
  World::Get().ResetToEmptyScene();
  // The game polls once a frame; the frames go on meanwhile (bounded at 10 s).
  int frames = 0;
  while (!r->isDone() && frames < 10000) {
    World::Get().Frame(0.001f);
    // Frame only simulates its millisecond. The sleep lets real time pass, which the loader thread
    // needs to get on.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ++frames;
  }
  EXPECT_TRUE(r->succeeded()) << r->error();
  World::Get().Shutdown();
}

TEST_F(AudioFileRequestTest, MissingOrUnreadableFilesFailCleanlyWithOneLogLine) {
  struct Case {
    std::string url, reason;
  };
  const Case cases[] = {{"file:" + data + "/Resources/Music/battle.ogg", "file not found"},
                        {"file:" + data + "/Resources/Music/broken.ogg", "OGG"},
                        {"file:" + data + "/Resources/Music", "not a regular file"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // The counter runs on through all the cases, so each one compares with its own starting value.
    int before = warnings;
    auto r = AudioFileRequest::Start(c.url);
    ASSERT_TRUE(r->Wait(10.0f));
    EXPECT_FALSE(r->succeeded());
    EXPECT_EQ(r->clip(), nullptr);
    EXPECT_NE(r->error().find(c.reason), std::string::npos) << r->error();
    // Asking again after the end must not log the failure a second time.
    r->isDone();
    EXPECT_EQ(warnings, before + 1);
  }
}

TEST_F(AudioFileRequestTest, ANamedPipeIsRefusedAtOnceAndTheLoaderKeepsServing) {
  const std::string pipe = data + "/Resources/Music/pipe.ogg";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // %70 is the letter p, so both addresses name the same pipe and the check has to look at the
  // decoded path.
  for (const std::string& url : {"file:" + pipe, "file:" + data + "/Resources/Music/%70ipe.ogg"}) {
    SCOPED_TRACE(url);
    auto r = AudioFileRequest::Start(url);
    EXPECT_TRUE(r->isDone()) << "never handed to the loader thread, where opening it would wait for a writer";
    EXPECT_FALSE(r->succeeded());
    EXPECT_NE(r->error().find("not a regular file"), std::string::npos) << r->error();
  }
  // An ordinary request afterwards shows that the loader thread isn't stuck on the pipe.
  auto next = AudioFileRequest::Start("file:" + data + "/Resources/Music/ambient.wav");
  ASSERT_TRUE(next->Wait(10.0f));
  EXPECT_TRUE(next->succeeded()) << next->error();
}

TEST_F(AudioFileRequestTest, AddressesOutsideTheAllowedFoldersOrNotFileAreRefused) {
  const std::string music = data + "/Resources/Music";
  // Several of these lead to a sound that exists, so a refusal can't be put down to a missing
  // file. From Music, three steps up reach the root and outside.wav; %2e is an escaped dot and
  // makes the same climb. A %00 would end a C string right after ambient.wav, and %zz is no valid
  // escape.
  const std::string cases[] = {
      "http://example.com/ambient.ogg",
      "https://example.com" + music + "/ambient.wav",
      "ftp:" + music + "/ambient.wav",
      "javascript:alert(1)",
      music + "/ambient.wav",                         // no scheme
      "file:Resources/Music/ambient.wav",             // relative
      "file:/etc/passwd",
      "file:" + root + "/outside.wav",
      "file:" + music + "/../../../outside.wav",      // climbs out
      "file:" + music + "/%2e%2e/%2e%2e/../outside.wav",
      "file:" + music + "/link.wav",                  // a link inside that leads out
      "file:" + data + "/Resources/up/outside.wav",   // through a linked folder
      "file:" + music + "/ambient.wav%00.txt",
      "file:" + music + "/ambient.wav\n",
      "file:" + music + "/%zz.wav",
      "file:" + data + "-evil/ambient.wav",           // shares the folder name as a prefix only
  };
  for (const std::string& url : cases) {
    SCOPED_TRACE(url);
    int before = warnings;
    auto r = AudioFileRequest::Start(url);
    EXPECT_TRUE(r->isDone()) << "refused at once, before any file is touched";
    EXPECT_FALSE(r->succeeded());
    EXPECT_EQ(r->clip(), nullptr);
    // rfind with position 0 can match only at the start, so this checks the prefix. It separates a
    // refusal from a load that was tried and failed.
    EXPECT_EQ(r->error().rfind("refused: ", 0), 0u) << r->error();
    EXPECT_EQ(warnings, before + 1);
  }
}

}  // namespace
