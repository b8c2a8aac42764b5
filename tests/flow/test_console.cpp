// The developer console on a shipped level: Tab opens and closes it, the controls are held while
// it is open, each line is echoed and answered exactly, and the readout shows the frame time and
// the speed.
#include "flow/debug1.h"
#include "flow/game_state.h"
#include "flow/player_link.h"
#include "flow/save_manager.h"
#include "flow_fixture.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/application.h"
#include "platform/input/input_devices.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "player/move_camera.h"
#include "player/player_input.h"
#include "player/player_movement.h"

namespace game::testing {
namespace {

// Runs the console that ships in Level0, through its singleton, so the player, camera and save
// objects that the commands act on are the level's own.
class ConsoleTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    // This hook is static and outlives a test, so it is cleared before the new level loads.
    PlayerInput::consoleOpen = nullptr;
    ASSERT_TRUE(Load("Level0"));
    // The level's objects get two frames to start before a test touches them.
    Frames(2);
    ASSERT_NE(Debug1::Instance.get(), nullptr);
  }
  static Debug1& Console() { return *Debug1::Instance; }
  static std::string LogText() { return Console().consoleLog->text; }
  // Types a line into the open field and submits it as Return does.
  static std::string Run(const std::string& line) {
    // Returns only what this line added, by cutting off the earlier text by its length. That holds
    // while the log just grows; once it drops old lines, the cut no longer falls at the right
    // place.
    const std::string before = LogText();
    Console().console->text = line;
    Console().console->Submit();
    return LogText().substr(before.size());
  }
};

TEST_F(ConsoleTest, TabOpensAndClosesItAndTheControlsHoldWhileOpen) {
  EXPECT_FALSE(Console().IsConsoleOpen());
  Tap("Tab");
  ASSERT_TRUE(Console().IsConsoleOpen());
  EXPECT_TRUE(Console().console->isFocused()) << "ready for typing";
  // The axis stays held from here past the closing, so the same input reads 0 with the console
  // open and 1 after it, and only the console can account for the change.
  engine::Input::Source("test").SetAxis("Vertical", 1.0f);
  Frames(3);
  EXPECT_EQ(PlayerInput::Instance->y, 0.0f) << "no controls read while the console is open";
  Tap("Tab");
  EXPECT_FALSE(Console().IsConsoleOpen());
  Frames(1);
  EXPECT_EQ(PlayerInput::Instance->y, 1.0f);
  // Let go of the axis, which would otherwise stay held in the input source.
  engine::Input::Source("test").SetAxis("Vertical", 0.0f);
}

TEST_F(ConsoleTest, EveryLineIsEchoedAndAnswered) {
  Tap("Tab");
  // Each case gives the typed line, the exact reply after its echo, and whether the field keeps
  // the focus. A dropped line or an unmatched word is still echoed, with an empty reply. Only 1
  // counts as true, so "speed 2" answers False.
  struct Case {
    const char* line;
    const char* reply;  // after the echo
    bool reopened;      // the field takes typing again
  } cases[] = {
      {"fps 1", "FPS set to True\n", true},
      {"fps 0", "FPS set to False\n", true},
      {"fps 1.5", "FPS set to True\n", true},  // truncated: 1
      {"speed 2", "Speedometer set to False\n", true},
      {"fov 200", "FOV set to 200\n", true},
      {"fov 95.7", "FOV set to 95\n", true},
      {"sens 1.25", "Sensitivity set to 1.25\n", true},
      {"sens 1,000", "Sensitivity set to 1000\n", true},  // thousands separators are read
      {"volume 0.3", "Volume set to 0.3\n", true},
      {"fpslimit 144", "Max FPS set to 144\n", true},
      {"fov abc", "Command not found\n", false},
      {"fov 1e39", "Command not found\n", false},  // no float holds it
      {" fps 1", "Command not found\n", false},    // empty word, argument "fps 1"
      {"fps\t1", "Command not found\n", false},    // two words but no space to split at
      {"Fps 1", "", true},                         // words are matched exactly
      {"dance 1", "", true},
      {"help", "", true},                          // one word: dropped
      {"fps 1 2", "", true},                       // three words: dropped
      {"x", "", true},                             // too short
      {"fov 12345678901234567890123456", "FOV set to 2147483647\n", true},  // 30: the longest taken
      {"fov 123456789012345678901234567", "", true},                      // 31 characters: dropped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The console itself stays open after every line, even where a refused command takes the focus
    // from the field.
    ASSERT_TRUE(Console().IsConsoleOpen());
    EXPECT_EQ(Run(c.line), std::string(c.line) + "\n" + c.reply);
    EXPECT_EQ(Console().console->text, "") << "the field is emptied";
    EXPECT_EQ(Console().console->isFocused(), c.reopened);
    // Focus is given back by hand, so a case that lost it does not decide the result of the next
    // one.
    Console().console->ActivateInputField();
  }
}

