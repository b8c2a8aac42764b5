// The health bar's easing and pop, and the foot smoke's readiness.
#include <gtest/gtest.h>

#include <set>

#include "enemies/progressive_bar.h"
#include "enemies/smoke_leg.h"
#include "enemy_world.h"
#include "platform/data/assets.h"
#include "platform/physics/collider.h"
#include "platform/ui/image.h"

namespace game::testing {
namespace {

using engine::Vector3;

// A bar of two objects: the root carries ProgressiveBar and is the one that pops, and the child's
// x scale shows the amount. The two helpers read one scale each, so a test can tell a pop from a
// change of fill.
class BarTest : public EnemyWorld {
 protected:
  void SetUp() override {
    EnemyWorld::SetUp();
    engine::GameObject* barObject = engine::GameObject::Create("Bar");
    // The bar stays inactive until currentBar and popOut are set, so the component first wakes
    // with its fill in place.
    barObject->SetActive(false);
    engine::GameObject* fillObject = engine::GameObject::Create("Fill");
    fillObject->transform()->SetParent(barObject->transform(), false);
    // A full fill is 2 wide rather than 1, so a target taken as a bare fraction would differ from
    // one multiplied by the default scale.
    fillObject->transform()->SetLocalScale(Vector3(2.0f, 1.0f, 1.0f));
    fill = fillObject->AddComponent<engine::Image>();
    bar = barObject->AddComponent<ProgressiveBar>();
    bar->currentBar = fill;
    bar->popOut = true;
    barObject->SetActive(true);
  }
  float BarScale() const { return bar->transform()->localScale().x; }
  float FillScale() const { return fill->transform()->localScale().x; }

