// The two ends of a level in the shipped Level0 (death and finish), the pause menu, and how the
// screens lead on to other scenes, loaded in-process with the real player, physics and screens.
#include "flow/death_screen.h"
#include "flow/finish_level.h"
#include "flow/game_manager.h"
#include "flow/player_link.h"
#include "flow/player_save.h"
#include "flow/save_manager.h"
#include "flow/timer.h"
#include "flow/win_screen.h"
#include "flow_fixture.h"
#include "platform/core/prefs.h"
#include "platform/core/transform.h"
#include "platform/data/xml_record.h"
#include "platform/input/cursor.h"
#include "platform/input/input_devices.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "player/health_gauge.h"
#include "player/player_actions.h"
#include "player/player_movement.h"
#include "player/player_status.h"

namespace game::testing {
namespace {

// Drives Level0 through death, finish and pause, and checks the outcome in the screens, the global
// time scale, the saved record and the splitter's values. Each test starts one frame into a
// freshly loaded level, with its game manager cached in a plain pointer. A scene change builds new
// managers, so code after one goes through the Instance members and looks screens up again. Scene
// loads asked for by a button take effect on the next frame, which is why a frame is run between a
// click and the checks on the new scene.
class LevelEndTest : public FlowTest {
 protected:
  // The fixture's own setup has to come first, as the load depends on it. A failed assertion here
  // makes the test framework skip the test body, so tests can use these singletons without
  // checking them again.
  void SetUp() override {
    FlowTest::SetUp();
    ASSERT_TRUE(Load("Level0"));
    Frames(1);
    gm = GameManager::Instance.get();
    ASSERT_NE(gm, nullptr);
    ASSERT_NE(PlayerStatus::Instance.get(), nullptr);
    ASSERT_NE(SaveManager::Instance.get(), nullptr);
    // What the sword does on the player's death, counted.
    swordStandIn = engine::GameObject::Create("Sword stand-in");
    PlayerActions::removeSword.Bind(swordStandIn, [this] { ++swordRemovals; });
  }
  // Also finds screens that are switched off, which lets tests ask a hidden screen for its active
  // state.
  static engine::GameObject* Screen(const std::string& name) { return Find("Level Flow/Canvas/" + name); }
  static engine::Rigidbody* Body() { return PlayerMovement::Instance->rb; }
  // Presses the button component directly, without a pointer, so the check that it is active in
  // the hierarchy is what stops a test from using a button the player could not see. A failed
  // assertion leaves only this helper; the calling test carries on.
  static void Click(const std::string& button) {
    engine::GameObject* b = Find("Level Flow/Canvas/" + button);
    ASSERT_NE(b, nullptr) << button;
    ASSERT_TRUE(b->activeInHierarchy()) << button << " is not on screen";
    b->GetComponent<engine::Button>()->Press();
  }
  // Puts the body on the last stretch 8 m before the gold gate and runs into it (the stretch
  // runs +X, to the right of the body's view).
  void RunIntoTheFinish() {
    const engine::Vector3 gate = Find("Goal/Finish")->transform()->position();
    PlayerMovement::Instance->transform()->SetPosition({gate.x - 8.0f, 1.55f, gate.z});
    // Speed left from earlier frames would otherwise change the approach.
    Body()->SetVelocity(engine::Vector3(0.0f));
    engine::Input::Source("test").SetAxis("Horizontal", 1.0f);
    // Stops on the very frame the finish ends play, so callers can look at the win screen before
    // its fade has got far. The limit of 120 frames keeps a missed gate from hanging the test.
    for (int i = 0; i < 120 && gm->playing; ++i) Frames(1);
    // The test source holds an axis at its last value until it is set again.
    engine::Input::Source("test").SetAxis("Horizontal", 0.0f);
    ASSERT_FALSE(gm->playing) << "the finish was not reached";
  }
  // Reads the stored text back and not the save manager's memory, so a time that was set but not
  // written shows up. The check is a non-fatal one because the test framework's fatal assertions
  // cannot be used in a function that returns a value.
  static PlayerSave Stored() {
    PlayerSave s;
    std::string error;
    EXPECT_TRUE(PlayerSave::Deserialize(engine::Prefs::GetString("save"), s, error)) << error;
    return s;
  }

