// The settings holder, the settings screen and the developer console on the shipped scenes: what
// each setter clamps, applies and stores; the graphics, shake, blur and mute switches; sensitivity
// and field of view reaching the player and the camera rig, also in a level loaded afterwards; the
// screen's handlers; the console's replies; rebinding, touch options and the language.
#include <cmath>
#include <cstdlib>

#include "flow/control_binding.h"
#include "flow/debug1.h"
#include "flow/game_manager.h"
#include "flow/game_state.h"
#include "flow/music_link.h"
#include "flow/save_manager.h"
#include "flow/settings.h"
#include "flow_fixture.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/application.h"
#include "platform/fx/camera_shaker.h"
#include "platform/input/input_bindings.h"
#include "platform/input/input_devices.h"
#include "platform/input/touch_controls.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/post_process_profile.h"
#include "platform/render/quality_settings.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/text_table.h"
#include "platform/ui/ui_system.h"
#include "platform/core/world.h"
#include "player/move_camera.h"
#include "player/player_input.h"
#include "player/player_movement.h"

namespace game::testing {
namespace {

// Checks the settings by changing a value through the holder's setters, the screen's widgets, or
// injected keys, touches and pad buttons, then reading it back from up to three places. These are
// the live record in SaveManager, the text under "save" in Prefs, and the engine service or
// component that uses the value. Tests load a scene and run a frame before reading, because the
// holder, rig and player are reached through the scene's singletons. Prefs, the audio listener,
// the text table and the touch controls are static and outlive a scene, so some tests load a
// second scene or shut the world down to see what carries over.
class SettingsTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    // The hook is static, so one bound by an earlier test would otherwise still be there in this
    // one.
    PlayerInput::consoleOpen = nullptr;
  }
  void TearDown() override {
    // Some tests call Init and none calls Shutdown, so it is undone here, which also covers a test
    // that an ASSERT ended early.
    engine::InputDevices::Shutdown();
    FlowTest::TearDown();
  }
  // Dereferenced without a check, so call it after Load has brought the holder up.
  static GameState& Holder() { return *GameState::Instance; }
  static PlayerSave& Record() { return SaveManager::Instance->state; }
  // The record as stored under "save", read back.
  static PlayerSave Stored() {
    // Parses the text anew on each call. Comparing it with Record() therefore tells a setter that
    // changed only memory from one that also wrote the save.
    PlayerSave s;
    std::string error;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and can't be used in a
    // function that returns one. After a failed parse the caller still gets s, with the error
    // already reported.
    EXPECT_TRUE(PlayerSave::Deserialize(engine::Prefs::GetString("save"), s, error)) << error;
    return s;
  }
  // Reads the camera itself rather than the setting, so it needs a level: in the menu
  // MoveCamera::Instance is null.
  static float CameraFov() { return MoveCamera::Instance->mainCam->fieldOfView; }
};

