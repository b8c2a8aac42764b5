// The enemy actor on the shipped templates: hits, the health bar's target, blood, and the
// death sequence of a sword holder and of an arm-reaching enemy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enemies/progressive_bar.h"
#include "enemy_world.h"
#include "flow/player_link.h"
#include "platform/fx/fabrik_solver.h"
#include "platform/physics/collider.h"
#include "platform/physics/joints.h"
#include "platform/render/particle_system.h"
#include "platform/ui/text.h"
#include "weapons/damageable.h"
#include "weapons/loose_sword.h"

namespace game::testing {
namespace {

using engine::Vector3;

// Objects already marked for destruction are left out, so the counts in the tests cover only what
// is going to stay.
std::vector<engine::GameObject*> Named(const std::string& name) {
  std::vector<engine::GameObject*> out;
  for (engine::GameObject* go : engine::AllLoadedObjects(false))
    if (go->name == name && !go->IsDestroyPending()) out.push_back(go);
  return out;
}

// Hits its enemy twice within one physics step.
class DoubleHit : public engine::Component {
 public:
  Player* target = nullptr;
  int damage = 0;
  // Both hits land back to back in one call, with no frame between them for deferred work to
  // finish. Clearing target afterwards makes this a single shot: later steps return at the first
  // line.
  void FixedUpdate() override {
    if (!target) return;
    target->Damage(damage, Vector3(0, 1, 0));
    target->Damage(damage, Vector3(0, 1.2f, 0));
    target = nullptr;
  }
};

class PlayerTest : public EnemyWorld {
 protected:
  // The frame run here lets Start fill in what the tests read, such as the maximum health and the
  // bar. The null check is an EXPECT because the ASSERT macros cannot be used in a function that
  // returns a value.
  Player* Spawn(const std::string& tmpl = "templates/enemy.json") {
    Build({FlatFloor(), EnemyAt("E", {0, 0, 0}, 0, tmpl)});
    Frames(1);  // Start
    actor = Actor("E");
    EXPECT_NE(actor, nullptr);
    return actor;
  }
  // Reads the scale the bar is heading for, not the one it currently shows, so no frames are
  // needed after a hit. With 60 of 100 health left it gives 0.6.
  float BarFraction() const {
    ProgressiveBar* bar = actor->healthBar.get();
    return bar->desiredScale().x / bar->defaultScale().x;
  }
  // Reads the particle count set on the last blood object in the list, which the tests take to be
  // the newest. -1 means no blood or no burst at all, which keeps it distinct from a real burst of
  // 0.
  int LastBloodBurst() const {
    const auto blood = Named("BloodFx");
    if (blood.empty()) return -1;
    auto* ps = blood.back()->GetComponent<engine::ParticleSystem>();
    return ps->bursts.empty() ? -1 : ps->bursts[0].count;
  }

