// The save record: its stored text, how a stored text is read back, and what the save manager
// does with a text it cannot read.
#include <cmath>
#include <cstring>
#include <limits>

#include "flow/player_save.h"
#include "flow/save_manager.h"
#include "flow_fixture.h"
#include "platform/core/prefs.h"
#include "platform/data/xml_record.h"

namespace game::testing {
namespace {

using engine::Prefs;
using engine::XmlRecord;

// Checks the stored form of the player's record from the bottom up: single floats as text, then
// whole records through Serialize and Deserialize, then SaveManager working on the "save" key in
// Prefs. The string built here is the exact text of a default record; the serializer test compares
// against it, and the manager tests use it to recognise a newly started record. Prefs is the state
// the manager tests share with SaveManager, so a text meant to be loaded has to be stored before
// the component is added.
std::string FreshText() {
  std::string t =
      "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n"
      "<PlayerSave xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
      "  <times>\n";
  for (int i = 0; i < 100; ++i) t += "    <float>0</float>\n";
  t +=
      "  </times>\n"
      "  <cameraShake>true</cameraShake>\n"
      "  <motionBlur>true</motionBlur>\n"
      "  <slowmo>true</slowmo>\n"
      "  <graphics>true</graphics>\n"
      "  <muted>false</muted>\n"
      "  <sensitivity>1</sensitivity>\n"
      "  <fov>80</fov>\n"
      "  <volume>0.5</volume>\n"
      "  <music>0.2</music>\n"
      "</PlayerSave>";
  return t;
}

// Compares representations, not values: == would accept 0 for -0, and a float one step off must
// fail here too.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(XmlFloats, WrittenIndependentOfLocaleAndReadBackToTheSameFloat) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0.0f, "0"},
      {1.0f, "1"},
      {80.0f, "80"},
      {0.5f, "0.5"},
      {0.2f, "0.2"},
      {12.5f, "12.5"},
      {7.1833725f, "7.1833725"},
      {std::nextafter(1.0f, 2.0f), "1.00000012"},  // seven digits read back as 1: nine are written
      {1e-5f, "1E-05"},
      {3e20f, "3E+20"},
      {-0.25f, "-0.25"},
      {INFINITY, "INF"},
      {-INFINITY, "-INF"},
  };
  // Each case runs both ways, so a text that looks right but loses a bit on the way back still
  // fails.
  for (const auto& c : cases) {
    EXPECT_EQ(XmlRecord::FormatFloat(c.value), c.text);
    float back = 0.0f;
    ASSERT_TRUE(XmlRecord::ParseFloat(c.text, back)) << c.text;
    EXPECT_TRUE(SameBits(back, c.value)) << c.text;
  }
  // NaN stays out of the table because many bit patterns are NaN; reading back only has to give
  // one of them.
  EXPECT_EQ(XmlRecord::FormatFloat(std::numeric_limits<float>::quiet_NaN()), "NaN");
  float nan = 0.0f;
  EXPECT_TRUE(XmlRecord::ParseFloat("NaN", nan) && std::isnan(nan));

  float v = 0.0f;
  // Refused here are a decimal comma, hex, lower-case names for the special values, trailing
  // characters and a doubled sign. 1e99 is well formed but beyond a float's range, which ends near
  // 3.4e38.
  for (const char* bad : {"", "abc", "1,5", "0x10", "inf", "nan", "1.5.2", "1e99", "--1"})
    EXPECT_FALSE(XmlRecord::ParseFloat(bad, v)) << bad;
  // Surrounding spaces and a leading plus are accepted on reading, though the writer produces
  // neither.
  EXPECT_TRUE(XmlRecord::ParseFloat(" +2.5 ", v) && v == 2.5f);
}

TEST(PlayerSaveText, ANewRecordIsStoredInTheSerializersFormByteForByte) {
  EXPECT_EQ(PlayerSave().Serialize(), FreshText());
}