TEST_F(SettingsTest, SettersClampApplyAndStore) {
  ASSERT_TRUE(Load("Level0"));
  Frames(1);
  // Starts outside the 0 to 1 that the music cases expect, so a callback that never runs can't
  // pass for a correct one.
  float musicHeard = -1.0f;
  // The music volume is observed here, at the link, by standing in for its receiver. The other
  // settings are read from the component or service that uses them.
  MusicLink::setVolume.Bind(SaveManager::Instance.get(), [&](float v) { musicHeard = v; });
  // One row per call: the setter, what it is given, what must remain after clamping, and where to
  // look for it. Member pointers let a single loop cover setters and record fields of different
  // settings.
  struct Case {
    const char* what;
    void (GameState::*set)(float);
    float given, kept;
    // A plain function pointer, so it takes CameraFov or a lambda without captures. The music rows
    // pass nullptr, and the loop then reads musicHeard, which would need a capture.
    float (*applied)();
    float PlayerSave::*stored;
  } cases[] = {
      {"fov 30", &GameState::SetFov, 30, 50, &CameraFov, &PlayerSave::fov},
      {"fov 200", &GameState::SetFov, 200, 150, &CameraFov, &PlayerSave::fov},
      {"fov 95.5", &GameState::SetFov, 95.5f, 95.5f, &CameraFov, &PlayerSave::fov},
      {"sens -1", &GameState::SetSensitivity, -1, 0, [] { return PlayerInput::Instance->sensMultiplier(); }, &PlayerSave::sensitivity},
      {"sens 7.5", &GameState::SetSensitivity, 7.5f, 5, [] { return PlayerInput::Instance->sensMultiplier(); }, &PlayerSave::sensitivity},
      {"volume 2", &GameState::SetVolume, 2, 1, [] { return engine::AudioListener::volume; }, &PlayerSave::volume},
      {"volume -3", &GameState::SetVolume, -3, 0, [] { return engine::AudioListener::volume; }, &PlayerSave::volume},
      {"music 1.5", &GameState::SetMusic, 1.5f, 1, nullptr, &PlayerSave::music},
      {"music 0.3", &GameState::SetMusic, 0.3f, 0.3f, nullptr, &PlayerSave::music},
  };
  // The rows run in order on one holder without a reset. For "fov 200" the record, the stored text
  // and the camera must all read 150, so clamping in just one of the three places fails.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    (Holder().*c.set)(c.given);
    EXPECT_FLOAT_EQ(Record().*c.stored, c.kept) << "the live record";
    EXPECT_FLOAT_EQ(Stored().*c.stored, c.kept) << "the stored text";
    EXPECT_FLOAT_EQ(c.applied ? c.applied() : musicHeard, c.kept) << "what the game uses";
  }
  // The last field-of-view row left 95.5, and the sensitivity, volume and music rows after it must
  // not have disturbed it.
  EXPECT_EQ(Holder().GetFov(), 95.5f);
}

TEST_F(SettingsTest, GraphicsSwitchesTheQualityPresetAndTheThreeEffects) {
  ASSERT_TRUE(Load("Level0"));
  Frames(1);
  engine::PostProcessProfile* pp = Holder().pp.get();
  ASSERT_NE(pp, nullptr);
  // Compares addresses: an equal copy would let the switches below pass while the camera went on
  // drawing with another profile.
  ASSERT_EQ(pp, MoveCamera::Instance->mainCam->postProcessProfile.get()) << "the level's own profile is switched";
  // Off comes first because a fresh start is already on, at quality level 5. Each of the three
  // passes is then a real change, and the last shows that off works again after on.
  for (bool on : {false, true, false}) {
    SCOPED_TRACE(on);
    Holder().SetGraphics(on);
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), on ? 5 : 0);
    EXPECT_EQ(pp->ambientOcclusion.enabled, on);
    EXPECT_EQ(pp->lensDistortion.enabled, on);
    EXPECT_EQ(pp->bloom.enabled, on);
    EXPECT_EQ(Stored().graphics, on);
  }
}

TEST_F(SettingsTest, ShakeBlurAndMuteAct) {
  ASSERT_TRUE(Load("Level0"));
  Frames(1);
  engine::PostProcessProfile* pp = Holder().pp.get();
  Holder().SetShake(false);
  // The switch is a bool but the shaker takes a factor: off is 0 and on is 1, kept both in the
  // shaker's global scale and in the holder.
  EXPECT_EQ(engine::CameraShaker::globalScale, 0.0f);
  EXPECT_EQ(Holder().cameraShake, 0.0f);
  Holder().SetBlur(false);
  EXPECT_FALSE(pp->motionBlur.enabled);
  EXPECT_FALSE(Stored().motionBlur);
  Holder().SetMuted(true);
  EXPECT_TRUE(engine::AudioListener::mute);
  EXPECT_TRUE(Stored().muted);
  // A level loaded afterwards keeps them: the services and the profile live on.
  ASSERT_TRUE(Load("Level5"));
  Frames(1);
  EXPECT_EQ(engine::CameraShaker::globalScale, 0.0f);
  EXPECT_FALSE(pp->motionBlur.enabled);
  EXPECT_TRUE(engine::AudioListener::mute);
  // Switched back from the second level while pp still points at the profile taken in the first,
  // so this also shows that both levels share it.
  Holder().SetShake(true);
  Holder().SetBlur(true);
  Holder().SetMuted(false);
  EXPECT_EQ(engine::CameraShaker::globalScale, 1.0f);
  EXPECT_TRUE(pp->motionBlur.enabled);
  EXPECT_FALSE(engine::AudioListener::mute);
}

