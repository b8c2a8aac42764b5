// The held sword with real physics and the rig's own data (templates/sword_rig.json,
// animations/sword.json): swings and their hits, blocking, throwing, the thrown
// sword's hits and the pick-up volume.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "flow/game_manager.h"
#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/render/mesh_renderer.h"
#include "player/player_actions.h"
#include "sword_world.h"
#include "weapons/pickup_sword.h"

namespace game::testing {
namespace {

using engine::GameObject;
using engine::Vector3;

// Counts the distinct enemy colliders that entered the blade's trigger.
class BladeWitness : public engine::Component {
 public:
  void OnTriggerEnter(engine::Collider* other) override {
    if (other->gameObject()->layer() == engine::LayerMask::NameToLayer("Enemy")) entered.insert(other);
  }
  // A set keeps a collider that leaves the trigger and enters again as one entry, so size() counts
  // colliders and not entries.
  std::set<engine::Collider*> entered;
};

std::vector<LooseSword*> LooseSwords() {
  std::vector<LooseSword*> out;
  // Objects already marked for destruction are skipped, so a sword taken in this same frame does
  // not count as loose.
  for (LooseSword* s : engine::FindObjectsOfType<LooseSword>())
    if (!s->gameObject()->IsDestroyPending()) out.push_back(s);
  return out;
}

class SwordTest : public SwordWorld {
 protected:
  // Looked up afresh on each call, because some tests rebuild the world and the collider of the
  // earlier rig is gone by then. The path has to match the node names in the rig's template.
  engine::BoxCollider* blade() const {
    return rig->transform()->Find("Hand/Model/BladeTrigger")->gameObject()->GetComponent<engine::BoxCollider>();
  }
};

TEST_F(SwordTest, OneSwingThroughEveryColliderOfAnEnemyHitsItOncePushesItOnceAndShowsTheMarker) {
  std::set<std::string> swingsSeen;
  for (int seed = 1; seed <= 6; ++seed) {
    // Called by hand on top of the pair that gtest runs around the whole body, so that each of the
    // six seeds gets a world of its own with an enemy that has not been hit yet.
    SetUp();
    // The seed decides which of the two swings comes up, and the last check of the test needs both
    // to turn up among seeds 1 to 6.
    engine::Random::InitState(static_cast<uint32_t>(seed));
    BuildWithSword();
    auto* witness = blade()->gameObject()->AddComponent<BladeWitness>();
    TestEnemy* enemy = AddEnemy({0, 2.0f, 1.3f});
    HoldSword();
    EXPECT_FALSE(blade()->enabled()) << "the blade is off while the sword rests";
    Tap("Fire1");
    const std::string swing = State();
    SCOPED_TRACE(swing);
    swingsSeen.insert(swing);
    bool bladeWasOn = false;
    // The cap of 30 frames is 0.6 s at 0.02 s a step. It ends the loop if the swing never returns
    // to Idle.
    for (int i = 0; i < 30 && State() != "Idle"; ++i) {
      Frames(1);
      // Sampled after each frame because the blade is on for only a part of the swing.
      bladeWasOn |= blade()->enabled();
    }
    EXPECT_TRUE(bladeWasOn);
    EXPECT_FALSE(blade()->enabled()) << "and off again once the swing is over";
    // With one collider entered, a single hit would prove nothing. Two or more show that the sword
    // itself merged them into one hit.
    EXPECT_GE(witness->entered.size(), 2u) << "the blade crossed several of the enemy's colliders";
    ASSERT_EQ(enemy->hits.size(), 1u);
    EXPECT_EQ(enemy->hits[0].damage, 50) << "standing still";
    // One push of (forward x 5000) for one 0.02 s step on a 40 kg torso: 2.5 m/s.
    const Vector3 v = enemy->torso->gameObject()->GetComponent<engine::Rigidbody>()->velocity();
    // A second push would give about 5 m/s, far outside the tolerance.
    EXPECT_NEAR(v.z, 2.5f, 0.1f);
    // The tests below read a speed of 2 when no marker was shown, so 25 tells the two cases apart.
    EXPECT_EQ(Hitmarker::Instance->speed(), 25.0f) << "the marker showed";
    TearDown();
  }
  EXPECT_EQ(swingsSeen, (std::set<std::string>{"Swing1", "Swing2"}));
}

TEST_F(SwordTest, EachSwingHitsTheSameEnemyAgain) {
  BuildWithSword();
  TestEnemy* enemy = AddEnemy({0, 2.0f, 1.3f}, 4000.0f);  // too heavy to be pushed out of reach
  HoldSword();
  for (int swing = 1; swing <= 3; ++swing) {
    Tap("Fire1");
    // The next tap waits until the swing is over, so each tap starts a swing of its own and the
    // count must grow by exactly one.
    UntilIdle();
    EXPECT_EQ(enemy->hits.size(), static_cast<size_t>(swing));
  }
}

TEST_F(SwordTest, SwingDamageDropsTheFractionBeforeAddingFifty) {
  struct Case {
    Vector3 velocity;
    int damage;
  };
  // The expected values follow 50 plus the whole part of speed x 1.4. A speed of 0.71 gives 0.994,
  // which drops to 0 and leaves 50, while 0.72 gives 1.008 and so 51. At 100 the bonus is 140 and
  // there is no upper limit.
  const Case cases[] = {
      {{0, 0, 0}, 50},       {{0, 0, 0.71f}, 50},  // 0.994
      {{0, 0, 0.72f}, 51},   {{19.99f, 0, 0}, 77},  // 27.986
      {{0, 0, 20}, 78},      {{0, -12, 16}, 78},    // full 3D speed: 20
      {{0, 0, 100}, 190},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PlayerSword::SwingDamage(c.velocity), c.damage) << c.velocity.x << " " << c.velocity.y << " " << c.velocity.z;
}

TEST_F(SwordTest, ASwingOnTheRunDealsDamageFromTheBodysVelocityAtTheHit) {
  BuildWithSword();
  TestEnemy* enemy = AddEnemy({0, 2.0f, 6.0f}, 4000.0f);
  HoldSword();
  Axis("Vertical", 1);
  // Runs up to z = 2, still short of the enemy at z = 6, so the swing starts at speed. 200 frames
  // are 4 s.
  for (int i = 0; i < 200 && pos().z < 2.0f; ++i) Frames(1);
  Tap("Fire1");
  for (int i = 0; i < 30 && enemy->hits.empty(); ++i) Frames(1);
  ASSERT_EQ(enemy->hits.size(), 1u);
  const TestEnemy::Hit& hit = enemy->hits[0];
  // Makes sure the player was really running. Above 5 the bonus is at least 7, so a hit counted as
  // standing still could not pass the next check.
  EXPECT_GT(glm::length(hit.playerVelocity), 5.0f);
  EXPECT_EQ(hit.damage, PlayerSword::SwingDamage(hit.playerVelocity));
}

TEST_F(SwordTest, BlockingNeedsTheSwordButTheAnimatorAlwaysHearsIt) {
  BuildWithSword();
  Press("Fire2");
  Frames(3);
  // The flag follows the button alone, while IsBlocking() also asks for the sword in hand. The two
  // must not be swapped by callers.
  EXPECT_TRUE(sword()->blocking);
  EXPECT_TRUE(animator()->GetBool("Blocking"));
  EXPECT_FALSE(sword()->IsBlocking()) << "no sword in hand";
  EXPECT_EQ(State(), "Hidden") << "the rig does not wake into its idle pose";
  Release("Fire2");

  HoldSword();
  Press("Fire2");
  Frames(2);
  EXPECT_TRUE(sword()->IsBlocking());
  EXPECT_EQ(State(), "Block");
  Tap("Fire1");
  EXPECT_EQ(State(), "Block") << "no swing while blocking";
  Release("Fire2");
  Frames(1);
  EXPECT_FALSE(sword()->IsBlocking());
  UntilIdle();
  EXPECT_EQ(State(), "Idle");
}

TEST_F(SwordTest, ThrowingSendsTheSwordSpinningAlongTheViewAndEmptiesTheHand) {
  BuildWithSword();
  HoldSword();
  GameObject* attackBtn = rig->transform()->Find("AttackBtn")->gameObject();
  EXPECT_TRUE(attackBtn->activeSelf()) << "the attack button shows while the sword is in hand";
  Tap("F");
  EXPECT_EQ(State(), "Throw");
  // The sword leaves the hand some way into the throw animation and not on the key press, so the
  // test waits for it, for at most 0.8 s.
  for (int i = 0; i < 40 && LooseSwords().empty(); ++i) Frames(1);
  ASSERT_EQ(LooseSwords().size(), 1u);
  LooseSword* thrown = LooseSwords()[0];
  EXPECT_TRUE(thrown->player);
  EXPECT_FALSE(sword()->pickedUp);
  EXPECT_FALSE(sword()->throwSword);
  EXPECT_FALSE(sword()->readyToThrow());
  // The physics needs a step or two before the throw shows in the body's velocity and spin.
  Frames(2);
  const Vector3 v = thrown->rb()->velocity();
  EXPECT_GT(v.z, 20.0f) << "along the view";
  EXPECT_LT(std::fabs(v.x), 2.0f);
  const Vector3 spin = thrown->rb()->angularVelocity();
  EXPECT_GT(glm::length(spin), 20.0f);
  // About the view's right axis, tip first: the sword tumbles forward end over end.
  EXPECT_GT(engine::Normalized(spin).x, 0.9f);

  // Together with the two frames above this makes 0.24 s, just past the 0.2 s wait between throws.
  Frames(10);
  EXPECT_TRUE(sword()->readyToThrow()) << "0.2 s later another throw could go";
  EXPECT_NE(State(), "Idle") << "an empty hand cannot swing or throw";
  EXPECT_FALSE(attackBtn->activeSelf());
  // The wait is over by now, so only the empty hand can be what stops this throw.
  Tap("F");
  Tap("Fire1");
  Frames(30);
  EXPECT_EQ(LooseSwords().size(), 1u);
}

// The held sword is drawn on the held-weapon layer (over walls it would otherwise sink into); its
// blade trigger stays on "Sword"; the sword a throw sends flying is drawn in the world again.
TEST_F(SwordTest, TheHeldSwordDrawsOnTheHeldLayerAndAThrownOneInTheWorld) {
  BuildWithSword();
  HoldSword();
  const int held = Layer("HeldWeapon");
  // If the layer did not exist, the comparisons with it below would mean nothing.
  ASSERT_GE(held, 0);
  auto renderers = [](GameObject* root) {
    std::vector<engine::MeshRenderer*> out;
    std::vector<engine::Transform*> all;
    root->transform()->Traverse(all);
    for (engine::Transform* t : all)
      if (auto* r = t->gameObject()->GetComponent<engine::MeshRenderer>()) out.push_back(r);
    return out;
  };
  const auto inHand = renderers(rig->transform()->Find("Hand/Model")->gameObject());
  // Guards the loop below, which would pass without checking anything if the model had no
  // renderers.
  ASSERT_GE(inHand.size(), 5u);
  for (engine::MeshRenderer* r : inHand) EXPECT_EQ(r->gameObject()->layer(), held) << r->gameObject()->name;
  EXPECT_EQ(blade()->gameObject()->layer(), Layer("Sword"));

  Tap("F");
  for (int i = 0; i < 40 && LooseSwords().empty(); ++i) Frames(1);
  ASSERT_EQ(LooseSwords().size(), 1u);
  GameObject* thrown = LooseSwords()[0]->gameObject();
  EXPECT_EQ(thrown->layer(), Layer("Sword"));
  const auto flying = renderers(thrown);
  // The flying sword is built from another template than the rig, so its parts are counted against
  // those of the held one.
  EXPECT_EQ(flying.size(), inHand.size());
  for (engine::MeshRenderer* r : flying) EXPECT_NE(r->gameObject()->layer(), held) << r->gameObject()->name;
}

TEST_F(SwordTest, PressingThrowDuringASwingDoesNothing) {
  BuildWithSword();
  HoldSword();
  Tap("Fire1");
  const std::string swing = State();
  Frames(4);
  Tap("F");
  EXPECT_EQ(State(), swing);
  UntilIdle();
  // 0.6 s more after the swing, to show that the press was dropped and not kept for later.
  Frames(30);
  EXPECT_TRUE(LooseSwords().empty());
  EXPECT_TRUE(sword()->pickedUp);
}

TEST_F(SwordTest, NothingActsWhileTheLevelIsNotPlayingOrThePlayerIsDead) {
  BuildWithSword();
  HoldSword();
  GameManager* gm = GameObject::Create("GameManager")->AddComponent<GameManager>();
  // One flag sets both fields, which gives the two cases that matter: false is a level that is not
  // playing with a living player, true is a running level with a dead one.
  for (bool dead : {false, true}) {
    gm->playing = dead;
    gm->playerDead = dead;
    Tap("Fire1");
    Tap("F");
    EXPECT_EQ(State(), "Idle");
  }
  // The player's death reaches the rig through the hook the rig binds.
  PlayerActions::removeSword();
  EXPECT_EQ(State(), "RemoveSword");
  EXPECT_TRUE(sword()->pickedUp) << "removing the sword does not drop it";
  // 0.4 s lets the animation reach the point where it hides the model.
  Frames(20);
  EXPECT_FALSE(rig->transform()->Find("Hand/Model")->gameObject()->activeSelf());
}

TEST_F(SwordTest, TheLevelStartHandsTheSwordOverThroughItsHook) {
  BuildWithSword();
  EXPECT_FALSE(sword()->pickedUp);
  ASSERT_TRUE(static_cast<bool>(PlayerLink::pickupSword));
  PlayerLink::pickupSword();
  EXPECT_TRUE(sword()->pickedUp);
  EXPECT_EQ(State(), "Pickup");
  // One shake of its own, beside the body's speed shakes (magnitude 0 while it stands).
  const auto& shakes = engine::CameraShaker::Instance->shakes();
  // Shakes of zero magnitude are left out, since the body's own shakes stay in the list even while
  // the player stands still.
  EXPECT_EQ(std::count_if(shakes.begin(), shakes.end(), [](const auto& s) { return s->magnitude > 0.0f; }), 1);
  UntilIdle();
  EXPECT_EQ(State(), "Idle");
}

TEST_F(SwordTest, ThePlayersDeathPutsAwayOnlyASwordInHand) {
  BuildWithSword();
  PlayerActions::removeSword();
  EXPECT_NE(State(), "RemoveSword") << "no sword held, nothing to put away";
  HoldSword();
  PlayerActions::removeSword();
  EXPECT_EQ(State(), "RemoveSword");
}

// A loose sword of the game's template, flying without gravity along +Z at `speed` toward `target`.
LooseSword* Launch(Vector3 from, float speed, bool thrownByPlayer) {
  std::string err;
  auto tmpl = engine::Template::Load("templates/loose_sword.json", err);
  EXPECT_TRUE(tmpl) << err;
  GameObject* go = engine::Instantiate(tmpl, from, engine::Quaternion(1, 0, 0, 0));
  auto* loose = go->GetComponent<LooseSword>();
  // Without gravity and drag the sword arrives with exactly the speed it was given. The test that
  // tells 14.9 from 15.0 depends on this.
  loose->rb()->useGravity = false;
  loose->rb()->drag = 0.0f;
  loose->rb()->SetVelocity({0, 0, speed});
  loose->player = thrownByPlayer;
  return loose;
}

TEST_F(SwordTest, AThrownSwordHitsOnlyFromFifteenAndThenBouncesBackUp) {
  struct Case {
    float speed;
    bool hits;
  };
  for (Case c : {Case{14.9f, false}, Case{15.0f, true}}) {
    SCOPED_TRACE(c.speed);
    SetUp();
    BuildWithSword();
    TestEnemy* enemy = AddEnemy({0, 2.0f, 6.0f});
    LooseSword* loose = Launch({0, 2.0f, 3.0f}, c.speed, true);
    // 25 frames are 0.5 s, in which both speeds cover more than 7 m, well over the 3 m to the
    // enemy.
    for (int i = 0; i < 25; ++i) Frames(1);
    if (!c.hits) {
      EXPECT_TRUE(enemy->hits.empty());
      EXPECT_TRUE(loose->player) << "a graze does not count as touching something else";
      EXPECT_TRUE(loose->ready());
      EXPECT_EQ(Hitmarker::Instance->speed(), 2.0f) << "no hit marker";
    } else {
      ASSERT_EQ(enemy->hits.size(), 1u);
      EXPECT_EQ(enemy->hits[0].damage, 100);
      EXPECT_FALSE(loose->player);
      EXPECT_GT(loose->rb()->velocity().y, 2.0f) << "bounced upward";
      EXPECT_LT(loose->rb()->velocity().z, 0.0f) << "back toward the player";
      EXPECT_EQ(Hitmarker::Instance->speed(), 25.0f) << "the marker showed";
      EXPECT_NE(GameObject::Find("SwordHitFx"), nullptr);
    }
    TearDown();
  }
}

TEST_F(SwordTest, AThrownSwordHasNoColliderForAQuarterSecondAfterAHit) {
  BuildWithSword();
  AddEnemy({0, 2.0f, 6.0f});
  LooseSword* loose = Launch({0, 2.0f, 3.0f}, 25.0f, true);
  // Stops in the frame of the hit, so the quarter second is counted from there: 11 more frames are
  // 0.22 s and still too early, 14 are 0.28 s and past it.
  for (int i = 0; i < 20 && loose->ready(); ++i) Frames(1);
  ASSERT_FALSE(loose->ready());
  EXPECT_FALSE(loose->collider()->enabled());
  Frames(11);  // 0.22 s
  EXPECT_FALSE(loose->ready());
  Frames(3);
  EXPECT_TRUE(loose->ready());
  EXPECT_TRUE(loose->collider()->enabled());
}

TEST_F(SwordTest, AThrownSwordThatTouchedAWallFirstStillHurtsButShowsNoMarker) {
  BuildWithSword({Box("Wall", {0, 2.0f, 6.0f}, {3, 3, 0.4f})});
  LooseSword* loose = Launch({0, 2.0f, 3.0f}, 20.0f, true);
  for (int i = 0; i < 25 && loose->player; ++i) Frames(1);
  ASSERT_FALSE(loose->player) << "the wall cleared the player's mark";
  // Off to the side: straight at an enemy.
  TestEnemy* enemy = AddEnemy({10, 2.0f, 6.0f});
  // Moves the same sword, so that it keeps the cleared mark. Its rotation and spin from the bounce
  // are reset as well, or it would meet the enemy at an angle that differs from the other tests.
  loose->rb()->SetPosition({10, 2.0f, 3.0f});
  loose->transform()->SetRotation(engine::Quaternion(1, 0, 0, 0));
  loose->rb()->SetAngularVelocity(Vector3(0.0f));
  loose->rb()->SetVelocity({0, 0, 20.0f});
  for (int i = 0; i < 25 && enemy->hits.empty(); ++i) Frames(1);
  ASSERT_EQ(enemy->hits.size(), 1u);
  EXPECT_EQ(enemy->hits[0].damage, 100);
  EXPECT_EQ(Hitmarker::Instance->speed(), 2.0f) << "no hit marker";
}

TEST_F(SwordTest, APickupIsRefusedForHalfASecondThenTakenWhileStayingInside) {
  BuildWithSword();
  std::string err;
  auto tmpl = engine::Template::Load("templates/loose_sword.json", err);
  ASSERT_TRUE(tmpl) << err;
  // Lying at the player's feet: the player stands inside the volume from the start.
  GameObject* loose = engine::Instantiate(tmpl, pos() + Vector3(0.3f, -1.4f, 0), engine::Quaternion(1, 0, 0, 0));
  // The handle turns false once the object is destroyed, where the plain pointer would be left
  // dangling.
  engine::Ref<GameObject> handle(loose);
  Frames(23);  // 0.46 s
  EXPECT_FALSE(sword()->pickedUp);
  EXPECT_TRUE(handle);
  Frames(4);  // 0.54 s
  EXPECT_TRUE(sword()->pickedUp);
  EXPECT_FALSE(handle) << "the loose sword is gone";
  EXPECT_EQ(State(), "Pickup");
}

TEST_F(SwordTest, AHeldSwordLeavesALooseOneLying) {
  BuildWithSword();
  HoldSword();
  std::string err;
  auto tmpl = engine::Template::Load("templates/loose_sword.json", err);
  ASSERT_TRUE(tmpl) << err;
  engine::Ref<GameObject> loose(engine::Instantiate(tmpl, pos() + Vector3(0.3f, -1.4f, 0), engine::Quaternion(1, 0, 0, 0)));
  // 0.8 s is past the half second of refusal, so it is the sword already in hand that keeps this
  // one on the floor.
  Frames(40);
  EXPECT_TRUE(loose);
  EXPECT_EQ(State(), "Idle");
}

}  // namespace
}  // namespace game::testing