  Player* actor = nullptr;
};

// The burst size follows the damage, held between 0 and 50: 40 gives 40, 5000 gives 50 and -10
// gives 0.
TEST_F(PlayerTest, HitsLowerHealthShowOnTheBarAndBleedByTheirSize) {
  Spawn();
  EXPECT_EQ(actor->maxHp, 100) << "the maximum is the level data's health";
  EXPECT_EQ(actor->nameField->text, "GRUNT");
  actor->Damage(40, Vector3(0, 1.2f, 0));
  EXPECT_EQ(actor->hp, 60);
  EXPECT_FLOAT_EQ(BarFraction(), 0.6f);
  EXPECT_EQ(LastBloodBurst(), 40);
  EXPECT_NEAR(engine::Magnitude(Named("BloodFx").back()->transform()->position() - Vector3(0, 1.2f, 0)), 0.0f, 1e-5f);
  EXPECT_FALSE(actor->killed());
  actor->Damage(5000, Vector3(0, 1, 0));  // a kill volume
  EXPECT_EQ(actor->hp, 0) << "health stops at 0";
  EXPECT_TRUE(actor->killed());
  EXPECT_FLOAT_EQ(BarFraction(), 0.0f);
  EXPECT_EQ(LastBloodBurst(), 50) << "a burst is at most 50 particles";
  actor->Damage(-10, Vector3(0, 1, 0));
  EXPECT_EQ(LastBloodBurst(), 0) << "and never fewer than none";
}

TEST_F(PlayerTest, TwoLethalHitsInOneStepKillOnce) {
  Spawn();
  engine::GameObject* hitter = engine::GameObject::Create("Hitter");
  auto* hits = hitter->AddComponent<DoubleHit>();
  hits->target = actor;
  // 150 is more than the full 100 health, so the first hit already kills and the second strikes an
  // enemy at 0 within the same step.
  hits->damage = 150;
  Frames(1);
  EXPECT_EQ(actor->hp, 0);
  EXPECT_EQ(Named("BloodFx").size(), 2u) << "both hits bleed";
  EXPECT_EQ(Named("LooseSword").size(), 1u) << "one sword dropped";
  EXPECT_EQ(Named("EnemyKillFx").size(), 1u) << "one kill effect";
  // Hits on the corpse still bleed but never kill again.
  actor->Damage(30, Vector3(0, 1, 0));
  EXPECT_EQ(actor->hp, 0);
  EXPECT_EQ(Named("BloodFx").size(), 3u);
  // Another frame gives a second death the chance to show itself before the sword and the kill
  // effect are counted again.
  Frames(1);
  EXPECT_EQ(Named("LooseSword").size(), 1u);
  EXPECT_EQ(Named("EnemyKillFx").size(), 1u);
}

TEST_F(PlayerTest, ASwordHolderDropsALooseSwordThatFliesUpAndCannotCollideForAMoment) {
  Spawn();
  engine::Transform* held = actor->currentSword.get();
  ASSERT_NE(held, nullptr);
  // The position is copied before the lethal hit because the held sword is destroyed by it. The
  // Ref below turns false once that object is gone, whereas the raw pointer must not be used after
  // that.
  const Vector3 where = held->position();
  engine::Ref<engine::GameObject> heldRef(held->gameObject());
  actor->Damage(1000, where);
  // No frame has run since the hit, so the loose sword must be spawned inside Damage itself, which
  // is why its position can be compared so tightly.
  const auto loose = Named("LooseSword");
  ASSERT_EQ(loose.size(), 1u);
  EXPECT_LT(engine::Magnitude(loose[0]->transform()->position() - where), 1e-4f) << "where the hand held it";
  LooseSword* sword = loose[0]->GetComponent<LooseSword>();
  ASSERT_NE(sword, nullptr);
  EXPECT_FALSE(sword->collider()->enabled()) << "it cannot collide at first";
  Frames(1);
  EXPECT_FALSE(heldRef) << "the held sword is gone";
  auto* rb = loose[0]->GetComponent<engine::Rigidbody>();
  // A force F acting for one step adds F * step / mass to the speed. Half of that is asked for,
  // which leaves room for gravity and other influences.
  EXPECT_GT(rb->velocity().y, 0.5f * 4000.0f * kEnemyStep / rb->mass) << "4000 N for one step";
  // The two waits bracket the 0.25 s delay: after 0.2 s the collider must still be off, and after
  // 0.3 s it must be on.
  Seconds(0.2f);
  EXPECT_FALSE(sword->collider()->enabled());
  Seconds(0.1f);
  EXPECT_TRUE(sword->collider()->enabled()) << "after 0.25 s it collides again";
}

TEST_F(PlayerTest, AReachingArmAimsAtThePlayerAndHangsFromTwoHingesAtDeath) {
  engine::GameObject* player = engine::GameObject::Create("PlayerBody");
  player->transform()->SetPosition(Vector3(0.6f, 1.3f, 0.6f));
  // The link is set before Spawn so that the player's body is already known when the enemy starts
  // and its arm is given a target.
  PlayerLink::body = player->transform();
  Spawn("templates/enemy_reacher.json");
  ASSERT_NE(actor->ikHand.get(), nullptr);
  EXPECT_EQ(actor->ikHand->target.get(), player->transform()) << "the arm reaches for the player";
  EXPECT_EQ(Named("LooseSword").size(), 0u);
  engine::Rigidbody* torso = actor->GetTorso()->GetComponent<engine::Rigidbody>();
  engine::GameObject* shoulder = actor->rightShoulder.get();
  engine::GameObject* hand = actor->rightHand.get();
  actor->Damage(1000, Vector3(0, 1, 0));
  Frames(1);
  EXPECT_EQ(actor->ikHand.get(), nullptr) << "its solver is removed";
  auto* shoulderHinge = shoulder->GetComponent<engine::HingeJoint>();
  auto* handHinge = hand->GetComponent<engine::HingeJoint>();
  ASSERT_NE(shoulderHinge, nullptr);
  ASSERT_NE(handHinge, nullptr);
  // The hinges form a chain: the upper arm hangs from the torso and the hand from the upper arm.
  EXPECT_EQ(shoulderHinge->connectedBody.get(), torso);
  EXPECT_EQ(handHinge->connectedBody.get(), shoulder->GetComponent<engine::Rigidbody>());
  EXPECT_FALSE(shoulder->GetComponent<engine::Rigidbody>()->isKinematic) << "the arm is simulated now";
  // Measured one frame after death, this is the length the hinges should hold; three seconds of
  // swinging may change it by at most 5 cm.
  const float reach = engine::Magnitude(hand->transform()->position() - shoulder->transform()->position());
  Seconds(3.0f);
  EXPECT_NEAR(engine::Magnitude(hand->transform()->position() - shoulder->transform()->position()), reach, 0.05f)
      << "the forearm stays on the upper arm";
  EXPECT_LT(engine::Magnitude(shoulder->transform()->position() - actor->GetTorso()->position()), 1.0f)
      << "and the arm on the torso (its shoulder sits 0.74 m from the torso bone)";
  // The link is static and outlives the test, so it is cleared to keep later tests from seeing
  // this player's body.
  PlayerLink::body.reset();
}

TEST_F(PlayerTest, WeaponsFindTheActorFromAnyPartOfTheEnemy) {
  Spawn();
  engine::GameObject* shin = Find("E")->transform()->Find("Pelvis/LeftThigh/LeftShin")->gameObject();
  Damageable* target = Damageable::Of(shin);
  // The cast makes both sides Damageable pointers, so the comparison is between the same base of
  // the same actor.
  ASSERT_EQ(target, static_cast<Damageable*>(actor));
  EXPECT_EQ(target->GetTorso(), Find("E")->transform()->Find("Pelvis/Torso"));
  // 1000 damage kills outright, so the lookups that follow are made on a corpse.
  target->Damage(1000, Vector3(0.0f));
  Frames(1);
  EXPECT_EQ(target->GetTorso(), Find("E")->transform()->Find("Pelvis/Torso")) << "a corpse still has its torso";
  EXPECT_EQ(actor->GetRb(), Find("E")->transform()->Find("Pelvis")->GetComponent<engine::Rigidbody>());
}

}  // namespace
}  // namespace game::testing