// Replies repeat the number as it was read, while the settings hold it after clamping, so this
// test looks at the settings themselves: "fov 200" is answered with 200 but applied and saved as
// 150.
TEST_F(ConsoleTest, CommandsActOnTheSettingsAndTheEngine) {
  Tap("Tab");
  Run("fov 200");
  EXPECT_EQ(MoveCamera::Instance->mainCam->fieldOfView, 150.0f) << "clamped when applied";
  EXPECT_EQ(SaveManager::Instance->state.fov, 150.0f) << "and stored";
  Run("fov 95.7");
  // The fraction is cut off, not rounded: 95.7 gives 95.
  EXPECT_EQ(MoveCamera::Instance->mainCam->fieldOfView, 95.0f);
  Run("sens 7");
  // 7 is above the limit of 5, and the live multiplier and the saved value must agree on the
  // clamped figure.
  EXPECT_EQ(PlayerInput::Instance->sensMultiplier(), 5.0f);
  EXPECT_EQ(SaveManager::Instance->state.sensitivity, 5.0f);
  Run("volume 2.5");
  EXPECT_EQ(engine::AudioListener::volume, 2.5f) << "the console's volume is raw";
  // 0.5 is the volume already in the save, which the command leaves as it was.
  EXPECT_EQ(SaveManager::Instance->state.volume, 0.5f) << "and not stored";
  Run("fpslimit 30");
  EXPECT_EQ(engine::Application::targetFrameRate, 30);
  Run("fps 1");
  // The fixture's log listener collects the engine's log lines, which are separate from the
  // console's own text.
  EXPECT_TRUE(Logged("1, True"));
}

TEST_F(ConsoleTest, TheLogKeepsItsLastLinesOnly) {
  Tap("Tab");
  // Each command adds two lines, its echo and its reply, 4000 in all. The field is filled directly
  // instead of through Run, whose cut by length fails once old lines are dropped.
  for (int i = 0; i < 2000; ++i) {
    Console().console->text = "fov " + std::to_string(60 + i % 40);
    Console().console->Submit();
    Console().console->ActivateInputField();
  }
  const std::string log = LogText();
  // Every line ends in a line break, so counting the breaks counts the lines.
  EXPECT_EQ(static_cast<size_t>(std::count(log.begin(), log.end(), '\n')), Debug1::kLogLines);
  // The last pass has i = 1999, and 60 + 1999 % 40 = 99.
  EXPECT_TRUE(log.ends_with("fov 99\nFOV set to 99\n")) << "the newest lines stay";
}

TEST_F(ConsoleTest, HelpPrintsTheHelpText) {
  Tap("Tab");
  // The 0 is only there to make two words, since a bare "help" is dropped.
  const std::string reply = Run("help 0");
  EXPECT_EQ(reply,
            "help 0\n"
            "The console can be used for simple commands.\n"
            "Every command must be followed by number i (0 = false, 1 = true)\n"
            "<i><b>fps 1</b></i>            shows fps\n"
            "<i><b>speed 1</b></i>      shows speed\n"
            "<i><b>fov i</b></i>             sets fov to i\n"
            "<i><b>sens i</b></i>          sets sensitivity to i\n"
            "<i><b>fpslimit i</b></i>    sets max fps\n"
            "<i><b>TAB</b></i>              to open/close the console\n");
}

TEST_F(ConsoleTest, TheReadoutShowsFrameTimeAndSpeed) {
  // The fixture turns both readouts off before the level loads, so the text object starts
  // inactive.
  engine::GameObject* readout = Console().fps->gameObject();
  EXPECT_FALSE(readout->activeSelf()) << "hidden until a readout is on";
  Tap("Tab");
  Run("speed 1");
  // This velocity has a length of 5, but the frame that follows may change it, so only the label
  // before the number is checked.
  PlayerLink::rb->SetVelocity(engine::Vector3(3.0f, 0.0f, 4.0f));
  Frames(1);
  EXPECT_TRUE(readout->activeSelf());
  const std::string speed = Console().fps->text;
  ASSERT_EQ(speed.rfind("\nm/s: ", 0), 0u) << "the speed line alone, from its line break: " << speed;
  Run("fps 1");
  Frames(200);  // the running average settles on the real frame time, 1/60 s
  // The speed line is still on below this one, so the text is cut at the first line break; 1000 /
  // 60 = 16.67 shows as 16.7.
  EXPECT_EQ(Console().fps->text.substr(0, Console().fps->text.find('\n')), "16.7 ms (60 fps)");
  Run("fps 0");
  Run("speed 0");
  // The readout is hidden by the console's next frame, not by the command.
  Frames(1);
  EXPECT_FALSE(readout->activeSelf());
}

TEST_F(ConsoleTest, ReadoutUsesRealTimeNotScaledTime) {
  Tap("Tab");
  Run("fps 1");
  // At a time scale of 0 the scaled frame time is zero, so an average built on it could not settle
  // at 16.7 ms.
  engine::Time::timeScale = 0.0f;  // a paused game still shows its frame time
  Frames(200);
  // The whole text is compared here, because the speed readout is off and adds no second line.
  EXPECT_EQ(Console().fps->text, "16.7 ms (60 fps)");
  engine::Time::timeScale = 1.0f;
}

}  // namespace
}  // namespace game::testing
