// The kill slow motion in the shipped Level7 arena, both waves woken at once (real enemies,
// player, screens and physics):
// a kill dips the time scale and it comes back to exactly 1; the setting switches it off; the
// pause menu, the level's ends, the rewind and a scene load win over it and it never writes again.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "enemies/player.h"
#include "flow/game_manager.h"
#include "flow/game_state.h"
#include "flow/save_manager.h"
#include "flow/slow_motion.h"
#include "flow/ui_manager.h"
#include "flow_fixture.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/data/assets.h"
#include "platform/physics/rigidbody.h"
#include "player/player_input.h"

namespace game::testing {
namespace {

using engine::Time;

class SlowMotionTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    LoadArena();
    ASSERT_NE(SlowMotion::Instance.get(), nullptr);
    ASSERT_NE(GameState::Instance.get(), nullptr);
    ASSERT_TRUE(GameState::Instance->slowmo) << "on in a fresh save";
  }
  // Level7 with its enemies awake: they sleep until the player reaches the arena.
  static void LoadArena() {
    ASSERT_TRUE(Load("Level7"));
    Frames(2);
    for (const char* wave : {"Wave 1", "Wave 2"}) {
      engine::GameObject* go = engine::World::Get().activeScene()->FindByPath(wave);
      ASSERT_NE(go, nullptr) << wave;
      go->SetActive(true);
    }
    Frames(1);
  }
  static Player* Grunt(const std::string& name) {
    engine::GameObject* go = engine::GameObject::Find(name);
    return go ? go->GetComponent<Player>() : nullptr;
  }
  static void Kill(const std::string& name) {
    Player* grunt = Grunt(name);
    ASSERT_NE(grunt, nullptr) << name;
    grunt->Damage(1000, grunt->GetTorso()->position());
    ASSERT_TRUE(grunt->killed());
  }
  // The time scale after each of `n` frames.
  static std::vector<float> Scales(int n) {
    std::vector<float> scales;
    for (int i = 0; i < n; ++i) {
      Frames(1);
      scales.push_back(Time::timeScale);
    }
    return scales;
  }
};

TEST_F(SlowMotionTest, AKillDipsTheTimeScaleAndEasesBackToExactlyOneInHalfASecond) {
  const double realStart = Time::unscaledTime, gameStart = Time::time;
  Kill("Grunt 1");
  EXPECT_FLOAT_EQ(Time::timeScale, 0.3f);
  EXPECT_FLOAT_EQ(engine::AudioListener::pitch, 0.7f) << "the sounds sink with it";
  const std::vector<float> scales = Scales(45);
  size_t back = 0;
  while (back < scales.size() && scales[back] < 1.0f) ++back;
  ASSERT_LT(back, scales.size()) << "never came back";
  // Held for 0.08 s, eased back over 0.4 s of real time (60 frames a second).
  EXPECT_EQ(scales[2], 0.3f);
  EXPECT_GE(back, 27u);
  EXPECT_LE(back, 30u);
  for (size_t i = 1; i < back; ++i) EXPECT_GE(scales[i], scales[i - 1]) << "frame " << i;
  for (size_t i = back; i < scales.size(); ++i) EXPECT_EQ(scales[i], 1.0f) << "frame " << i;
  EXPECT_EQ(engine::AudioListener::pitch, 1.0f);
  EXPECT_FALSE(SlowMotion::Instance->running());
  // The game's clock fell behind the real one by what the slow motion held back.
  EXPECT_GT((Time::unscaledTime - realStart) - (Time::time - gameStart), 0.15);

  // Two kills in a row: the second one dips to the bottom again.
  Kill("Grunt 2");
  Frames(15);
  ASSERT_GT(Time::timeScale, 0.35f);
  Kill("Reacher");
  EXPECT_FLOAT_EQ(Time::timeScale, 0.3f);
  Frames(40);
  EXPECT_EQ(Time::timeScale, 1.0f);
}

// The slow motion follows real time from the kill: a second of real time after it covers the
// same game time at every frame rate.
TEST_F(SlowMotionTest, AKillsSlowMotionCoversTheSameGameTimeAtEveryFrameRate) {
  std::vector<double> covered;
  for (const int rate : {30, 60, 144, 240}) {
    SCOPED_TRACE(rate);
    LoadArena();
    const double gameStart = Time::time;
    Kill("Grunt 1");
    for (int i = 0; i < rate; ++i) Frames(1, 1.0f / static_cast<float>(rate));
    EXPECT_EQ(Time::timeScale, 1.0f);
    covered.push_back(Time::time - gameStart);
  }
  EXPECT_LT(covered[0], 0.85) << "it slowed the game";
  for (size_t i = 1; i < covered.size(); ++i) EXPECT_NEAR(covered[i], covered[0], 0.005) << i;
}

TEST_F(SlowMotionTest, WithTheSettingOffAKillLeavesTimeAlone) {
  GameState::Instance->SetSlowmo(false);
  EXPECT_FALSE(SaveManager::Instance->state.slowmo) << "stored";
  Kill("Grunt 1");
  for (float s : Scales(30)) EXPECT_EQ(s, 1.0f);
  EXPECT_EQ(engine::AudioListener::pitch, 1.0f);
  // Switched off in the middle of one, it ends at once.
  GameState::Instance->SetSlowmo(true);
  Kill("Grunt 2");
  Frames(3);
  GameState::Instance->SetSlowmo(false);
  EXPECT_EQ(Time::timeScale, 1.0f);
  for (float s : Scales(30)) EXPECT_EQ(s, 1.0f);
}

