// The player's health: hits, the four-second wait before healing, the screen effects on the
// level's post-processing profile, and the death.
#include <gtest/gtest.h>

#include <memory>

#include "../level/world_fixture.h"
#include "flow/game_manager.h"
#include "platform/render/post_process_profile.h"
#include "player/player_actions.h"
#include "player/player_status.h"

namespace game {
namespace {

// Each test gets its own profile holding values that differ from zero, 0.3 for the vignette and 10
// for the contrast, so the checks can tell effects added on top of the level's look from effects
// that replace it.
class PlayerStatusTest : public gametest::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    profile = std::make_shared<engine::PostProcessProfile>();
    profile->vignette.intensity = 0.3f;
    profile->colorGrading.contrast = 10.0f;
    status = Spawn<PlayerStatus>("Player Status", engine::Vector3(0.0f), [&](PlayerStatus& s) { s.pp = profile; });
    // Counts the calls rather than setting a flag, so a death that is announced twice shows up.
    PlayerActions::removeSword.Bind(status, [this] { ++swordRemovals; });
  }
  std::shared_ptr<engine::PostProcessProfile> profile;
  PlayerStatus* status = nullptr;
  int swordRemovals = 0;
};

// A point per 1/60 s frame is 60 points a second: 10 to 100 takes 1.5 s at every frame rate.
TEST_F(PlayerStatusTest, HealingTakesTheSameTimeAtEveryFrameRate) {
  for (const int rate : {30, 60, 144, 240}) {
    SCOPED_TRACE(rate);
    status->hp = 10;
    status->healing = true;
    int frames = 0;
    while (status->hp < 100 && frames < 1000) {
      Frames(1, 1.0f / static_cast<float>(rate));
      ++frames;
    }
    EXPECT_NEAR(static_cast<float>(frames) / static_cast<float>(rate), 1.5f, 1.0f / static_cast<float>(rate) + 1e-4f);
    EXPECT_EQ(status->hp, 100) << "never past full health";
  }
}

TEST_F(PlayerStatusTest, HealingStartsFourSecondsAfterTheLastHitAndGivesAPointAFrame) {
  status->Damage(30);
  Frames(120);  // 2 s
  status->Damage(30);
  Frames(234);  // 3.9 s after the second hit
  EXPECT_FALSE(status->healing);
  EXPECT_EQ(status->hp, 40);
  status->Damage(30);  // a third hit restarts the wait
  int frames = 0;
  while (!status->healing && frames < 400) {
    Frames(1);
    ++frames;
  }
  EXPECT_NEAR(frames, 240, 1) << "four seconds of quiet";
  // The wait ends before a fixed step; that frame already healed its point.
  EXPECT_EQ(status->hp, 11);
  frames = 1;
  while (status->hp < 100 && frames < 400) {
    Frames(1);
    ++frames;
  }
  EXPECT_EQ(frames, 90) << "10 to 100 at one point per rendered frame";
  Frames(30);
  EXPECT_EQ(status->hp, 100);
  EXPECT_TRUE(status->healing) << "stays on at full health until the next hit";
}

TEST_F(PlayerStatusTest, HitsFlashTheScreenTheEffectsFollowHealthAndTheProfileIsLeftClean) {
  status->Damage(20);
  status->Damage(20);  // within one frame: the flashes stack
  // No frame runs between the two hits, so nothing has faded yet: 0.3 * 1.5 * 1.5 = 0.675.
  EXPECT_FLOAT_EQ(profile->vignette.intensity, 0.3f * 1.5f * 1.5f);
  EXPECT_EQ(profile->colorGrading.colorFilter, engine::Color(1, 0, 0, 1));
  // Two seconds let the flash fade but stay short of the four-second wait, so health is still 60
  // and t = 1 - 60/100. That gives vignette 0.4, contrast 26 and green 0.88.
  Frames(120);  // settled at 60 hit points: t = 0.4
  EXPECT_NEAR(profile->vignette.intensity, 0.3f + 0.4f * 0.25f, 1e-3f);
  EXPECT_NEAR(profile->colorGrading.contrast, 10.0f + 0.4f * 40.0f, 1e-2f);
  EXPECT_NEAR(profile->colorGrading.colorFilter.y, 1.0f - 0.3f * 0.4f, 1e-3f);
  EXPECT_NEAR(profile->colorGrading.colorFilter.x, 1.0f, 1e-3f);

  // Destroying the object must put back the exact starting values, hence the comparisons without
  // tolerance.
  engine::World::Get().DestroyImmediate(status->gameObject());
  EXPECT_EQ(profile->vignette.intensity, 0.3f);
  EXPECT_EQ(profile->colorGrading.contrast, 10.0f);
  EXPECT_EQ(profile->colorGrading.colorFilter, engine::Color(1, 1, 1, 1));
}

TEST_F(PlayerStatusTest, AFullBlowKillsOnceAndNothingHurtsOrHealsAfterwards) {
  status->Damage(100);
  EXPECT_EQ(status->hp, 0);
  EXPECT_EQ(swordRemovals, 1);
  status->Damage(100);
  EXPECT_EQ(status->hp, 0);
  EXPECT_EQ(swordRemovals, 1);
  // About 6.7 seconds, well past the healing wait. With health at 0, t is 1, so the effects settle
  // at full strength: 0.3 + 0.25, 10 + 40 and 1 - 0.3.
  Frames(400);
  EXPECT_EQ(status->hp, 0) << "no healing once dead";
  EXPECT_NEAR(profile->vignette.intensity, 0.55f, 1e-3f);
  EXPECT_NEAR(profile->colorGrading.contrast, 50.0f, 1e-2f);
  EXPECT_NEAR(profile->colorGrading.colorFilter.y, 0.7f, 1e-3f);
}

TEST_F(PlayerStatusTest, NoDamageOnceTheLevelHasEnded) {
  GameManager* gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
  gm->playing = false;  // finished
  status->Damage(90);
  EXPECT_EQ(status->hp, 100);
  // The untouched vignette shows that the hit is refused before its flash, not just before the
  // health loss.
  EXPECT_EQ(profile->vignette.intensity, 0.3f);
}

}  // namespace
}  // namespace game