TEST(PlayerSaveText, EveryMemberReadsBackAsWritten) {
  PlayerSave s;
  s.times[0] = 12.5f;
  // The float just above 3 needs its full digits in the text; rounded to fewer, it would come back
  // as 3.
  s.times[7] = std::nextafter(3.0f, 4.0f);
  s.times[98] = INFINITY;
  s.times[99] = -INFINITY;
  s.cameraShake = false;
  s.motionBlur = false;
  s.slowmo = false;
  s.graphics = false;
  s.muted = true;
  s.sensitivity = 0.1f;
  s.fov = 95.5f;
  s.volume = 0.0f;
  s.music = 1.0f;
  PlayerSave back;
  // Neither the default 80 nor the stored 95.5, so a reader that skips fov is caught.
  back.fov = -1.0f;
  std::string error;
  ASSERT_TRUE(PlayerSave::Deserialize(s.Serialize(), back, error)) << error;
  ASSERT_EQ(back.times.size(), 100u);
  for (size_t i = 0; i < 100; ++i) EXPECT_TRUE(SameBits(back.times[i], s.times[i])) << i;
  EXPECT_FALSE(back.cameraShake || back.motionBlur || back.slowmo || back.graphics);
  EXPECT_TRUE(back.muted);
  EXPECT_EQ(back.sensitivity, 0.1f);
  EXPECT_EQ(back.fov, 95.5f);
  EXPECT_EQ(back.volume, 0.0f);
  EXPECT_EQ(back.music, 1.0f);
}

TEST(PlayerSaveText, MissingMembersKeepTheirDefaultsAndUnknownElementsAreIgnored) {
  // No fov; members out of order; elements the record does not know, inside and outside times.
  const std::string text =
      "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n"
      "<PlayerSave xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
      "  <music>0.7</music>\n"
      "  <times><float>3.25</float><note>x</note><float>0</float><float> 9 </float></times>\n"
      "  <skin><colour>red</colour></skin>\n"
      "  <muted>true</muted>\n"
      "  <sensitivity>2</sensitivity>\n"
      "</PlayerSave>";
  PlayerSave s;
  std::string error;
  ASSERT_TRUE(PlayerSave::Deserialize(text, s, error)) << error;
  EXPECT_EQ(s.fov, 80.0f);
  EXPECT_EQ(s.music, 0.7f);
  EXPECT_TRUE(s.muted);
  EXPECT_EQ(s.sensitivity, 2.0f);
  EXPECT_TRUE(s.cameraShake);
  EXPECT_EQ(s.volume, 0.5f);
  // The array takes its length from the text, not from the default 100. The note element is
  // skipped without leaving a gap, so 3.25, 0 and 9 land at indexes 0, 1 and 2.
  ASSERT_EQ(s.times.size(), 3u) << "as many entries as float elements";
  EXPECT_EQ(s.times[0], 3.25f);
  EXPECT_EQ(s.times[2], 9.0f);
  EXPECT_EQ(s.TimeOf(50), 0.0f) << "a level beyond a short array has no time";
  // Setting a time past the end grows the array just far enough: index 5 on three entries makes
  // six.
  EXPECT_TRUE(s.SetTime(5, 4.0f));
  EXPECT_EQ(s.times.size(), 6u);
  EXPECT_EQ(s.TimeOf(5), 4.0f);
  // A negative level is reported as a failure instead of being used as an index.
  EXPECT_FALSE(s.SetTime(-1, 4.0f));
}

