// The held gun's per-frame motion: freezes, slow motion, bob thresholds, kicks, reloads, spawning.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/physics/rigidbody.h"
#include "weapons_world.h"

namespace game::testing {
namespace {

using engine::Vector3;

class GunTest : public WeaponsWorld {
 protected:
  void SetUp() override {
    WeaponsWorld::SetUp();
    // Part of each kick's rotation is random, so a fixed seed makes every run of these tests see
    // the same kicks.
    engine::Random::InitState(7);
  }
  engine::Transform* gt() const { return gunObject->transform(); }
};

TEST_F(GunTest, StartsAtRestHiddenAndPublishesItself) {
  BuildWithGun();
  ASSERT_EQ(gun(), gunObject->GetComponent<Gun>());
  EXPECT_EQ(gun()->startPos(), Vector3(1.4f, -1.2f, 2.8f));
  EXPECT_FALSE(gt()->GetChild(0)->gameObject()->activeSelf()) << "the visible gun waits for SpawnGun";
  EXPECT_LT(glm::length(gt()->localPosition() - gun()->startPos()), 1e-3f);
}

TEST_F(GunTest, SpawnGunDropsTwoUnitsShowsTheModelAndRisesBackQuickly) {
  BuildWithGun();
  const Vector3 before = gt()->localPosition();
  gun()->SpawnGun();
  EXPECT_NEAR(gt()->localPosition().y, before.y - 2.0f, 1e-5f);
  EXPECT_TRUE(gt()->GetChild(0)->gameObject()->activeSelf());
  Frames(1);  // rate 15: a quarter of the way per 1/60 s frame, 1 - 0.75^1.2 per 0.02 s frame
  // A rate of 15 covers 15/60 = 0.25 of the distance per 1/60 s, and a 0.02 s frame is 1.2 of
  // those. So 1 - 0.75^1.2, about 0.29, of the two units is regained, and the gun stands about
  // 1.42 below its start.
  EXPECT_NEAR(gt()->localPosition().y, before.y - 2.0f + 2.0f * (1.0f - std::pow(0.75f, 1.2f)), 0.01f) << "rising";
  Frames(24);  // 0.5 s in all
  EXPECT_LT(glm::length(gt()->localPosition() - gun()->startPos()), 0.01f);
}

TEST_F(GunTest, FreezesCompletelyWhilePausedDeadOrTheLevelIsOver) {
  enum Flag { Paused, Dead, NotPlaying };
  for (Flag f : {Paused, Dead, NotPlaying}) {
    engine::World::Get().ResetToEmptyScene();
    engine::Time::Reset();
    engine::Input::Reset();
    BuildWithGun();
    GameManager* gm = AddGameManager();
    Axis("Mouse X", 2.0f);
    Frames(3);
    // The shot and the mouse movement before it leave the gun in mid-motion, with sway and a kick
    // still to fade. A gun at rest would pass the checks below without being frozen at all.
    gun()->Shoot();
    if (f == Paused) gm->paused = true;
    if (f == Dead) gm->playerDead = true;
    if (f == NotPlaying) gm->playing = false;
    const Vector3 pos = gt()->localPosition();
    const engine::Quaternion rot = gt()->localRotation();
    const Vector3 kick = gun()->recoilOffset();
    // New input in other directions would pull the gun away if the sway still ran. The comparisons
    // are exact, since a frozen gun must not move even by a rounding error.
    Axis("Mouse X", -6.0f);
    Axis("Mouse Y", 3.0f);
    Frames(30);
    EXPECT_EQ(gt()->localPosition(), pos) << "flag " << f;
    EXPECT_EQ(gt()->localRotation(), rot) << "flag " << f;
    EXPECT_EQ(gun()->recoilOffset(), kick) << "flag " << f;
    Axis("Mouse X", 0.0f);
    Axis("Mouse Y", 0.0f);
  }
}

TEST_F(GunTest, SlowMotionKeepsSwayAndFinalEasingInRealTimeButSlowsRecoilDecay) {
  struct Result { float desX; float recoil; };
  auto run = [&](float scale) {
    engine::World::Get().ResetToEmptyScene();
    engine::Time::Reset();
    engine::Input::Reset();
    BuildWithGun();
    // The scale is set only after the build, so both runs start from a gun that settled at normal
    // speed.
    engine::Time::timeScale = scale;
    gun()->Shoot();
    Axis("Mouse X", 1.0f);
    Frames(3);
    Result r{gun()->desX(), glm::length(gun()->recoilOffset())};
    Axis("Mouse X", 0.0f);
    return r;
  };
  const Result normal = run(1.0f);
  const Result slow = run(0.25f);
  // Both runs see three frames, 3.6 units of 1/60 s, so the expected sway is -0.2/1.2 * (1 -
  // (5/6)^3.6), about -0.08, whatever the time scale.
  EXPECT_FLOAT_EQ(slow.desX, normal.desX) << "sway uses real time";
  // "Mouse X" 1 in a frame of 0.02 s is the motion of 1/1.2 of it per 1/60 s frame; rate 10 eases
  // by 1 - (5/6)^1.2 a frame.
  EXPECT_NEAR(normal.desX, -0.2f / 1.2f * (1.0f - std::pow(5.0f / 6.0f, 3.6f)), 1e-5f);
  // Three frames at a scale of 0.25 hold 0.015 s of game time against 0.06 s at full speed, so
  // much more of the kick must be left.
  EXPECT_GT(slow.recoil, normal.recoil * 2.0f) << "the kick decays in game time";
}

TEST_F(GunTest, AtTimeScaleZeroTheRotationHoldsWhileThePositionStillEases) {
  BuildWithGun();
  engine::Time::timeScale = 0.0f;
  const engine::Quaternion rot = gt()->localRotation();
  const Vector3 pos = gt()->localPosition();
  Axis("Mouse X", 3.0f);
  Frames(10);
  EXPECT_EQ(gt()->localRotation(), rot);
  EXPECT_GT(glm::length(gt()->localPosition() - pos), 0.1f);
  // Mouse movement of 3 aims at -0.2 * 3/1.2 = -0.5, and ten frames cover 1 - (5/6)^12, about 0.89
  // of it. That gives about -0.44, so the sway runs on real time even here.
  EXPECT_LT(gun()->desX(), -0.4f);
}

TEST_F(GunTest, RunningBobStartsAtFourMetresPerSecondOnTheGroundOnly) {
  struct Case { const char* name; float speed; bool airborne; bool crouch; bool bobs; };
  const Case cases[] = {
      {"3.9 grounded", 3.9f, false, false, false},
      {"4.0 grounded", 4.0f, false, false, true},
      {"6 grounded", 6.0f, false, false, true},
      {"6 airborne", 6.0f, true, false, false},
      {"6 crouching", 6.0f, false, true, false},
  };
  for (const Case& c : cases) {
    engine::World::Get().ResetToEmptyScene();
    engine::Time::Reset();
    engine::Input::Reset();
    BuildWithGun();
    body()->dead = true;  // the movement pipeline stays out of it: the speed is what we set
    if (c.crouch) Press("Crouch");
    if (c.airborne) body()->transform()->SetPosition({0, 60, 0});
    for (int i = 0; i < 20; ++i) {
      Vector3 v = rb()->velocity();
      // The speed is set anew before each frame so that the physics cannot wear it down. In the
      // air the vertical part is kept, so the body goes on falling; from a height of 60 it does
      // not land within these 0.4 s.
      rb()->SetVelocity({0, c.airborne ? v.y : 0.0f, c.speed});
      Frames(1);
    }
    EXPECT_EQ(glm::length(gun()->desiredBob()) > 1e-4f, c.bobs) << c.name;
    if (c.bobs) {
      EXPECT_LE(std::fabs(gun()->desiredBob().x), 0.06f + 1e-5f);
      EXPECT_LE(std::fabs(gun()->desiredBob().y), 0.04f + 1e-5f);
      EXPECT_LE(std::fabs(gun()->desiredBob().z), 0.05f + 1e-5f);
    }
  }
}

TEST_F(GunTest, BobSnapsToZeroTheMomentTheBodySlowsDown) {
  BuildWithGun();
  body()->dead = true;
  for (int i = 0; i < 10; ++i) {
    rb()->SetVelocity({0, 0, 8});
    Frames(1);
  }
  ASSERT_GT(glm::length(gun()->desiredBob()), 1e-4f);
  rb()->SetVelocity({0, 0, 1});
  Frames(1);
  // The bob is compared with exactly zero after a single frame, since below the speed threshold it
  // is dropped at once and not eased out.
  EXPECT_EQ(gun()->desiredBob(), Vector3(0.0f));
}

TEST_F(GunTest, VelocityLeanTrailsAgainstTravelAndIsCappedAt0_6) {
  BuildWithGun();
  body()->dead = true;
  for (int i = 0; i < 60; ++i) {
    rb()->SetVelocity({0, 0, 10});
    Frames(1);
  }
  // The lean settles at a hundredth of the speed against the travel, so 10 m/s gives -0.1. At 200
  // m/s that would be -2, which the cap shortens to a length of 0.6.
  EXPECT_NEAR(gun()->speedBob().z, -0.1f, 1e-3f);
  for (int i = 0; i < 60; ++i) {
    rb()->SetVelocity({0, 0, 200});
    Frames(1);
  }
  EXPECT_NEAR(glm::length(gun()->speedBob()), 0.6f, 1e-3f);
  EXPECT_LT(gun()->speedBob().z, -0.59f);
}

TEST_F(GunTest, EveryShotAddsItsFullKickAndAKickFadesWithinTheCooldown) {
  BuildWithGun();
  gun()->Shoot();
  EXPECT_EQ(gun()->recoilOffset(), Vector3(0.35f, -0.3f, -1.0f));
  const Vector3 r1 = gun()->recoilRotation();
  EXPECT_FLOAT_EQ(r1.x, -135.0f);
  EXPECT_GE(r1.y, -45.0f);
  EXPECT_LE(r1.y, -15.0f);
  EXPECT_GE(r1.z, -75.0f);
  EXPECT_LE(r1.z, 75.0f);
  // No frame runs between the two shots, so nothing has faded and the second kick must exactly
  // double the first.
  gun()->Shoot();
  EXPECT_NEAR(glm::length(gun()->recoilOffset() - Vector3(0.7f, -0.6f, -2.0f)), 0.0f, 1e-5f);
  EXPECT_FLOAT_EQ(gun()->recoilRotation().x, -270.0f);
  Frames(20);  // 0.4 s
  EXPECT_LT(glm::length(gun()->recoilOffset()), 0.01f);
  EXPECT_LT(std::fabs(gun()->recoilRotation().x), 1.0f);
}

TEST_F(GunTest, ReloadSpinsWholeTurnsRoundedHalfToEven) {
  struct Case { float time; int spin; float degrees; };
  // The whole turns follow three per second of reload: 0.5 s gives 1.5, rounded to 2, and 1.5 s
  // gives 4.5, rounded to 4 where rounding up would give 5. The short 0.1 s gives 0.3 and so no
  // turn at all. In the 2 s case the given spin of 5 replaces the 6 that the time would yield.
  const Case cases[] = {{1.0f, 0, -1080}, {0.5f, 0, -720}, {1.5f, 0, -1440}, {2.0f, 5, -1800}, {0.1f, 0, 0}};
  for (const Case& c : cases) {
    engine::World::Get().ResetToEmptyScene();
    engine::Time::Reset();
    BuildWithGun();
    gun()->Reload(c.time, c.spin);
    EXPECT_FLOAT_EQ(gun()->desiredReloadRotation(), c.degrees) << c.time << " s, " << c.spin;
    EXPECT_FLOAT_EQ(gun()->reloadPosOffset(), 0.45f);
    // The division is cut to whole frames: 0.5 s gives 12.5 and so 12. The check below therefore
    // uses the time really run, 0.24 of 0.5 s, and not exactly half the spin.
    const int half = static_cast<int>(c.time / 2.0f / kStep);
    Frames(half);
    EXPECT_NEAR(gun()->reloadRotation(), c.degrees * (half * kStep / c.time), 0.05f) << c.time;
    // Two extra frames make up for the one that cutting to whole frames can lose, so the reload is
    // past its end: 12 + 14 frames are 0.52 s for a reload of 0.5 s.
    Frames(half + 2);
    EXPECT_FLOAT_EQ(gun()->reloadRotation(), c.degrees) << c.time;
    EXPECT_LT(gun()->reloadPosOffset(), 0.45f * 0.05f) << "the gun has risen back";
  }
}

TEST_F(GunTest, ChangeWeaponDropsToMinusOneAndSpinsThreeTurnsInOneSecond) {
  BuildWithGun();
  gun()->ChangeWeapon();
  // This is a fixed local position and not a drop from where the gun was, unlike SpawnGun. It is
  // read before any frame runs, because easing would move it.
  EXPECT_EQ(gt()->localPosition(), Vector3(0, -1, 0));
  EXPECT_FLOAT_EQ(gun()->reloadTime(), 1.0f);
  EXPECT_FLOAT_EQ(gun()->desiredReloadRotation(), -1080.0f);
}

TEST_F(GunTest, WithoutAReloadTheSpinStaysZeroEvenWhenTimeStandsStill) {
  BuildWithGun();
  engine::Time::timeScale = 0.0f;  // reload progress 0 over duration 0
  Frames(3);
  // Zero progress over a zero duration is 0/0, which is NaN. NaN equals nothing, so this check
  // would fail, and a NaN spin would also spread into the gun's rotation, which the last line
  // tests.
  EXPECT_EQ(gun()->reloadRotation(), 0.0f);
  engine::Time::timeScale = 1.0f;
  Frames(3);
  EXPECT_EQ(gun()->reloadRotation(), 0.0f);
  EXPECT_TRUE(std::isfinite(gt()->localRotation().w));
}

}  // namespace
}  // namespace game::testing