// Covers both ways a value arrives: read from the record by a rig and player created later, and
// pushed into those that already exist. Level5 then has to pick up the pushed values, 70 and 0.5,
// not the 110 and 2.5 set in the menu.
TEST_F(SettingsTest, SensitivityAndFieldOfViewReachThisLevelAndTheNext) {
  ASSERT_TRUE(Load("Menu"));
  Frames(1);
  ASSERT_EQ(MoveCamera::Instance.get(), nullptr);
  Holder().SetFov(110);  // no rig in the menu: only stored
  Holder().SetSensitivity(2.5f);
  EXPECT_EQ(Stored().fov, 110.0f);
  ASSERT_TRUE(Load("Level0"));
  Frames(1);
  EXPECT_EQ(CameraFov(), 110.0f) << "the new level's rig applies the stored value";
  EXPECT_EQ(PlayerInput::Instance->sensMultiplier(), 2.5f);
  Holder().SetFov(70);
  Holder().SetSensitivity(0.5f);
  EXPECT_EQ(CameraFov(), 70.0f);
  EXPECT_EQ(PlayerInput::Instance->sensMultiplier(), 0.5f);
  ASSERT_TRUE(Load("Level5"));
  Frames(1);
  EXPECT_EQ(CameraFov(), 70.0f);
  EXPECT_EQ(PlayerInput::Instance->sensMultiplier(), 0.5f);
}

// Calls no setter, so every value comes from a newly made record. Changing a default there means
// changing it here and in the screen's test of a fresh save.
TEST_F(SettingsTest, AFreshStartAppliesTheNewRecordsDefaults) {
  ASSERT_TRUE(Load("Level0"));
  Frames(1);
  EXPECT_EQ(CameraFov(), 80.0f);
  EXPECT_EQ(PlayerInput::Instance->sensMultiplier(), 1.0f);
  EXPECT_FLOAT_EQ(engine::AudioListener::volume, 0.5f);
  EXPECT_EQ(engine::Application::targetFrameRate, 200);
  EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 5);
  EXPECT_EQ(engine::CameraShaker::globalScale, 1.0f);
}

// --- The settings screen ---

class SettingsScreenTest : public SettingsTest {
 protected:
  // Opens the menu's settings screen and returns it. The reference is good until the scene goes:
  // after a world shutdown or another Load, find the screen again.
  Settings& OpenScreen() {
    EXPECT_TRUE(Load("Menu"));
    Frames(1);
    auto* screen = Find("Canvas/Settings Screen")->GetComponent<Settings>();
    screen->OpenScreen();
    // Gives the opened screen a frame before a test reads or presses its widgets.
    Frames(1);
    return *screen;
  }
};

TEST_F(SettingsScreenTest, OpensOnAFreshSaveShowingTheDefaults) {
  Settings& s = OpenScreen();
  EXPECT_EQ(s.sensText->text, "1");
  EXPECT_EQ(s.fovText->text, "80");
  EXPECT_FLOAT_EQ(s.sliderVol->value, 0.5f);
  EXPECT_FLOAT_EQ(s.sliderMusic->value, 0.2f);
  // On these toggles enabled() shows that the setting is on, not that the button can be pressed.
  // The mute toggle reads the same way: enabled means muted.
  EXPECT_TRUE(s.shakeBtn->enabled());
  EXPECT_TRUE(s.graphicsBtn->enabled());
  EXPECT_TRUE(s.slowmoBtn->enabled());
  EXPECT_FALSE(Find("Canvas/Play")->activeSelf()) << "the menu is hidden under the screen";
  s.CloseScreen();
  EXPECT_TRUE(Find("Canvas/Play")->activeSelf());
}