  // Belongs to the scene loaded in the setup and must not be used after another load or a restart.
  GameManager* gm = nullptr;
  engine::GameObject* swordStandIn = nullptr;
  int swordRemovals = 0;
};

TEST_F(LevelEndTest, DeathAtFullHealthRunsTheKillOnceThroughTheNestedCall) {
  engine::Time::timeScale = 0.3f;  // slow motion when the blow lands
  gm->PlayerDied();                // as a kill volume does
  EXPECT_TRUE(Screen("Death Screen")->activeSelf());
  EXPECT_TRUE(gm->playerDead);
  EXPECT_FALSE(gm->playing);
  EXPECT_EQ(engine::Time::timeScale, 1.0f);
  // Health starts at 100, so a single blow of 100 leaves exactly 0. The sword count below shows
  // the single run separately, even if health were held at 0.
  EXPECT_EQ(PlayerStatus::Instance->hp, 0) << "one blow of 100, not two";
  EXPECT_TRUE(Body()->isKinematic);
  EXPECT_EQ(swordRemovals, 1);

  gm->PlayerDied();  // a second cause of death changes nothing more
  EXPECT_EQ(PlayerStatus::Instance->hp, 0);
  EXPECT_EQ(swordRemovals, 1);
  EXPECT_FALSE(Screen("Win Screen")->activeSelf());
}

TEST_F(LevelEndTest, CancelOpensAndClosesThePauseAndTheClockStandsStillMeanwhile) {
  Frames(10);
  Tap("Cancel");
  EXPECT_TRUE(Screen("Pause Menu")->activeSelf());
  EXPECT_TRUE(gm->paused);
  // The pause works through the global time scale, so what runs on scaled time gets a step of
  // zero.
  EXPECT_EQ(engine::Time::timeScale, 0.0f);
  EXPECT_TRUE(engine::Cursor::released()) << "the pointer is free for the menu";
  const float held = Timer::Instance->timer;
  const engine::Vector3 at = Body()->position();
  engine::Input::Source("test").SetAxis("Vertical", 1.0f);
  Frames(60);
  engine::Input::Source("test").SetAxis("Vertical", 0.0f);
  // Exact comparison is right here: 60 frames of zero scaled time must add nothing at all, even
  // with the forward axis held down.
  EXPECT_EQ(Timer::Instance->timer, held);
  EXPECT_EQ(Body()->position(), at);

  Click("Pause Menu/Resume");
  Frames(1);
  EXPECT_FALSE(Screen("Pause Menu")->activeSelf());
  EXPECT_FALSE(gm->paused);
  EXPECT_EQ(engine::Time::timeScale, 1.0f);
  EXPECT_FALSE(engine::Cursor::released()) << "the mouse goes back to looking";
  // Resume was tested by its button above; here Cancel does both the opening and the closing.
  Tap("Cancel");
  Tap("Cancel");
  EXPECT_FALSE(Screen("Pause Menu")->activeSelf());
  EXPECT_EQ(engine::Time::timeScale, 1.0f);
}

TEST_F(LevelEndTest, EscapeAndThePadsStartOpenAndCloseThePauseThroughTheDevices) {
  engine::InputDevices::Init();
  // Device input has to be gathered before the world's frame runs, or the injected key would only
  // be seen a frame late.
  auto frame = [] {
    engine::InputDevices::BeginFrame(1.0f / 60.0f);
    Frames(1);
  };
  // Press and release go in separate frames, so the game sees the key held for one whole frame.
  engine::InputDevices::InjectKey("Escape", true);
  frame();
  engine::InputDevices::InjectKey("Escape", false);
  frame();
  EXPECT_TRUE(Screen("Pause Menu")->activeSelf()) << "Escape opens the pause";
  engine::InputDevices::InjectKey("Escape", true);  // with the menu's buttons up
  frame();
  engine::InputDevices::InjectKey("Escape", false);
  frame();
  EXPECT_FALSE(Screen("Pause Menu")->activeSelf()) << "and closes it again";
  EXPECT_FALSE(engine::Cursor::released()) << "the mouse goes back to looking";
  // The pad has to be connected before its button is pressed.
  engine::InputDevices::InjectGamepadConnected(0, true);
  engine::InputDevices::InjectGamepadButton(0, "start", true);
  frame();
  engine::InputDevices::InjectGamepadButton(0, "start", false);
  frame();
  EXPECT_TRUE(Screen("Pause Menu")->activeSelf()) << "Start opens it";
  engine::InputDevices::Shutdown();
}

// The pause frees the pointer and only Resume took it back: every other way into a level left the
// mouse dead until a click. A level's start takes it back itself.
TEST_F(LevelEndTest, EveryWayIntoALevelGivesTheMouseBackToLooking) {
  engine::InputDevices::Init();
  auto frame = [] {
    engine::InputDevices::BeginFrame(1.0f / 60.0f);
    Frames(1);
  };
  // Leaves the pointer released, the state each way into a level below has to undo.
  auto pause = [&] {
    Tap("Cancel");
    ASSERT_TRUE(Screen("Pause Menu")->activeSelf());
    ASSERT_TRUE(engine::Cursor::released());
  };
  auto looks = [&](const std::string& way) {
    // A search from the back limited to position 0 is a test for a prefix: Level0 and Level1 pass,
    // Menu does not.
    ASSERT_EQ(ActiveScene().rfind("Level", 0), 0u) << way;
    frame();
    frame();  // the first motion after the take-back is the grab's own warp
    // Two motions are sent because the first one after the take-back is dropped. The expected 1.0
    // comes from the 10 alone, at a tenth per unit; with the 1 counted too it would be 1.1.
    engine::InputDevices::InjectMouseMotion(1, 0);
    engine::InputDevices::InjectMouseMotion(10, 0);
    frame();
    EXPECT_FALSE(engine::Cursor::released()) << way;
    EXPECT_FLOAT_EQ(engine::Input::GetAxisRaw("Mouse X"), 1.0f) << way << ": the mouse turns the view";
  };
  pause();
  Click("Pause Menu/Menu");
  frame();
  ASSERT_EQ(ActiveScene(), "Menu");
  Find("Canvas/Play")->GetComponent<engine::Button>()->Press();
  frame();
  looks("pause, menu, play");

  pause();
  Click("Pause Menu/Restart");
  frame();
  looks("restart from the pause");

  pause();
  // Skips the menu's own buttons, so nothing on the pause screen gets the chance to take the
  // pointer back.
  engine::SceneManager::LoadScene("Level1");  // as the console's scene command does
  frame();
  looks("a scene change with the pause up");

  engine::Cursor::Release();  // as Escape leaves it
  // Goes through Instance because the manager cached in the setup went away with the first scene
  // change.
  GameManager::Instance->PlayerDied();
  frame();
  Click("Death Screen/Restart");
  frame();
  looks("restart from the death");
  engine::InputDevices::Shutdown();
}

TEST_F(LevelEndTest, TheHealthGaugeShowsABlowAtOnceAndLeavesOnceHealed) {
  auto* gauge = Screen("Health")->GetComponent<HealthGauge>();
  ASSERT_NE(gauge, nullptr);
  auto* fill = Screen("Health/Fill")->GetComponent<engine::Image>();
  Frames(5);
  // The gauge hides by its opacity, so the fill's alpha is checked along with the shown amount.
  EXPECT_EQ(gauge->shown(), 0.0f) << "hidden at full health";
  EXPECT_EQ(fill->color.w, 0.0f);

  PlayerLink::damage(40);
  Frames(1);
  EXPECT_EQ(gauge->shown(), 1.0f) << "a blow shows it at once";
  EXPECT_GT(gauge->flash(), 0.0f);
  // 100 - 40 leaves 60 of 100. The second blow of 45 leaves 15, hence 0.15 further down.
  EXPECT_FLOAT_EQ(fill->fillAmount, 0.6f);
  // Blue tells the flash from the gauge's normal colour: high while it is white, below 0.5 once
  // the flash is over.
  EXPECT_GT(fill->color.z, 0.8f) << "flashing white";
  Frames(30);
  EXPECT_EQ(gauge->flash(), 0.0f);
  EXPECT_LT(fill->color.z, 0.5f) << "back to its colour";
  PlayerLink::damage(45);
  Frames(1);
  EXPECT_FLOAT_EQ(fill->fillAmount, 0.15f);
  Frames(30);
  EXPECT_LT(fill->color.y, 0.35f) << "red when low";

  // Four quiet seconds, then a point a frame back to full; then it fades out.
  Frames(300);
  // The frame count is tight. 331 frames have passed since the last blow; the quiet time takes 240
  // and healing 85 points takes 85, together 325. Health is therefore full for only a few frames
  // and the fade has not finished, which the next check relies on. Changing the blows or the waits
  // means working this out again.
  EXPECT_EQ(PlayerStatus::Instance->hp, 100);
  EXPECT_GT(gauge->shown(), 0.0f);
  Frames(40);
  EXPECT_EQ(gauge->shown(), 0.0f);
}

// A pause here would stop time and cover the death screen, so the time scale is checked along with
// the menu.
TEST_F(LevelEndTest, AfterDeathCancelOpensNoPause) {
  gm->PlayerDied();
  Tap("Cancel");
  EXPECT_FALSE(Screen("Pause Menu")->activeSelf());
  EXPECT_FALSE(gm->paused);
  EXPECT_EQ(engine::Time::timeScale, 1.0f);
}

TEST_F(LevelEndTest, TheFinishStoresTheRunsTimeEvenWhenSlowerAndShowsIt) {
  // Index 0 is Level0's time. Saving it first means the finish has a stored faster time to
  // replace.
  SaveManager::Instance->state.times[0] = 0.5f;  // a faster run before this one
  SaveManager::Instance->Save();
  // Half a second of waiting on top of the setup's frame, before the run itself, makes this run
  // surely slower than 0.5.
  Frames(30);
  RunIntoTheFinish();
  const float time = Timer::Instance->timer;
  EXPECT_GT(time, 0.5f);
  EXPECT_TRUE(Screen("Win Screen")->activeSelf());
  EXPECT_FALSE(Screen("Death Screen")->activeSelf());
  EXPECT_FALSE(gm->playerDead);
  EXPECT_EQ(AutoSplitterData::levelBeaten(), 1);
  EXPECT_TRUE(Body()->isKinematic);
  EXPECT_EQ(SaveManager::Instance->state.times[0], time);
  // The line above checks the manager's memory, this one the stored text.
  EXPECT_EQ(Stored().times[0], time) << "saved through, replacing the faster time";
  EXPECT_NE(engine::Prefs::GetString("save").find("<float>" + engine::XmlRecord::FormatFloat(time) + "</float>"),
            std::string::npos);
  EXPECT_EQ(Find("Level Flow/Canvas/Win Screen/Time")->GetComponent<engine::Text>()->text, Timer::GetFormattedTime(time));

  // The image fades in over one second of real time, whatever the time scale.
  auto* image = Screen("Win Screen")->GetComponent<engine::Image>();
  EXPECT_LT(image->color.w, 0.2f);
  // With scaled time stopped, only a fade that runs on real time can go on.
  engine::Time::timeScale = 0.0f;
  Frames(30);
  // 30 frames are 0.5 seconds, plus the little that passed before the clock was stopped. After 40
  // more the second is over and the alpha must rest at exactly 1.
  EXPECT_NEAR(image->color.w, 0.55f, 0.1f);
  Frames(40);
  EXPECT_EQ(image->color.w, 1.0f);
  // The scale is global, and the last check needs it: with time stopped, an unchanged timer would
  // prove nothing.
  engine::Time::timeScale = 1.0f;

  Tap("Cancel");
  EXPECT_FALSE(Screen("Pause Menu")->activeSelf()) << "no pause after the finish";
  Frames(30);
  EXPECT_EQ(Timer::Instance->timer, time) << "the time no longer changes";
}

TEST_F(LevelEndTest, TheFinishAfterDeathStoresNothing) {
  gm->PlayerDied();
  // Called directly, because death leaves the body kinematic and it can no longer run into the
  // gate.
  Find("Goal/Finish")->GetComponent<FinishLevel>()->Finish();
  EXPECT_FALSE(Screen("Win Screen")->activeSelf());
  EXPECT_EQ(AutoSplitterData::levelBeaten(), 0);
  EXPECT_EQ(Stored().times[0], 0.0f);
}

TEST_F(LevelEndTest, RestartFromTheDeathScreenRebuildsTheLevelAndKeepsTheTimes) {
  SaveManager::Instance->state.times[0] = 12.5f;
  SaveManager::Instance->Save();
  // Puts about a second on the timer, so the value under 0.05 after the restart can only come from
  // a new start; the two frames run since then are about 0.033.
  Frames(60);
  gm->PlayerDied();
  Click("Death Screen/Restart");
  Frames(2);
  EXPECT_EQ(ActiveScene(), "Level0");
  // The restart built a new manager, so the checks use Instance and not the cached pointer.
  ASSERT_NE(GameManager::Instance.get(), nullptr);
  EXPECT_TRUE(GameManager::Instance->playing);
  EXPECT_FALSE(GameManager::Instance->playerDead);
  EXPECT_FALSE(Screen("Death Screen")->activeSelf());
  EXPECT_LT(Timer::Instance->timer, 0.05f);
  EXPECT_EQ(PlayerStatus::Instance->hp, 100);
  EXPECT_FALSE(Body()->isKinematic);
  EXPECT_EQ(Stored().times[0], 12.5f);
}

TEST_F(LevelEndTest, FinishingLeadsToTheNextLevelAndTheLastOneBackToTheMenu) {
  RunIntoTheFinish();
  const float time = Timer::Instance->timer;
  Click("Win Screen/Next Level");
  EXPECT_EQ(AutoSplitterData::isLoading(), 1);
  // The scene list starts with the menu at 0, so Level1 has build index 2. Once its manager wakes,
  // it writes the level number, one less than the build index.
  EXPECT_EQ(AutoSplitterData::levelID(), 2) << "the next scene's build index, until its manager wakes";
  Frames(1);
  EXPECT_EQ(ActiveScene(), "Level1");
  EXPECT_EQ(AutoSplitterData::levelID(), 1);
  // The flags set by leaving the last level are still up: nothing in the new level's start clears
  // them.
  EXPECT_EQ(AutoSplitterData::isLoading(), 1);
  EXPECT_EQ(AutoSplitterData::levelBeaten(), 1);
  EXPECT_EQ(engine::Time::timeScale, 1.0f);

  // A restart writes the same level number again and leaves the flags alone.
  GameManager::Instance->PlayerDied();
  Click("Death Screen/Restart");
  Frames(1);
  EXPECT_EQ(ActiveScene(), "Level1");
  EXPECT_EQ(AutoSplitterData::levelID(), 1);
  EXPECT_EQ(AutoSplitterData::isLoading(), 1);
  EXPECT_EQ(AutoSplitterData::levelBeaten(), 1);

  // On through the list; the last scene's win screen leads back to the menu.
  const int scenes = engine::SceneManager::sceneCountInBuildSettings();
  // Index 2 is Level1, where the test stands now, so the first step leads to index 3. The win
  // screen is fetched afresh on each pass, as each scene has its own, and its method is called
  // without finishing the level, so these levels store no time.
  for (int index = 3; index < scenes; ++index) {
    WinScreen::Instance->NextLevel();
    Frames(1);
    EXPECT_EQ(engine::SceneManager::GetActiveScene()->buildIndex(), index);
    EXPECT_EQ(AutoSplitterData::levelID(), index - 1);
  }
  WinScreen::Instance->NextLevel();
  // The next index equals the number of scenes, so there is no such scene and the menu is loaded
  // instead.
  EXPECT_TRUE(Logged("next: " + std::to_string(scenes) + ", scenes: " + std::to_string(scenes)));
  Frames(1);
  EXPECT_EQ(ActiveScene(), "Menu");
  // No level manager wakes in the menu to replace the number, so the index written on leaving
  // stays.
  EXPECT_EQ(AutoSplitterData::levelID(), scenes);
  EXPECT_EQ(AutoSplitterData::isLoading(), 1);
  // One more frame lets the level list fill in its texts before they are read.
  Frames(1);
  EXPECT_EQ(Find("Canvas/Level List/Level 0/Time")->GetComponent<engine::Text>()->text, Timer::GetFormattedTime(time));
  // Level1 was left without a finish, so its entry shows the text for a level with no time.
  EXPECT_EQ(Find("Canvas/Level List/Level 1/Time")->GetComponent<engine::Text>()->text, "空");
}

}  // namespace
}  // namespace game::testing
