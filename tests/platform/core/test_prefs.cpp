/*
 * Exercises the Prefs key-value store against real files: values going out and coming back, the
 * timing of writes, and recovery from files that are damaged, missing or of the wrong kind. The
 * fixture gives its tests a temporary folder and collects the log lines above Info, so a test can
 * check both the bytes on disk and how loudly the store complained. Setters change memory, Flush
 * writes the file, and calling SetFolder again makes the store forget its memory and read the file
 * anew. The last test needs no folder, as it works on environment variables alone.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/prefs.h"

using engine::Log;
using engine::Prefs;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, so tests that care whether it exists ask
// fs::exists as well. Binary mode keeps the bytes exact for comparison.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces the whole content; the stream closes on return, so the bytes are in the file before the
// store reads it. The parent folder must already exist.
void WriteFile(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

class PrefsTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "swiftblade-prefs-XXXXXX").string();
    // mkdtemp writes the chosen name over the X characters in place, which is why it is given the
    // string's own buffer and why the pattern becomes the folder afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    Prefs::SetFolder(dir.string());
    // Registered after SetFolder, so lines logged by that switch do not count as the test's
    // problems.
    logToken = Log::AddListener([this](Log::Level level, const std::string& line) {
      if (level != Log::Level::Info) problems.push_back(line);
    });
  }
  void TearDown() override {
    // The listener captures this fixture, so it goes first; the flush below may still log.
    Log::RemoveListener(logToken);
    Prefs::Flush();
    Prefs::SetFolder(dir.string());  // drop the in-memory store
    fs::remove_all(dir);
  }
  fs::path File() const { return dir / "prefs.json"; }
  // Matches by prefix and leaves the rest of the name open. Directory order is unspecified, so
  // callers must not rely on which file comes first.
  std::vector<fs::path> Damaged() const {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().rfind("prefs.json.damaged-", 0) == 0) out.push_back(e.path());
    return out;
  }

  fs::path dir;
  int logToken = 0;
  std::vector<std::string> problems;
};

}  // namespace

TEST_F(PrefsTest, ValuesSurviveAWriteAndAFreshLoad) {
  Prefs::SetString("save", "<PlayerSave><fov>80</fov></PlayerSave>");
  Prefs::SetString("quote\"and\nnewline", "ünïcode 漢字");
  Prefs::SetInt("level", -42);
  Prefs::SetFloat("sens", 0.1f);
  Prefs::SetString("gone", "x");
  Prefs::DeleteKey("gone");
  Prefs::Flush();

  Prefs::SetFolder(dir.string());  // forget memory, read the file again
  EXPECT_EQ(Prefs::GetString("save"), "<PlayerSave><fov>80</fov></PlayerSave>");
  EXPECT_EQ(Prefs::GetString("quote\"and\nnewline"), "ünïcode 漢字");
  EXPECT_EQ(Prefs::GetInt("level", 0), -42);
  EXPECT_EQ(Prefs::GetFloat("sens", 0.0f), 0.1f);  // exact, not just close
  EXPECT_FALSE(Prefs::HasKey("gone"));
  EXPECT_EQ(Prefs::GetString("missing", "fallback"), "fallback");

  // The file is a plain JSON object of strings.
  nlohmann::json doc = nlohmann::json::parse(ReadFile(File()));
  ASSERT_TRUE(doc.is_object());
  EXPECT_EQ(doc["level"], "-42");
  EXPECT_TRUE(problems.empty());
}

// The whole text has to be a number of the requested type. "12abc" is not read as 12, "3.5" fails
// as an int yet works as a float, and an empty text gives the caller's default just as a missing
// key does.
TEST_F(PrefsTest, NumbersReadBackOnlyFromWholeNumberText) {
  Prefs::SetString("a", "12abc");
  Prefs::SetString("b", "3.5");
  Prefs::SetString("c", "");
  EXPECT_EQ(Prefs::GetInt("a", 7), 7);
  EXPECT_EQ(Prefs::GetInt("b", 7), 7);
  EXPECT_EQ(Prefs::GetFloat("b", 0.0f), 3.5f);
  EXPECT_EQ(Prefs::GetFloat("c", 2.0f), 2.0f);
  EXPECT_EQ(Prefs::GetInt("missing", 9), 9);
}

TEST_F(PrefsTest, WritesAreCoalescedUntilFlush) {
  Prefs::SetString("k", "one");
  Prefs::Flush();
  std::string before = ReadFile(File());

  Prefs::SetString("k", "two");
  Prefs::SetInt("n", 3);
  // Save leaves the changes pending; the comparison with the earlier bytes shows that Flush is
  // what touches the disk.
  Prefs::Save();
  EXPECT_EQ(ReadFile(File()), before);  // nothing written yet
  EXPECT_TRUE(Prefs::IsDirty());

  Prefs::Flush();
  EXPECT_FALSE(Prefs::IsDirty());
  nlohmann::json doc = nlohmann::json::parse(ReadFile(File()));
  EXPECT_EQ(doc["k"], "two");
  EXPECT_EQ(doc["n"], "3");

  // A clean store writes nothing.
  fs::remove(File());
  // With the file gone, any write by this flush would show up as a new file.
  Prefs::Flush();
  EXPECT_FALSE(fs::exists(File()));

  // Clearing counts as a change, so the next flush writes an empty object and does not skip the
  // file.
  Prefs::DeleteAll();
  Prefs::Flush();
  EXPECT_EQ(nlohmann::json::parse(ReadFile(File())), nlohmann::json::object());
}

TEST_F(PrefsTest, AtomicWriteLeavesNoTemporaryFile) {
  WriteFile(dir / "prefs.json.tmp", "left over from a crash");
  Prefs::SetString("k", "v");
  Prefs::Flush();
  EXPECT_FALSE(fs::exists(dir / "prefs.json.tmp"));
  EXPECT_EQ(nlohmann::json::parse(ReadFile(File()))["k"], "v");
}

TEST_F(PrefsTest, AStaleTemporaryIsRemovedAtStartAndTheRealFileKept) {
  // As a kill between the temporary's write and its rename leaves them; a read-only run must
  // clean up too, and a folder of that name is not ours to remove.
  WriteFile(File(), R"({"best": "41.5"})");
  // Cut off in the middle of a value, so it could not pass for the real store if it were read.
  WriteFile(dir / "prefs.json.tmp", R"({"best": "40.)");
  Prefs::Load();
  EXPECT_FALSE(fs::exists(dir / "prefs.json.tmp"));
  EXPECT_EQ(Prefs::GetString("best"), "41.5");
  EXPECT_EQ(ReadFile(File()), R"({"best": "41.5"})");
  EXPECT_TRUE(problems.empty());

  fs::create_directory(dir / "prefs.json.tmp");
  // The file inside shows whether a recursive removal went through the folder.
  WriteFile(dir / "prefs.json.tmp" / "keep", "x");
  Prefs::Load();
  EXPECT_TRUE(fs::exists(dir / "prefs.json.tmp" / "keep"));
  EXPECT_EQ(Prefs::GetString("best"), "41.5");
}

TEST_F(PrefsTest, TextEntryPointReadsWhatTheFileWouldHold) {
  EXPECT_TRUE(Prefs::LoadFromText(R"({"a": "1", "b": "x"})"));
  EXPECT_EQ(Prefs::GetInt("a"), 1);
  EXPECT_EQ(Prefs::GetString("b"), "x");
  EXPECT_FALSE(Prefs::IsDirty());
  // Each load replaces the whole store: "a" held "1" from the call before and must not survive as
  // an old value.
  EXPECT_TRUE(Prefs::LoadFromText(R"({"a": 1, "b": "y"})")) << "a value of another type drops its key alone";
  EXPECT_FALSE(Prefs::HasKey("a"));
  EXPECT_EQ(Prefs::GetString("b"), "y");
  for (const char* bad : {"[]", "{", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(Prefs::LoadFromText(bad));
    EXPECT_FALSE(Prefs::HasKey("a"));
  }
  EXPECT_FALSE(fs::exists(File())) << "no file is read or written";
}

TEST_F(PrefsTest, CreatesAMissingFolder) {
  fs::path nested = dir / "a" / "b";
  Prefs::SetFolder(nested.string());
  Prefs::SetString("k", "v");
  Prefs::Flush();
  EXPECT_TRUE(fs::exists(nested / "prefs.json"));
}

TEST_F(PrefsTest, SwitchingFolderWritesPendingChangesToTheOldOne) {
  Prefs::SetString("k", "v");
  fs::path other = dir / "other";
  // No Flush is called here; the switch itself writes "k" to the old folder, and the new one
  // starts without it.
  Prefs::SetFolder(other.string());
  EXPECT_FALSE(Prefs::HasKey("k"));
  EXPECT_EQ(nlohmann::json::parse(ReadFile(File()))["k"], "v");
}

TEST_F(PrefsTest, DamagedFileIsKeptAsideAndAFreshStoreStarted) {
  // A text cut short, a list, an empty file and a bare string. The list and the string are valid
  // JSON, so parsing alone does not make a file acceptable: the top level must be an object.
  const std::string damaged[] = {"{\"save\": \"<PlayerSa", "[\"a\", \"b\"]", "", "\"text\""};
  for (const std::string& text : damaged) {
    SCOPED_TRACE("file: " + text);
    // Clears what the previous pass set aside, so the count of one below belongs to this text.
    for (auto& p : Damaged()) fs::remove(p);
    problems.clear();
    WriteFile(File(), text);

    Prefs::Load();
    EXPECT_FALSE(Prefs::HasKey("save"));
    EXPECT_FALSE(Prefs::HasKey("level"));
    EXPECT_EQ(problems.size(), 1u);
    auto aside = Damaged();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadFile(aside[0]), text);  // the old bytes are kept
    // The damaged file is moved and not copied, which leaves the name free for the fresh store.
    EXPECT_FALSE(fs::exists(File()));

    Prefs::SetString("fresh", "yes");
    Prefs::Flush();
    EXPECT_EQ(nlohmann::json::parse(ReadFile(File()))["fresh"], "yes");
    EXPECT_EQ(Damaged().size(), 1u);
  }
}

TEST_F(PrefsTest, AValueThatIsNotATextDropsThatKeyAloneAndKeepsTheRest) {
  WriteFile(File(), R"({"save": "<PlayerSave/>", "bindings": 5, "touch": {"size": 1}, "lang": "English"})");
  Prefs::Load();
  EXPECT_EQ(Prefs::GetString("save"), "<PlayerSave/>");
  EXPECT_EQ(Prefs::GetString("lang"), "English");
  EXPECT_FALSE(Prefs::HasKey("bindings"));
  EXPECT_FALSE(Prefs::HasKey("touch"));
  EXPECT_EQ(problems.size(), 2u) << "one line for each dropped key";
  EXPECT_TRUE(Damaged().empty());
}

TEST_F(PrefsTest, AStoreThatIsNotARegularFileStartsFreshInMemoryAndIsNeverWrittenOver) {
  // A named pipe would block a reading open until a writer came; a folder cannot be read.
  for (const bool pipe : {true, false}) {
    SCOPED_TRACE(pipe ? "pipe" : "folder");
    fs::remove_all(File());
    if (pipe)
      ASSERT_EQ(::mkfifo(File().c_str(), 0600), 0);
    else
      fs::create_directories(File());
    problems.clear();
    Prefs::Load();
    EXPECT_FALSE(Prefs::HasKey("save"));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("not a regular file"), std::string::npos) << problems[0];
    Prefs::SetString("fresh", "yes");
    Prefs::Flush();
    EXPECT_EQ(Prefs::GetString("fresh"), "yes") << "kept in memory for the run";
    // Looks at the entry itself without opening it, so the check cannot block on the pipe.
    const fs::file_status st = fs::symlink_status(File());
    EXPECT_EQ(st.type(), pipe ? fs::file_type::fifo : fs::file_type::directory) << "never replaced";
  }
  fs::remove_all(File());
}

TEST_F(PrefsTest, TwoDamagedFilesInOneSecondAreBothKept) {
  WriteFile(File(), "first{");
  Prefs::Load();
  WriteFile(File(), "second{");
  // The loads follow each other at once, so a name made from the time in seconds alone could
  // repeat; the second file must not replace the first.
  Prefs::Load();
  auto aside = Damaged();
  ASSERT_EQ(aside.size(), 2u);
  std::vector<std::string> contents{ReadFile(aside[0]), ReadFile(aside[1])};
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"first{", "second{"}));
}

TEST_F(PrefsTest, FailedWriteStaysPendingAndLogsOnce) {
  WriteFile(dir / "blocker", "a file where the folder should be");
  // The path runs through a regular file, so the folder cannot be created and each flush fails.
  Prefs::SetFolder((dir / "blocker" / "prefs").string());
  Prefs::SetString("k", "v");
  Prefs::Flush();
  Prefs::Flush();
  EXPECT_TRUE(Prefs::IsDirty());
  EXPECT_EQ(problems.size(), 1u);
  EXPECT_EQ(Prefs::GetString("k"), "v");

  // Switch back so the fixture does not keep retrying.
  Prefs::DeleteAll();
  fs::remove(dir / "blocker");
  // Succeeds now that the blocker is gone, leaving nothing pending when the folder is switched
  // back.
  Prefs::Flush();
  Prefs::SetFolder(dir.string());
}

TEST_F(PrefsTest, TextThatIsNotUtf8DoesNotBreakTheWrite) {
  // The bytes 0xFF and 0xFE never occur in UTF-8, and nlohmann::json by default throws when asked
  // to write such text. The test asks that the key remains, not what its text becomes.
  Prefs::SetString("name", std::string("bad\xff\xfe", 5));
  Prefs::SetString("ok", "fine");
  EXPECT_NO_THROW(Prefs::Flush());
  Prefs::SetFolder(dir.string());
  EXPECT_EQ(Prefs::GetString("ok"), "fine");
  EXPECT_TRUE(Prefs::HasKey("name"));
  EXPECT_TRUE(Damaged().empty());
}

// The order is the game's own variable, taken as it is, then XDG_DATA_HOME, then HOME, the last
// two with a subfolder added. A relative XDG_DATA_HOME counts as unset.
TEST(PrefsFolder, DefaultFolderFollowsTheEnvironment) {
  // Copies the value, since getenv's pointer may not outlive a later setenv. An empty optional
  // means the variable was not set, which restore must tell apart from one set to an empty text.
  auto saved = [](const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  auto restore = [](const char* name, const std::optional<std::string>& v) {
    if (v) setenv(name, v->c_str(), 1);
    else unsetenv(name);
  };
  auto own = saved("SWIFTBLADE_PREFS_DIR"), xdg = saved("XDG_DATA_HOME"), home = saved("HOME");

  setenv("SWIFTBLADE_PREFS_DIR", "/tmp/sb-own", 1);
  setenv("XDG_DATA_HOME", "/tmp/sb-xdg", 1);
  setenv("HOME", "/tmp/sb-home", 1);
  EXPECT_EQ(Prefs::DefaultFolder(), "/tmp/sb-own");
  unsetenv("SWIFTBLADE_PREFS_DIR");
  EXPECT_EQ(Prefs::DefaultFolder(), "/tmp/sb-xdg/swiftblade");
  setenv("XDG_DATA_HOME", "relative/ignored", 1);
  EXPECT_EQ(Prefs::DefaultFolder(), "/tmp/sb-home/.local/share/swiftblade");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(Prefs::DefaultFolder(), "/tmp/sb-home/.local/share/swiftblade");

  restore("SWIFTBLADE_PREFS_DIR", own);
  restore("XDG_DATA_HOME", xdg);
  restore("HOME", home);
}