TEST(PlayerSaveText, TextsThatAreNotThisRecordAreRefused) {
  for (const char* bad : {"", "garbage", "<PlayerSave><fov>80</fov>", "<Other><fov>80</fov></Other>",
                          "<PlayerSave><fov>wide</fov></PlayerSave>", "<PlayerSave><muted>yes</muted></PlayerSave>",
                          "<PlayerSave><times><float>1,5</float></times></PlayerSave>", "<PlayerSave/><PlayerSave/>"}) {
    PlayerSave s;
    // 33 differs from the default 80, so both a partial write and a reset to defaults would show
    // after a refusal.
    s.fov = 33.0f;
    std::string error;
    EXPECT_FALSE(PlayerSave::Deserialize(bad, s, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
    EXPECT_EQ(s.fov, 33.0f) << "untouched: " << bad;
  }
}

using SaveManagerTest = FlowTest;

TEST_F(SaveManagerTest, AFirstStartCreatesAndStoresANewRecord) {
  // Adding the component is enough to run its start-up: the checks below pass without a single
  // frame.
  SaveManager* saves = engine::GameObject::Create("Managers")->AddComponent<SaveManager>();
  EXPECT_EQ(SaveManager::Instance.get(), saves);
  EXPECT_TRUE(Logged("Creating new save file"));
  EXPECT_EQ(Prefs::GetString("save"), FreshText());
}

TEST_F(SaveManagerTest, AStoredRecordIsReadAndEveryChangeWrittenThrough) {
  PlayerSave stored;
  stored.times[3] = 41.5f;
  stored.fov = 100.0f;
  // Must precede AddComponent, since the manager reads the key while it is being added.
  Prefs::SetString("save", stored.Serialize());
  SaveManager* saves = engine::GameObject::Create("Managers")->AddComponent<SaveManager>();
  EXPECT_FALSE(Logged("Creating new save file"));
  EXPECT_EQ(saves->state.times[3], 41.5f);
  EXPECT_EQ(saves->state.fov, 100.0f);
  saves->state.muted = true;
  saves->Save();
  PlayerSave back;
  std::string error;
  // Reads from Prefs rather than saves->state, which would show the change even if Save wrote
  // nothing.
  ASSERT_TRUE(PlayerSave::Deserialize(Prefs::GetString("save"), back, error)) << error;
  EXPECT_TRUE(back.muted);
  EXPECT_EQ(back.times[3], 41.5f);
}

// Depth counts the inner elements without the root: Nested(2) is PlayerSave holding an a that
// holds another a.
std::string Nested(int depth) {
  std::string text = "<PlayerSave>";
  for (int i = 0; i < depth; ++i) text += "<a>";
  for (int i = 0; i < depth; ++i) text += "</a>";
  return text + "</PlayerSave>";
}

TEST(PlayerSaveText, ARecordNestedDeeperThanAnyRecordIsRefusedWithoutRecursingIntoIt) {
  // A text nested 200,000 deep once overflowed the stack in the conversion; shallow extra nesting
  // under an unknown member is still read (and ignored) as before.
  for (const auto& [depth, readable] : std::vector<std::pair<int, bool>>{{4, true}, {31, true}, {32, false}, {200000, false}}) {
    PlayerSave s;
    std::string error;
    // 31 and 32 pin both sides of the limit: with the root, 32 levels are still read and 33 are
    // refused.
    EXPECT_EQ(PlayerSave::Deserialize(Nested(depth), s, error), readable) << depth << ": " << error;
    if (!readable) {
      EXPECT_NE(error.find("nested deeper than"), std::string::npos) << error;
    }
  }
}

TEST_F(SaveManagerTest, AnUnreadableTextIsKeptAsideAndANewRecordStarted) {
  // A damaged text, and one nested far deeper than a record (which once crashed every start).
  for (const std::string& damaged :
       {std::string("<PlayerSave><times><float>12.5</float></times><fov>wide</fov>"), Nested(100000)}) {
    // Messages from the first round would otherwise satisfy the log checks of the second.
    log.clear();
    Prefs::SetString("save", damaged);
    SaveManager* saves = engine::GameObject::Create("Managers")->AddComponent<SaveManager>();
    // The first damaged text holds a good time before the bad fov, yet the state is a whole new
    // record, not a mix of the two.
    EXPECT_EQ(saves->state.fov, 80.0f);
    EXPECT_EQ(Prefs::GetString("save"), FreshText());
    EXPECT_TRUE(Logged("Creating new save file"));
    EXPECT_TRUE(Logged("could not be read"));
    // The old text is still in the store, under the key the log names, and reaches the file.
    std::string key;
    // The marker is 9 characters long, so the key starts at + 9 and runs up to the next quote. If
    // no line matches, key stays empty and the prefix check below fails.
    for (const auto& line : log)
      if (auto at = line.find("kept as \""); at != std::string::npos) key = line.substr(at + 9, line.find('"', at + 9) - at - 9);
    EXPECT_EQ(key.rfind("save.unreadable-", 0), 0u) << key;
    // The flush has to come before the folder is set again, because the checks after it are meant
    // to see what the file holds, not what memory does.
    Prefs::Flush();
    Prefs::SetFolder(prefsDir);  // read the file afresh
    EXPECT_EQ(Prefs::GetString(key), damaged);
    EXPECT_EQ(Prefs::GetString("save"), FreshText());
    // Removes the kept copy so that it does not carry over into the next round.
    Prefs::DeleteKey(key);
  }
}

}  // namespace
}  // namespace game::testing