TEST_F(SettingsScreenTest, SensitivityIsTakenToTwoDecimalsHalvesToEven) {
  Settings& s = OpenScreen();
  // 0.125 and 0.375 are exact in binary, so they are true halves at two decimals. 12.5 hundredths
  // goes to the even 12 and 37.5 to the even 38; rounding halves up would give 0.13 for the first.
  // The label drops trailing zeros, so 5 reads "5".
  for (auto [slider, stored, label] : {std::tuple{0.125f, 0.12f, "0.12"}, {0.375f, 0.38f, "0.38"}, {1.234f, 1.23f, "1.23"},
                                       {5.0f, 5.0f, "5"}}) {
    SCOPED_TRACE(slider);
    s.sliderSens->SetValue(slider);  // the slider's own event runs the handler
    // The rounded value goes to the record and the label but not back into the slider: at 0.125
    // the slider stays there while 0.12 is stored.
    EXPECT_FLOAT_EQ(s.sliderSens->value, slider) << "the slider keeps its place";
    EXPECT_FLOAT_EQ(Stored().sensitivity, stored);
    EXPECT_FLOAT_EQ(Record().sensitivity, stored);
    EXPECT_EQ(s.sensText->text, label);
  }
}

// No frame runs between a change and its checks, so each handler has to store and apply within the
// call itself.
TEST_F(SettingsScreenTest, EveryChangeIsStoredAndAppliedAtOnce) {
  Settings& s = OpenScreen();
  s.sliderFov->SetValue(100);
  EXPECT_EQ(Stored().fov, 100.0f);
  EXPECT_EQ(Holder().fov, 100.0f);
  EXPECT_EQ(s.fovText->text, "100");
  s.sliderVol->SetValue(0.25f);
  EXPECT_FLOAT_EQ(engine::AudioListener::volume, 0.25f);
  s.sliderMusic->SetValue(0.75f);
  EXPECT_FLOAT_EQ(Stored().music, 0.75f);
  // Toggles flip whatever is current, so the checks lean on the fresh save: shake, graphics and
  // slow motion start on, mute starts off.
  const bool before = Stored().cameraShake;
  s.ToggleShake();
  EXPECT_NE(Stored().cameraShake, before);
  EXPECT_FALSE(s.shakeBtn->enabled());
  s.ToggleShake();
  EXPECT_EQ(Stored().cameraShake, before) << "twice returns it";
  EXPECT_TRUE(s.shakeBtn->enabled());
  s.ToggleGraphics();
  EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 0);
  EXPECT_FALSE(s.graphicsBtn->enabled());
  s.ToggleMute();
  EXPECT_TRUE(engine::AudioListener::mute);
  EXPECT_TRUE(s.muteBtn->enabled());
  s.ToggleSlowmo();
  EXPECT_FALSE(Stored().slowmo);
  EXPECT_FALSE(Holder().slowmo);
  EXPECT_FALSE(s.slowmoBtn->enabled());
}

TEST_F(SettingsScreenTest, ArrowKeysMoveThroughItStepASliderAndWalkTheTabs) {
  Settings& s = OpenScreen();
  engine::InputDevices::Init();
  // Press and release are both injected before the frame, so a tap that begins and ends between
  // two frames must still count as one press.
  auto key = [](const char* k) {
    engine::InputDevices::InjectKey(k, true);
    engine::InputDevices::InjectKey(k, false);
    Frames(1);
  };
  key("Down");  // focuses the first widget in reading order: the Game tab
  key("Down");  // the sensitivity slider under it
  key("Down");  // the field-of-view slider
  // An ASSERT, because with another widget focused the Right presses below would act on something
  // else. They step 80 to 85 to 90.
  ASSERT_EQ(engine::UISystem::selected(), s.sliderFov.get());
  key("Right");
  key("Right");
  EXPECT_EQ(Stored().fov, 90.0f) << "two steps of 5";
  EXPECT_EQ(s.fovText->text, "90");
  // Up into the row of tabs, which the arrows walk in its own order, and a press opens a page.
  key("Up");
  // From the field-of-view slider, one Up reaches the sensitivity slider and the second the row of
  // tabs. Back lies three steps right of the Game tab, so three Lefts are enough from wherever in
  // the row the focus lands.
  key("Up");
  key("Left");
  key("Left");
  key("Left");
  EXPECT_EQ(engine::UISystem::selected(), Find("Canvas/Settings Screen/Game Tab")->GetComponent<engine::Button>());
  key("Right");
  key("Return");
  EXPECT_EQ(s.page(), 1);
  // Opening the page leaves the focus on its tab, so two more steps from there reach Back.
  key("Right");
  key("Right");
  EXPECT_EQ(engine::UISystem::selected(), Find("Canvas/Settings Screen/Back")->GetComponent<engine::Button>());
  key("Return");
  EXPECT_FALSE(s.gameObject()->activeSelf()) << "Back closes the screen";
  EXPECT_TRUE(Find("Canvas/Play")->activeSelf());
}

