// Firing and hits with real physics: cooldown, what a bullet's first contact does, its lifetime.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/data/json.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/particle_system.h"
#include "weapons/bullet.h"
#include "weapons/hitmarker.h"
#include "weapons_world.h"

namespace game::testing {
namespace {

using engine::GameObject;
using engine::Vector3;

// Bullets already marked for destruction are left out, so a bullet counts as gone from the moment
// it asks to be removed, even if the world still holds its object.
int LiveBullets() {
  int n = 0;
  for (Bullet* b : engine::FindObjectsOfType<Bullet>())
    if (!b->gameObject()->IsDestroyPending()) ++n;
  return n;
}

// An enemy whose root sits 1 m to the left of the part the view ray meets, 10 m ahead of the eye.
nlohmann::json Enemy() {
  // Only the Torso has a collider. Its local x of 1 cancels the root's -1, so it stands at (0,
  // 2.2, 10) in the world, while the Arm, at local x 2, ends up at (1, 2.2, 10) with nothing to
  // hit. The metre between root and Torso lets a test tell the touched part's position from the
  // root's.
  return {{"name", "Enemy"},
          {"layer", "Enemy"},
          {"transform", {{"position", {-1, 2.2, 10}}}},
          {"children", nlohmann::json::array({{{"name", "Torso"},
                                               {"layer", "Enemy"},
                                               {"transform", {{"position", {1, 0, 0}}}},
                                               {"components", nlohmann::json::array({{{"type", "BoxCollider"}}})}},
                                              {{"name", "Arm"}, {"layer", "Enemy"}, {"transform", {{"position", {2, 0, 0}}}}}})}};
}

class FiringTest : public WeaponsWorld {};

TEST_F(FiringTest, APressDuringTheCooldownNeitherFiresNorKicks) {
  BuildWithGun();
  PressFire();
  EXPECT_EQ(LiveBullets(), 1);
  EXPECT_FALSE(weapon->readyToShoot());
  EXPECT_GT(glm::length(gun()->recoilOffset()), 0.5f) << "the first shot kicks";

  Frames(14);  // the second press lands 0.3 s after the first
  // The kick has been fading since the first shot, so its length is taken right before the second
  // press. A second kick would add about 1.1 to it; the 1e-6 slack below only absorbs rounding.
  const float kickBefore = glm::length(gun()->recoilOffset());
  PressFire();
  EXPECT_EQ(LiveBullets(), 1) << "no second bullet";
  EXPECT_LT(glm::length(gun()->recoilOffset()), kickBefore + 1e-6f) << "no second kick";

  Frames(5);  // 0.42 s: ready again
  EXPECT_TRUE(weapon->readyToShoot());
  PressFire();
  EXPECT_EQ(LiveBullets(), 2);
  EXPECT_GT(glm::length(gun()->recoilOffset()), 0.5f);
}

// The shot leaves in the first fixed step after the press; the weapon is ready again on the first
// frame at or past that step's time plus the cooldown, not a frame late from rounding.
TEST_F(FiringTest, TheCooldownEndsOnTheFirstFrameAtItsTimeAt60And50Fps) {
  BuildWithGun();
  for (float fps : {60.0f, 50.0f}) {
    SCOPED_TRACE(::testing::Message() << fps << " fps");
    const float dt = 1.0f / fps;
    while (!weapon->readyToShoot()) Frames(1, dt);
    Press("Fire1");
    // A 1/60 s frame is shorter than the 0.02 s fixed step, so a frame can pass without any step
    // and the shot may need a second one. The button stays down until the weapon reports that it
    // fired.
    for (int i = 0; i < 2 && weapon->readyToShoot(); ++i) Frames(1, dt);
    Release("Fire1");
    ASSERT_FALSE(weapon->readyToShoot()) << "the shot went off";
    // The step that fired: the frame's time less what the accumulator kept after it.
    const double shot = engine::Time::time - engine::World::Get().fixedStepAlpha() * engine::Time::fixedDeltaTime;
    // The cooldown is counted from the step that fired, not from the end of the frame. With half a
    // step left in the accumulator, for example, the shot lies 0.01 s before the frame's time.
    const double due = shot + weapon->cooldown;
    int frames = 0;
    // The cap of 100 frames turns a weapon that never recovers into a failed upper bound below
    // instead of an endless loop.
    while (!weapon->readyToShoot() && frames < 100) {
      EXPECT_LT(engine::Time::time, due - 1e-4) << "not ready at its time";
      Frames(1, dt);
      ++frames;
    }
    EXPECT_GE(engine::Time::time, due - 1e-4) << "ready early";
    EXPECT_LT(engine::Time::time, due + dt) << "ready a frame late";
    // At 50 fps a frame is exactly one fixed step, so the count of frames is fixed: a cooldown of
    // 0.4 s would take 20. At 60 fps it depends on where in the frame the step fell, so only the
    // time bounds apply.
    if (fps == 50.0f) {
      EXPECT_EQ(frames, static_cast<int>(std::lround(weapon->cooldown * fps)));
    }
  }
}

TEST_F(FiringTest, WithoutTheGunFiringDoesNothing) {
  BuildWithGun();
  // With the flag off, the press must not use up the cooldown either, which is why readiness is
  // checked along with the bullet and the kick.
  powers->gun = false;
  PressFire();
  EXPECT_EQ(LiveBullets(), 0);
  EXPECT_TRUE(weapon->readyToShoot());
  EXPECT_EQ(gun()->recoilOffset(), Vector3(0.0f));
}

TEST_F(FiringTest, ABulletOnAnyEnemyColliderRemovesTheWholeEnemyAndLeavesTheKillEffectThere) {
  BuildWithGun(nlohmann::json::array({Enemy()}));
  ASSERT_NE(GameObject::Find("Enemy"), nullptr);
  PressFire();
  // At about 60 m/s the bullet needs roughly nine 0.02 s frames for 10 m. The loop ends as soon as
  // the enemy is gone, and 30 frames is the limit for a miss.
  for (int i = 0; i < 30 && GameObject::Find("Enemy"); ++i) Frames(1);
  EXPECT_EQ(GameObject::Find("Enemy"), nullptr);
  EXPECT_EQ(GameObject::Find("Enemy/Arm"), nullptr) << "the whole hierarchy goes";
  EXPECT_EQ(LiveBullets(), 0) << "the bullet removes itself";
  GameObject* fx = GameObject::Find("EnemyKillFx");
  ASSERT_NE(fx, nullptr);
  // The Torso's world position is expected here. The root is a metre to the left, so an effect
  // placed on the root would miss this tolerance by far.
  EXPECT_LT(glm::length(fx->transform()->position() - Vector3(0, 2.2f, 10)), 1e-4f) << "at the touched part, not the root";
  EXPECT_LT(engine::Angle(fx->transform()->rotation(), engine::Euler(-90, 0, 0)), 0.01f) << "the effect's own rotation";
}

TEST_F(FiringTest, ABulletOnAWallJustStops) {
  BuildWithGun(nlohmann::json::array({Box("Wall", {0, 2, 10}, {6, 4, 0.5f})}));
  PressFire();
  // These 30 frames are 0.6 s, well short of the bullet's two-second lifetime, so a missing bullet
  // means that the wall stopped it and not that its time ran out.
  Frames(30);
  EXPECT_EQ(LiveBullets(), 0);
  GameObject* wall = GameObject::Find("Wall");
  ASSERT_NE(wall, nullptr);
  EXPECT_EQ(wall->transform()->position(), Vector3(0, 2, 10));
  EXPECT_EQ(GameObject::Find("EnemyKillFx"), nullptr);
}

TEST_F(FiringTest, ThePlayersBulletThatTakesAnEnemyPopsTheHitMarker) {
  std::string err;
  auto shipped = engine::Template::Load("templates/bullet.json", err);
  ASSERT_TRUE(shipped) << err;
  // This is a copy of the JSON, so switching the flag off leaves the shipped template as it was
  // for the cases that fire the player's own bullet.
  nlohmann::json other = shipped->data().json;
  other["components"][3]["showHitmarker"] = false;  // a shooter other than the player
  // The component is picked by its place in the list. If the template's order changes, the flag
  // lands on some other component, and this check stops the test before the cases run with a wrong
  // bullet.
  ASSERT_EQ(other["components"][3]["type"], "Bullet");
  struct Case {
    const char* what;
    bool enemy, playersBullet, pops;
  } cases[] = {{"the player's bullet on an enemy", true, true, true},
               {"the player's bullet on a wall", false, true, false},
               {"another shooter's bullet on an enemy", true, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::World::Get().ResetToEmptyScene();
    BuildWithGun(nlohmann::json::array({c.enemy ? Enemy() : Box("Wall", {0, 2, 10}, {6, 4, 0.5f})}));
    if (!c.playersBullet) weapon->bullet = engine::Template::FromText(other.dump(), "other bullet", err);
    GameObject* markerObject = GameObject::Create("Hitmarker");
    auto* marker = markerObject->AddComponent<Hitmarker>();
    PressFire();
    for (int i = 0; i < 30 && LiveBullets() > 0; ++i) Frames(1);
    ASSERT_EQ(LiveBullets(), 0);
    if (c.enemy) {
      EXPECT_EQ(GameObject::Find("Enemy"), nullptr) << "the enemy goes with any bullet";
    }
    // The marker grows from nothing over frames, so it gets two more after the bullet is gone
    // before its scale is compared with 0.3.
    Frames(2);
    EXPECT_EQ(markerObject->transform()->localScale().x > 0.3f, c.pops)
        << "marker scale " << markerObject->transform()->localScale().x;
    // A marker that no hit has started is expected to keep a speed of 2, so a changed speed shows
    // that the hit reached it, independently of its size.
    EXPECT_EQ(marker->speed() != 2.0f, c.pops);
  }
}

TEST_F(FiringTest, ABulletThatTouchesThePlayerEndsTheRunWhoeverFiredIt) {
  BuildWithGun();
  GameManager* gm = AddGameManager();
  // A gunman's bullet: the same projectile on a layer that meets the player.
  std::string err;
  auto player = engine::Template::Load("templates/bullet.json", err);
  ASSERT_TRUE(player) << err;
  auto tree = std::make_shared<engine::DataTree>();
  // The tree gets its own copy of the JSON, so the layer changed below does not reach the template
  // that was loaded.
  tree->json = player->data().json;
  nlohmann::json& j = tree->json;
  j["layer"] = "Default";
  GameObject* shooter = GameObject::Create("Gunman");
  shooter->transform()->SetPosition({0, 1.5f, 8});
  // The object is inactive while the weapon is added, so the weapon already has its bullet
  // template when it is switched on.
  shooter->SetActive(false);
  auto* gunman = shooter->AddComponent<Weapon>();
  gunman->bullet = engine::Template::FromData(tree, "gunman bullet");
  shooter->SetActive(true);
  ASSERT_TRUE(gunman->Shoot(body()->transform()->position()));
  for (int i = 0; i < 30 && gm->playing; ++i) Frames(1);
  EXPECT_TRUE(gm->playerDead);
  EXPECT_FALSE(gm->playing);
  EXPECT_EQ(LiveBullets(), 0);
}

TEST_F(FiringTest, AnUntouchedBulletIsRemovedTwoSecondsAfterTheShot) {
  BuildWithGun();
  PressFire();
  Frames(93);  // 1.88 s after the shot
  EXPECT_EQ(LiveBullets(), 1);
  // The two checks bracket the lifetime: the bullet must still be there at 1.88 s and be gone by
  // 2.04 s. Nothing stands in its way, so only the timer can remove it.
  Frames(8);  // 2.04 s
  EXPECT_EQ(LiveBullets(), 0);
}

// Aiming at the tip itself leaves a direction of length zero, and normalising that would give NaN.
// A NaN position would fail the distance check below, since every less-than comparison with NaN is
// false.
TEST_F(FiringTest, AZeroLengthAimStillSpawnsFlashAndBulletWhichRestsAndGoes) {
  BuildWithGun();
  const Vector3 tip = weapon->gunTip->position();
  ASSERT_TRUE(weapon->Shoot(tip));
  EXPECT_NE(GameObject::Find("MuzzleFlash"), nullptr);
  ASSERT_EQ(LiveBullets(), 1);
  Bullet* b = engine::FindObjectOfType<Bullet>();
  Frames(10);
  EXPECT_LT(glm::length(b->transform()->position() - tip), 1e-3f) << "no push";
  Frames(95);
  EXPECT_EQ(LiveBullets(), 0);
}

// The gun kicks back and flips up on the frame of the shot; the flash must stay on the barrel's
// tip as it does, not hang where the tip was.
TEST_F(FiringTest, TheMuzzleFlashStaysAtTheGunTipWhileTheGunKicks) {
  BuildWithGun();
  gun()->SpawnGun();
  // The gun needs these 0.6 s to rise back from the drop of SpawnGun. Otherwise the tip would
  // still be moving, and the distance measured below would not come from the kick alone.
  Frames(30);
  const Vector3 tipBefore = weapon->gunTip->position();
  PressFire();
  GameObject* flash = GameObject::Find("MuzzleFlash");
  ASSERT_NE(flash, nullptr);
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    const Vector3 tip = weapon->gunTip->position();
    EXPECT_GT(glm::length(tip - tipBefore), 0.02f) << "the gun has kicked";
    EXPECT_LT(glm::length(flash->transform()->position() - tip), 1e-4f);
    Frames(1);
  }
  auto* sparks = flash->GetComponent<engine::ParticleSystem>();
  ASSERT_TRUE(sparks && sparks->particleCount() > 0);
  for (const auto& p : sparks->particles())
    EXPECT_LT(glm::length(sparks->WorldPosition(p) - weapon->gunTip->position()), 0.3f);
}

TEST_F(FiringTest, ShotsLeaveTheGunTipTowardTheAimPointWithTheForceOfOneStep) {
  BuildWithGun();
  const Vector3 tip = weapon->gunTip->position();
  const Vector3 aim = body()->HitPoint();
  EXPECT_LT(glm::length(aim - (cam()->transform()->position() + cam()->transform()->forward() * 100.0f)), 1e-3f)
      << "nothing hittable ahead: 100 m along the view";
  ASSERT_TRUE(weapon->Shoot(aim));
  Bullet* b = engine::FindObjectOfType<Bullet>();
  ASSERT_NE(b, nullptr);
  EXPECT_LT(glm::length(b->transform()->position() - tip), 1e-4f);
  Frames(1);
  const Vector3 v = b->GetComponent<engine::Rigidbody>()->velocity();
  // 3000 N over one 0.02 s step on a 1 kg bullet.
  EXPECT_NEAR(glm::length(v), 60.0f, 0.5f);
  // The direction runs from the tip to the aim point, not along the camera's view, because the two
  // start at different places. A dot product of 0.9999 allows an error of about 0.8 degrees.
  EXPECT_GT(glm::dot(glm::normalize(v), glm::normalize(aim - tip)), 0.9999f);
}

}  // namespace
}  // namespace game::testing
