// The player's sword against the shipped grunt, on real physics with injected input: a swing
// made looking level (the player's eye is some 2.2 m up, the grunt's visor about 2.35 m) lands on a
// grunt standing at its fighting distance straight ahead, and one well out of reach is left alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "../weapons/sword_world.h"
#include "combat_world.h"
#include "enemies/player.h"
#include "enemies/rigid_enemy.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"

namespace game::testing {
namespace {

using engine::GameObject;
using engine::Vector3;

class LevelSwingTest : public SwordWorld {
 protected:
  // The player at the origin looking level down +Z, the sword in hand, and the grunt "Grunt" facing
  // it with its pelvis `gap` metres ahead, brain on or off. Waits for the grunt to stand and
  // for the rig to rest, then swings once ("Fire1") under `seed`; returns the swing played.
  std::string SwingAt(float gap, bool brain, uint32_t seed) {
    engine::Random::InitState(seed);
    nlohmann::json grunt = At("templates/enemy.json", "Grunt", {0, 0, gap}, 180.0f);
    if (!brain) grunt["overrides"] = {{"", {{"PlayerController", {{"enabled", false}}}}}};
    BuildWithSword(nlohmann::json::array({grunt}));
    EXPECT_EQ(input()->GetMouseOffset(), 0.0f) << "looking level";
    Frames(brain ? 200 : 50);  // a live grunt walks in to its reach first
    HoldSword();
    if (RigidEnemy* body = CombatWorld::Body("Grunt")) {
      Vector3 d = body->root->position() - pos();
      d.y = 0.0f;
      gapAtSwing = engine::Magnitude(d);
    }
    Tap("Fire1");
    const std::string swing = State();
    UntilIdle();
    return swing;
  }
  static Player* Grunt() {
    GameObject* go = GameObject::Find("Grunt");
    return go ? go->GetComponent<Player>() : nullptr;
  }

  float gapAtSwing = 0.0f;
};

TEST_F(LevelSwingTest, ALevelSwingLandsOnAGruntAtItsReachAndNotBeyond) {
  struct Case {
    float gap;
    bool lands;
  } cases[] = {{1.5f, true}, {1.75f, true}, {2.0f, true}, {4.0f, false}};
  for (const Case& c : cases) {
    std::set<std::string> swings;
    for (uint32_t seed = 1; seed <= 8 && swings.size() < 2; ++seed) {
      SetUp();
      const std::string swing = SwingAt(c.gap, false, seed);
      if (swings.insert(swing).second) {
        SCOPED_TRACE(::testing::Message() << swing << " at " << c.gap << " m (pelvis " << gapAtSwing << " m off)");
        Player* grunt = Grunt();
        ASSERT_NE(grunt, nullptr);
        EXPECT_EQ(grunt->hp, c.lands ? 50 : 100) << "a standing swing deals 50";
      }
      TearDown();
    }
    EXPECT_EQ(swings, (std::set<std::string>{"Swing1", "Swing2"})) << c.gap;
  }
}

TEST_F(LevelSwingTest, AGruntThatWalkedUpToItsReachIsHitByALevelSwing) {
  // As in play: the grunt's brain brings it in from 6 m to the distance it keeps and it swings
  // at the player meanwhile; the player, still looking level, cuts back.
  std::set<std::string> swings;
  for (uint32_t seed = 1; seed <= 8 && swings.size() < 2; ++seed) {
    SetUp();
    const std::string swing = SwingAt(6.0f, true, seed);
    if (swings.insert(swing).second) {
      SCOPED_TRACE(::testing::Message() << swing << ", pelvis " << gapAtSwing << " m off");
      EXPECT_LT(gapAtSwing, 2.0f) << "the grunt came in to its reach";
      Player* grunt = Grunt();
      ASSERT_NE(grunt, nullptr);
      EXPECT_LE(grunt->hp, 50) << "the cut landed (50, and a little more while the player was shoved)";
    }
    TearDown();
  }
  EXPECT_EQ(swings, (std::set<std::string>{"Swing1", "Swing2"}));
}

}  // namespace
}  // namespace game::testing