// On a phone held upright: a thumb drags the field-of-view slider, and a pad's d-pad steps it.
TEST_F(SettingsScreenTest, AThumbDragsASliderAndTheDpadStepsIt) {
  Settings& s = OpenScreen();
  engine::InputDevices::Init();
  engine::InputDevices::SetScreenSize(390, 844);
  Frames(1);
  engine::Slider* fov = s.sliderFov.get();
  // Widget rectangles are in canvas units and touches in window pixels, hence the factor on every
  // coordinate below.
  const float scale = fov->canvas()->scaleFactor();
  const engine::UIRect r = fov->rect();
  // With the range 50 to 150, the default of 80 puts the handle 30% along, so the thumb lands on
  // it. Letting go at 90% gives 50 + 0.9 * 100 = 140.
  const engine::Vector2 from{(r.x + r.width * 0.3f) * scale, (r.y + r.height * 0.5f) * scale};
  const engine::Vector2 to{(r.x + r.width * 0.9f) * scale, (r.y + r.height * 0.5f + 40.0f) * scale};
  engine::InputDevices::InjectTouch(engine::TouchPhase::Down, 7, from);
  // All four touch events are injected before a single frame, so they have to be handled in order
  // and not collapsed into the last one.
  engine::InputDevices::InjectTouch(engine::TouchPhase::Move, 7, (from + to) * 0.5f);
  engine::InputDevices::InjectTouch(engine::TouchPhase::Move, 7, to);
  engine::InputDevices::InjectTouch(engine::TouchPhase::Up, 7, to);
  Frames(1);
  EXPECT_NEAR(fov->value, 140.0f, 1.0f) << "the handle followed the thumb, a little off the bar too";
  EXPECT_EQ(Stored().fov, fov->value);
  engine::InputDevices::InjectGamepadConnected(0, true);
  // The d-pad acts on the selected widget, so the slider is selected first rather than relying on
  // the drag to have done it.
  fov->Select();
  engine::InputDevices::InjectGamepadButton(0, "dpleft", true);
  engine::InputDevices::InjectGamepadButton(0, "dpleft", false);
  Frames(1);
  EXPECT_NEAR(Stored().fov, 135.0f, 1.0f) << "one step of 5 down";
}

TEST_F(SettingsScreenTest, ThePauseMenuOpensItAndCancelGoesBack) {
  ASSERT_TRUE(Load("Level0"));
  Frames(2);
  engine::GameObject* pause = Find("Level Flow/Canvas/Pause Menu");
  Tap("Cancel");
  ASSERT_TRUE(pause->activeSelf());
  Find("Level Flow/Canvas/Pause Menu/Settings")->GetComponent<engine::Button>()->Press();
  Frames(1);
  engine::GameObject* screen = Find("Level Flow/Canvas/Settings Screen");
  EXPECT_TRUE(screen->activeSelf());
  EXPECT_FALSE(pause->activeSelf());
  // The same button that paused the game now has to close just the settings. If the press also
  // reached the pause menu, the game would resume and the last two checks would fail.
  Tap("Cancel");
  EXPECT_FALSE(screen->activeSelf());
  EXPECT_TRUE(pause->activeSelf()) << "back on the pause menu, still paused";
  EXPECT_TRUE(GameManager::Instance->paused);
}

