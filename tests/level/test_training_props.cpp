// The sword's training props in real physics: the dummy that takes hits and the block trigger.
#include <gtest/gtest.h>

#include "../weapons/sword_world.h"
#include "level/block_trigger.h"
#include "weapons/manipulate.h"
#include "level/training_dummy.h"
#include "platform/physics/joints.h"

namespace game::testing {
namespace {

using engine::GameObject;
using engine::Vector3;

// Counts calls instead of setting a flag, so that an action fired twice is caught as well.
class CountActivations : public Manipulate {
 public:
  void Activate() override { ++count; }
  int count = 0;
};

class TrainingPropsTest : public SwordWorld {
 protected:
  CountActivations* Counter() { return GameObject::Create("Counter")->AddComponent<CountActivations>(); }
};

TEST_F(TrainingPropsTest, ADummyRocksBackUnderAHitRightsItselfAndFallsWhenBeaten) {
  BuildWithSword();
  CountActivations* counter = Counter();
  std::string err;
  auto tmpl = engine::Template::Load("templates/training_dummy.json", err);
  ASSERT_TRUE(tmpl) << err;
  GameObject* go = engine::Instantiate(tmpl, Vector3(0, 0, 5), engine::Quaternion(1, 0, 0, 0));
  auto* dummy = go->GetComponent<TrainingDummy>();
  dummy->actions = {counter};
  // A hit on a body part has to lead to the dummy that owns it, here from the head up to the root
  // component.
  ASSERT_EQ(Damageable::Of(go->transform()->Find("Torso/Head")->gameObject()), dummy);
  engine::Rigidbody* torso = dummy->GetTorso()->gameObject()->GetComponent<engine::Rigidbody>();
  Frames(5);

  // The angle between the torso's own up axis and the world's: 0 when upright, growing as it tips
  // either way.
  auto lean = [&] { return engine::Angle(torso->rotation() * Vector3(0, 1, 0), Vector3(0, 1, 0)); };
  dummy->Damage(50, torso->position());
  torso->AddForce(Vector3(0, 0, 5000));  // a standing swing's push
  // The dummy swings out and back, so the peak over the 25 frames is kept; a single reading at the
  // end could miss it.
  float most = 0.0f;
  for (int i = 0; i < 25; ++i) {
    Frames(1);
    most = std::max(most, lean());
  }
  EXPECT_GT(most, 10.0f) << "the hit rocks it back";
  Frames(75);
  EXPECT_LT(lean(), 2.0f) << "and it stands up again";
  // The earlier 50 damage no longer shows, so the next hit of 100 is exactly enough to beat it.
  EXPECT_EQ(dummy->hp, 100);
  EXPECT_EQ(counter->count, 0);

  dummy->Damage(100, torso->position());
  dummy->Damage(50, torso->position());  // a beaten dummy still takes hits
  // The extra 50 does not push hp below zero, nor does it fire the actions again.
  EXPECT_EQ(dummy->hp, 0);
  EXPECT_TRUE(dummy->down());
  EXPECT_EQ(counter->count, 1) << "its actions fire once";
  torso->AddForce(Vector3(0, 0, 5000));
  Frames(100);
  // With its joints gone nothing holds the torso to its base any more, so this push topples it for
  // good.
  EXPECT_TRUE(torso->gameObject()->GetComponents<engine::Joint>().empty());
  EXPECT_LT(torso->position().y, 1.0f) << "off its base and down";
}

TEST_F(TrainingPropsTest, TheBlockTriggerFiresOnceThePlayerBlocksInsideLongEnough) {
  struct Case {
    const char* what;
    bool holdSword;
    Vector3 volumeAt;  // relative to the player
    bool fires;
  };
  const Case cases[] = {{"blocking inside", true, {0, 0, 0}, true},
                        {"no sword in hand", false, {0, 0, 0}, false},
                        {"blocking elsewhere", true, {0, 0, 6}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case builds and tears down its own world, so no zone or sword from the case before can
    // affect the count.
    SetUp();
    BuildWithSword();
    if (c.holdSword) HoldSword();
    CountActivations* counter = Counter();
    GameObject* zone = GameObject::Create("Zone");
    zone->transform()->SetPosition(pos() + c.volumeAt);
    // Kept inactive until the box is a trigger of the right size and the actions are set, so
    // physics never meets a half-built zone.
    zone->SetActive(false);
    auto* box = zone->AddComponent<engine::BoxCollider>();
    box->isTrigger = true;
    box->size = {4, 4, 4};
    auto* trigger = zone->AddComponent<BlockTrigger>();
    trigger->actions = {counter};
    zone->SetActive(true);
    Press("Fire2");
    Frames(27);  // 0.54 s of blocking, with the step in which the volume is first seen
    EXPECT_EQ(counter->count, 0) << "not before 0.6 s";
    // 37 frames make 0.74 s of blocking, past the 0.6 s needed.
    Frames(10);
    Release("Fire2");
    // The wait after the release would reveal a late or a second firing.
    Frames(40);
    EXPECT_EQ(counter->count, c.fires ? 1 : 0);
    TearDown();
  }
}

}  // namespace
}  // namespace game::testing