  ProgressiveBar* bar = nullptr;
  engine::Image* fill = nullptr;
};

TEST_F(BarTest, APoppingBarFirstShrinksThenGrowsBackToFullSize) {
  EXPECT_EQ(bar->popScale(), 0.0f);
  EXPECT_EQ(bar->defaultScale(), Vector3(2.0f, 1.0f, 1.0f));
  Frames(5, 1.0f / 60.0f);
  // Easing from 0 toward 1 by 10/60 a frame gives 1 - (5/6)^5 = 0.598 after five frames.
  EXPECT_NEAR(BarScale(), 0.6f, 0.01f);
  Frames(35, 1.0f / 60.0f);
  EXPECT_GT(BarScale(), 0.99f);
  // The scale comes up from below and must not overshoot full size.
  EXPECT_LE(BarScale(), 1.0f);
}

TEST_F(BarTest, AChangeSetsTheFillTargetAndPopsWhileTheGameIsPaused) {
  // One second lets the opening pop settle, so a scale above 1 further down can only come from
  // UpdateBar.
  Frames(60, 1.0f / 60.0f);
  engine::Time::timeScale = 0.0f;  // the bar eases in real time
  bar->UpdateBar(40.0f, 100.0f);
  // 40 of 100 on a fill 2 wide: 0.4 * 2 = 0.8.
  EXPECT_FLOAT_EQ(bar->desiredScale().x, 0.8f);
  EXPECT_FLOAT_EQ(bar->popScale(), 1.5f);
  Frames(1, 1.0f / 60.0f);
  // One frame covers a sixth of the way: 2.0 - 1.2 / 6 = 1.8.
  const float k = 10.0f / 60.0f;
  EXPECT_NEAR(FillScale(), 2.0f + (0.8f - 2.0f) * k, 1e-4f);
  EXPECT_GT(BarScale(), 1.0f) << "the whole bar pops out";
  Frames(60, 1.0f / 60.0f);
  EXPECT_NEAR(FillScale(), 0.8f, 1e-3f);
  EXPECT_NEAR(BarScale(), 1.0f, 0.01f);
  // A total of zero would make the fraction a division by zero.
  bar->UpdateBar(5.0f, 0.0f);
  EXPECT_EQ(bar->desiredScale().x, 0.0f) << "no total shows an empty bar, never NaN";
  engine::Time::timeScale = 1.0f;
}

class SmokeTest : public EnemyWorld {};

TEST_F(SmokeTest, AFootPuffsOnGroundAtMostOncePerCooldown) {
  Build({GroundBox("Floor", {0, -0.5f, 0}, {10, 1, 10}), GroundBox("Crate", {3, 0.5f, 0}, {1, 1, 1}, Vector3(0.0f), "Object")});
  engine::GameObject* foot = engine::GameObject::Create("Foot");
  foot->SetActive(false);
  auto* smoke = foot->AddComponent<SmokeLeg>();
  std::string error;
  smoke->smokeFx = engine::Template::Load("templates/fx/foot_smoke.json", error);
  ASSERT_TRUE(smoke->smokeFx) << error;
  smoke->cooldown = 0.5f;
  foot->SetActive(true);
  auto* floor = Find("Floor")->GetComponent<engine::Collider>();
  auto* crate = Find("Crate")->GetComponent<engine::Collider>();
  // Counts the puffs now smoking; one already marked for destruction can still be listed, so it is
  // left out.
  auto puffs = [] {
    int n = 0;
    for (engine::GameObject* go : engine::AllLoadedObjects(false)) n += go->name == "FootSmoke" && !go->IsDestroyPending();
    return n;
  };
  // Puffs made by one contact.
  auto touch = [&](engine::Collider* c) {
    // The handler is called directly, without a physics contact, and the difference in count keeps
    // earlier puffs from mattering.
    const int before = puffs();
    smoke->OnTriggerEnter(c);
    return puffs() - before;
  };
  // The crate comes first: had it used up the readiness, the floor touch after it would make no
  // puff.
  EXPECT_EQ(touch(crate), 0) << "not ground: no puff";
  EXPECT_TRUE(smoke->ready()) << "and the readiness is kept";
  EXPECT_EQ(touch(floor), 1);
  EXPECT_EQ(touch(floor), 0) << "cooling down";
  // 0.44 s is still inside the 0.5 s cooldown. The touch refused here must not restart it, since
  // 0.1 s later, at 0.54 s, the foot has to puff again.
  Seconds(0.44f);
  EXPECT_EQ(touch(floor), 0);
  Seconds(0.1f);
  EXPECT_EQ(touch(floor), 1);
}

// A walking foot lands again and again: its spent puffs are woken again where it lands, so the
// scene holds a few puffs however long it walks, and each landing still smokes.
TEST_F(SmokeTest, AWalkingFootReusesItsSpentPuffs) {
  Build({GroundBox("Floor", {0, -0.5f, 0}, {10, 1, 10})});
  engine::GameObject* foot = engine::GameObject::Create("Foot");
  foot->SetActive(false);
  auto* smoke = foot->AddComponent<SmokeLeg>();
  std::string error;
  smoke->smokeFx = engine::Template::Load("templates/fx/foot_smoke.json", error);
  ASSERT_TRUE(smoke->smokeFx) << error;
  smoke->cooldown = 0.35f;
  foot->SetActive(true);
  auto* floor = Find("Floor")->GetComponent<engine::Collider>();
  auto puffs = [](bool includeSpent) {
    std::vector<engine::GameObject*> out;
    for (engine::GameObject* go : engine::AllLoadedObjects(includeSpent))
      if (go->name == "FootSmoke" && !go->IsDestroyPending()) out.push_back(go);
    return out;
  };
  // Instance ids rather than pointers, because a new object may get the address of a destroyed
  // one.
  std::set<uint64_t> made;  // every puff seen smoking
  for (int step = 0; step < 40; ++step) {
    SCOPED_TRACE(step);
    const engine::Vector3 at(0.1f * static_cast<float>(step), 0.0f, 0.0f);
    foot->transform()->SetPosition(at);
    // Counted just before the landing, so puffs still smoking from earlier steps are allowed for.
    const size_t smoking = puffs(false).size();
    smoke->OnTriggerEnter(floor);
    const auto now = puffs(false);
    ASSERT_EQ(now.size(), smoking + 1) << "a landing smokes";
    bool there = false;
    for (engine::GameObject* p : now) {
      // Landings lie 0.1 apart, far more than the tolerance, so a reused puff passes only if it
      // was moved to this landing.
      there = there || glm::length(p->transform()->position() - at) < 1e-4f;
      made.insert(p->GetInstanceID());
    }
    EXPECT_TRUE(there) << "at the foot";
    // Alternately quick steps (puffs overlap) and slow ones (the last puff is spent).
    Seconds(step % 2 ? 0.4f : 1.0f);
  }
  // Without reuse the set would hold 40 ids, one for each landing.
  EXPECT_LE(made.size(), SmokeLeg::kMaxPuffs) << "puffs built over 40 landings";
  engine::Destroy(foot);
  Seconds(1.0f);
  // Spent puffs are counted too, so none may stay behind hidden.
  EXPECT_TRUE(puffs(true).empty()) << "the puffs go with the foot";
}

}  // namespace
}  // namespace game::testing