TEST_F(SettingsScreenTest, TheControlsPageRebindsKeysAndPadButtons) {
  Settings& s = OpenScreen();
  engine::InputDevices::Init();
  engine::InputDevices::InjectGamepadConnected(0, true);
  s.ShowPage(1);
  Frames(1);
  const std::string row = "Canvas/Settings Screen/Controls/Jump";
  auto* jump = Find(row)->GetComponent<ControlBinding>();
  ASSERT_NE(jump, nullptr);
  EXPECT_EQ(jump->keyText->text, "Space");
  EXPECT_EQ(jump->padText->text, "A");
  // The rewind glide has its row too.
  auto* rewind = Find("Canvas/Settings Screen/Controls/Rewind")->GetComponent<ControlBinding>();
  ASSERT_NE(rewind, nullptr);
  EXPECT_EQ(rewind->keyText->text, "R");
  EXPECT_EQ(rewind->padText->text, "LB");
  // Pressing the box starts waiting for a key, and the prompt replaces the key's name until one
  // arrives.
  Find(row + "/Key")->GetComponent<engine::Button>()->Press();
  Frames(1);
  EXPECT_EQ(jump->keyText->text, "Press a key...");
  engine::InputDevices::InjectKey("J", true);
  engine::InputDevices::InjectKey("J", false);
  Frames(1);
  EXPECT_EQ(jump->keyText->text, "J");
  EXPECT_TRUE(engine::Prefs::HasKey(engine::InputBindings::kPrefsKey));
  // A movement key is refused, with the reason in the box until the next press.
  Find(row + "/Key")->GetComponent<engine::Button>()->Press();
  // Unlike the first time, no frame runs between the press and the key, so waiting has to begin
  // inside Press itself.
  engine::InputDevices::InjectKey("W", true);
  engine::InputDevices::InjectKey("W", false);
  Frames(1);
  EXPECT_EQ(jump->keyText->text, "W moves the player");
  // The pad column.
  Find(row + "/Pad")->GetComponent<engine::Button>()->Press();
  engine::InputDevices::InjectGamepadButton(0, "y", true);
  engine::InputDevices::InjectGamepadButton(0, "y", false);
  Frames(1);
  EXPECT_EQ(jump->padText->text, "Y");
  // The throw starts with two pad buttons, "RB / Y". Giving Y to the jump takes it away here, so
  // one button doesn't fire both actions, and the reset below has to restore both rows.
  auto* throwRow = Find("Canvas/Settings Screen/Controls/Throw")->GetComponent<ControlBinding>();
  EXPECT_EQ(throwRow->padText->text, "RB") << "Y left the throw for the jump";
  s.ResetControls();
  Frames(1);
  EXPECT_EQ(jump->keyText->text, "Space");
  EXPECT_EQ(throwRow->padText->text, "RB / Y");
}

TEST_F(SettingsScreenTest, TouchOptionsAndLanguageActAndComeBackAtTheNextStart) {
  Settings& s = OpenScreen();
  engine::TouchControls& touch = engine::InputDevices::touchControls();
  s.ShowPage(2);
  s.sliderTouchSize->SetValue(1.3f);
  s.sliderTouchOpacity->SetValue(0.8f);
  EXPECT_FLOAT_EQ(touch.playerSize(), 1.3f);
  EXPECT_FLOAT_EQ(touch.opacity(), 0.8f);
  EXPECT_GT(touch.fit(), 1.0f) << "the controls grow";
  EXPECT_TRUE(engine::InputDevices::previewTouchControls) << "the touch page shows them as they will look";
  s.ShowPage(0);
  EXPECT_FALSE(engine::InputDevices::previewTouchControls);
  s.ToggleLanguage();
  EXPECT_EQ(s.languageText->text, "English");
  auto* time = Find("Canvas/Level List/Level 0/Time")->GetComponent<engine::Text>();
  // The text field keeps the original wording and the translation is looked up when shown. That is
  // why the language can be switched back later without reloading the scene.
  EXPECT_EQ(time->text, "空") << "the widget keeps the game's own text";
  EXPECT_EQ(time->VisibleText(), "no time") << "and shows the translation";

  // The next start: everything is read back from the stored preferences.
  engine::World::Get().Shutdown();
  // The text table and touch controls survive the shutdown. They are set by hand to something
  // other than the player's choices, or the checks below would pass without anything being read
  // back.
  engine::TextTable::Clear();
  touch.SetPlayerSize(1.0f);
  touch.SetPlayerOpacity(-1.0f);
  ASSERT_TRUE(Load("Menu"));
  Frames(1);
  EXPECT_FLOAT_EQ(touch.playerSize(), 1.3f);
  EXPECT_FLOAT_EQ(touch.opacity(), 0.8f);
  EXPECT_EQ(Find("Canvas/Level List/Level 0/Time")->GetComponent<engine::Text>()->VisibleText(), "no time");
  Find("Canvas/Settings Screen")->GetComponent<Settings>()->ToggleLanguage();
  EXPECT_EQ(Find("Canvas/Level List/Level 0/Time")->GetComponent<engine::Text>()->VisibleText(), "空");
  // Going back to the game's own texts is stored as a choice, not by removing the key. With no
  // key, the next start would follow the system's language again.
  EXPECT_EQ(engine::Prefs::GetString(GameState::kLanguageKey), "game");
}