// Whoever else sets the time scale during a slow motion wins, and the slow motion never writes
// it again: the pause menu's 0 stays 0 and closing it gives 1; death, finish, rewind and a scene
// load give 1.
TEST_F(SlowMotionTest, PauseDeathFinishRewindAndSceneLoadsWinOverIt) {
  struct Case {
    const char* name;
    std::function<void()> act;
    float expected;
    std::function<void()> resume = nullptr;  // gives the time back (after a pause)
  };
  const Case cases[] = {
      {"pause menu", [] { UIManager::Instance->TogglePause(); }, 0.0f, [] { UIManager::Instance->TogglePause(); }},
      {"time frozen without the menu", [] { UIManager::Instance->ShowPause(); }, 0.0f,
       [] { UIManager::Instance->HidePause(); }},
      {"death", [] { GameManager::Instance->PlayerDied(); }, 1.0f},
      {"finish", [] { GameManager::Instance->LevelDone(); }, 1.0f},
      {"rewind", [] { GameManager::Instance->StartRewind(); }, 1.0f},
      {"menu loaded", [] { engine::SceneManager::LoadScene("Menu"); }, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadArena();
    Kill("Grunt 1");
    Frames(8);  // into the easing
    ASSERT_GT(Time::timeScale, 0.3f);
    ASSERT_LT(Time::timeScale, 1.0f);
    c.act();
    Frames(1);  // a scene load happens at the end of the frame
    EXPECT_EQ(Time::timeScale, c.expected);
    EXPECT_EQ(engine::AudioListener::pitch, 1.0f);
    for (float s : Scales(40)) ASSERT_EQ(s, c.expected) << "the slow motion wrote again";
    if (c.resume) {
      c.resume();
      EXPECT_FALSE(GameManager::Instance->paused);
      for (float s : Scales(40)) ASSERT_EQ(s, 1.0f) << "the slow motion came back after the pause";
    }
  }
}

// The player's own bullet kills an enemy outright, and that is a kill too; an enemy's bullet
// is not the player's.
TEST_F(SlowMotionTest, ThePlayersBulletsKillWithItAndAnEnemysBulletDoesNot) {
  for (const std::string bullet : {"templates/bullet.json", "templates/enemy_bullet.json"}) {
    SCOPED_TRACE(bullet);
    LoadArena();
    std::string error;
    auto shot = engine::Template::Load(bullet, error);
    ASSERT_TRUE(shot) << error;
    const engine::Vector3 torso = Grunt("Reacher")->GetTorso()->position();
    engine::GameObject* b = engine::Instantiate(shot, torso + engine::Vector3(0, 0, -2), engine::Quaternion(1, 0, 0, 0));
    b->GetComponent<engine::Rigidbody>()->SetVelocity({0, 0, 40});
    float lowest = 1.0f;
    for (float s : Scales(20)) lowest = std::min(lowest, s);
    ASSERT_EQ(engine::GameObject::Find("Reacher"), nullptr) << "the shot missed";
    if (bullet == "templates/bullet.json") {
      EXPECT_FLOAT_EQ(lowest, 0.3f);
    } else {
      EXPECT_EQ(lowest, 1.0f);
    }
  }
}

// At 0.3 a step comes every three or four frames; the limp corpse, the slow motion's subject, is
// blended between them and moves in every frame.
TEST_F(SlowMotionTest, TheCorpseFallsInEveryFrameOfTheSlowedSteps) {
  engine::Transform* torso = Grunt("Grunt 1")->GetTorso();
  Kill("Grunt 1");
  std::vector<engine::Vector3> seen{torso->position()};
  for (int i = 0; i < 20; ++i) {
    Frames(1);
    seen.push_back(torso->position());
  }
  ASSERT_LT(Time::timeScale, 1.0f);
  // From the first step after the kill (at most four frames in) the blend moves it every frame.
  for (size_t i = 5; i < seen.size(); ++i) EXPECT_NE(seen[i], seen[i - 1]) << "frame " << i << " stood still";
  EXPECT_GT(engine::Magnitude(seen.back() - seen.front()), 0.01f) << "the corpse sinks";
}

// The look has no frame-time factor: slowed time turns the view as far per frame as normal time.
TEST_F(SlowMotionTest, TheLookTurnsAsFarInSlowMotionAsAtNormalSpeed) {
  auto turn = [] {
    const float before = PlayerInput::Instance->cameraRot.y;
    engine::Input::Source("test").SetAxis("Mouse X", 2.0f);
    Frames(1);
    engine::Input::Source("test").SetAxis("Mouse X", 0.0f);
    return PlayerInput::Instance->cameraRot.y - before;
  };
  const float normal = turn();
  ASSERT_GT(normal, 1.0f);
  Kill("Grunt 1");
  const float slowed = turn();
  ASSERT_LT(Time::timeScale, 0.5f);
  EXPECT_NEAR(slowed, normal, 1e-3f);
}

}  // namespace
}  // namespace game::testing