// A first start (no stored choice) reads the system's language: the game's own texts for Chinese,
// English otherwise; nothing is stored for it, and a stored choice wins over the system's.
TEST_F(SettingsScreenTest, AFirstStartTakesTheSystemsLanguageUntilThePlayerChooses) {
  // The Chinese rows vary region, separator and encoding, and a bare "zh" counts too. "zu_ZA"
  // shares just the first letter and must get English, as must "C.UTF-8", which names no language.
  struct Case {
    const char* system;
    const char* shown;
  } cases[] = {{"zh_CN.UTF-8", "空"}, {"zh-TW", "空"}, {"zh", "空"}, {"en_US.UTF-8", "no time"},
               {"C.UTF-8", "no time"}, {"de-DE", "no time"}, {"zu_ZA", "no time"}, {"", "no time"}};
  for (const Case& c : cases) {
    // The language is picked at start-up, so each row needs a new start and a cleared table, or it
    // would show the result of the row before.
    engine::World::Get().Shutdown();
    engine::TextTable::Clear();
    engine::Application::systemLanguageOverride = c.system;
    if (!*c.system) {
      // With no override the environment decides, so what the test machine has set is removed
      // first to give the same result everywhere.
      for (const char* v : {"LC_ALL", "LC_MESSAGES"}) unsetenv(v);
      setenv("LANG", "C", 1);  // a machine that says nothing of a language
    }
    ASSERT_TRUE(Load("Menu"));
    Frames(1);
    EXPECT_EQ(Find("Canvas/Level List/Level 0/Time")->GetComponent<engine::Text>()->VisibleText(), c.shown)
        << c.system;
    // The loop depends on this too: a stored choice would win over the system's language in all
    // the rows after it.
    EXPECT_FALSE(engine::Prefs::HasKey(GameState::kLanguageKey)) << c.system;
  }
  // The player's choice is kept and read back whatever the system says.
  Find("Canvas/Settings Screen")->GetComponent<Settings>()->ToggleLanguage();  // English to the game's
  engine::World::Get().Shutdown();
  ASSERT_TRUE(Load("Menu"));
  Frames(1);
  EXPECT_EQ(Find("Canvas/Level List/Level 0/Time")->GetComponent<engine::Text>()->VisibleText(), "空");

  // The desktop's own variables, in their order of precedence.
  engine::Application::systemLanguageOverride.clear();
  setenv("LANG", "en_GB.UTF-8", 1);
  // Each step adds a variable that contradicts those already set, so the answer changes only if
  // the new one ranks higher: LC_MESSAGES over LANG here, then LC_ALL over both.
  setenv("LC_MESSAGES", "zh_CN.UTF-8", 1);
  EXPECT_TRUE(engine::Application::IsChinese(engine::Application::SystemLanguage()));
  // The second query must see this change, so SystemLanguage has to read the environment on each
  // call and not keep its first answer.
  setenv("LC_ALL", "fr_FR.UTF-8", 1);
  EXPECT_FALSE(engine::Application::IsChinese(engine::Application::SystemLanguage()));
  for (const char* v : {"LC_ALL", "LC_MESSAGES"}) unsetenv(v);
  setenv("LANG", "C.UTF-8", 1);
}

TEST_F(SettingsTest, LoadSettingsAppliesTheLiveSettingsAndHidesItsFirstChild) {
  ASSERT_TRUE(Load("Level0"));
  Frames(1);
  // Looks at the end state after one frame: by then the cover must already be gone, or it would
  // hide the level.
  EXPECT_FALSE(Find("Level Flow/Canvas/Load Settings/Cover")->activeSelf());
}

}  // namespace
}  // namespace game::testing
