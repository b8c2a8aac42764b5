/*
 * Drives an animator through a small JSON controller and checks, frame by frame, which state is
 * current, how the animated objects are posed and which events have reached two probe components.
 * The fixture builds a three-level object chain, parses the controller and hands it to the
 * animator; the tests then call Play or SetBool and advance the world by frames of a known length.
 * Expected values follow from the frame count and the key times in the JSON, so a change to either
 * must be matched in the other. The last two tests work without the fixture: one feeds broken
 * controllers to the parser, the other loads a controller from a temporary data folder through the
 * reflected field.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/application.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/data/assets.h"
#include "platform/data/json.h"
#include "platform/data/load_context.h"
#include "platform/data/registry.h"
#include "platform/fx/animator.h"
#include "support/engine_fixture.h"

using namespace engine;

// Receives animation events on the animated object.
class AnimEventProbe : public Component {
 public:
  int hits = 0;
  int begins = 0;
  int lastDamage = 0;
  // Written by a field event rather than a method call, as is reach below.
  bool throwSword = false;
  float reach = 0.0f;
  void Hit() { ++hits; }
  void Begin() { ++begins; }
  // The argument comes from the "arg" entry of the event, 42 in the Swing clip.
  void Damage(int d) { lastDamage = d; }
};
// Clips refer to methods and fields by these names as strings, so renaming one means changing the
// JSON too. The counters are left out because only the tests read them.
SB_REGISTER_COMPONENT(AnimEventProbe, engine::Component) {
  SB_FIELD(throwSword);
  SB_FIELD(reach);
  SB_METHOD(Hit);
  SB_METHOD(Begin);
  SB_METHOD(Damage);
}

// A second receiver type, to check that events can pick their component.
class AnimOtherProbe : public Component {
 public:
  int hits = 0;
  void Hit() { ++hits; }
};
SB_REGISTER_COMPONENT(AnimOtherProbe, engine::Component) { SB_METHOD(Hit); }

namespace {

constexpr float kDt = 1.0f / 64.0f;  // exact in binary, so clip times land on frames

// Several entries exist for one test each. Slow reuses the Swing clip at half speed, Block neither
// loops nor names a next state, Windup has a condition and an exit time together, and Interrupt
// puts two events at the same time so that their order matters.
const char* kController = R"({
  "parameters": {"Blocking": false, "Armed": false},
  "defaultState": "Idle",
  "clips": {
    "Idle": {
      "length": 0.5,
      "curves": [{"path": "Arm", "position": [[0, 0, 0, 0], [0.5, 0, 1, 0]]}],
      "events": [{"time": 0, "method": "Begin"}, {"time": 0.25, "method": "Hit"}]
    },
    "Swing": {
      "length": 0.5,
      "curves": [{"path": "Arm", "position": [[0, 0, 0, 0], [0.5, 2, 0, 0]],
                  "rotation": [[0, 0, 0, 0], [0.5, 0, 270, 0]], "scale": [[0, 1, 1, 1], [0.5, 3, 1, 1]]}],
      "events": [{"time": 0.25, "method": "Hit", "component": "AnimEventProbe"},
                 {"time": 0.3, "method": "Damage", "arg": 42},
                 {"time": 0.4, "field": "throwSword", "value": true},
                 {"time": 0.4, "field": "reach", "value": 2.5}],
      "active": [{"path": "Arm/Blade", "keys": [[0.125, true], [0.375, false]]}],
      "enabled": [{"path": "Arm", "component": "AnimOtherProbe", "keys": [[0.0625, false], [0.4375, true]]}]
    }
  },
  "states": [
    {"name": "Idle", "clip": "Idle", "loop": true,
     "transitions": [{"to": "Block", "conditions": [{"param": "Blocking", "value": true}]}]},
    {"name": "Swing", "clip": "Swing", "next": "Idle"},
    {"name": "Block", "clip": {"length": 0.25},
     "transitions": [{"to": "Idle", "conditions": [{"param": "Blocking", "value": false}]}]},
    {"name": "Windup", "clip": {"length": 1.0},
     "transitions": [{"to": "Swing", "conditions": [{"param": "Armed"}], "exitTime": 0.5}]},
    {"name": "Interrupt", "clip": {"length": 1.0, "events": [
        {"time": 0.25, "method": "Play", "component": "Animator", "arg": "Windup"},
        {"time": 0.25, "method": "Hit"}]}},
    {"name": "Slow", "clip": "Swing", "speed": 0.5}
  ]
})";

class AnimatorTest : public sbtest::EngineTest {
 protected:
  void SetUp() override {
    sbtest::EngineTest::SetUp();
    World::Get().ResetToEmptyScene();
    Time::Reset();
    rig = GameObject::Create("Rig");
    arm = GameObject::Create("Arm");
    arm->transform()->SetParent(rig->transform(), false);
    blade = GameObject::Create("Blade");
    blade->transform()->SetParent(arm->transform(), false);
    // Starts inactive, so finding it active later can only be the work of the clip's "active"
    // track.
    blade->SetActive(false);
    // The probe sits on the animator's own object and the other receiver on the child that the
    // "enabled" track switches.
    probe = rig->AddComponent<AnimEventProbe>();
    other = arm->AddComponent<AnimOtherProbe>();
    std::string err;
    auto c = AnimatorController::FromText(kController, "test", err);
    // A fatal failure here makes gtest skip the test body, so no test runs with a null animator.
    // TearDown still runs, and it touches none of the pointers below.
    ASSERT_TRUE(c) << err;
    animator = rig->AddComponent<Animator>();
    animator->SetController(c);
  }
  void TearDown() override {
    World::Get().Shutdown();
    sbtest::EngineTest::TearDown();
  }
  // After n frames the clock has moved n/64 s: 16 frames are 0.25 s and 32 are 0.5 s, the length
  // of both named clips.
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) World::Get().Frame(kDt);
  }

  GameObject* rig = nullptr;
  GameObject* arm = nullptr;
  GameObject* blade = nullptr;
  AnimEventProbe* probe = nullptr;
  AnimOtherProbe* other = nullptr;
  Animator* animator = nullptr;
};

TEST_F(AnimatorTest, StartsInTheDefaultStateAndPlaysByName) {
  EXPECT_EQ(animator->GetCurrentStateName(), "Idle");
  animator->Play("Swing");
  EXPECT_TRUE(animator->IsInState("Swing"));
  Run(16);  // 0.25 s: halfway through the clip, keys interpolated linearly
  const Transform* t = arm->transform();
  // Halfway between the keys 0 and 2 for position, and between 1 and 3 for scale.
  EXPECT_NEAR(t->localPosition().x, 1.0f, 1e-4f);
  EXPECT_NEAR(t->localScale().x, 2.0f, 1e-4f);
  // The keys run from 0 to 270 degrees, so half is 135. Blending quaternions along the shorter arc
  // would give -45 instead, which is why the angles themselves have to be interpolated.
  EXPECT_NEAR(Angle(t->localRotation(), Euler(0.0f, 135.0f, 0.0f)), 0.0f, 0.05f);

  animator->Play("Nope");  // unknown: logged, nothing changes
  EXPECT_TRUE(animator->IsInState("Swing"));
}

// Animating with the physics, the clip advances with the fixed steps (a held blade is posed for
// each step by the step's time, whatever the frames), not with the frames.
TEST_F(AnimatorTest, AnimatingWithThePhysicsAdvancesWithTheSteps) {
  animator->animatePhysics = true;
  animator->Play("Swing");  // 0.5 s at speed 1
  const float start = animator->stateTime();
  const double stepsStart = Time::fixedTime;
  // 60 frames of 1/144 s make 0.417 s, short of the clip's 0.5 s, so Swing cannot end and reset
  // the state time during the loop.
  for (int f = 0; f < 60; ++f) {
    World::Get().Frame(1.0f / 144.0f);
    EXPECT_NEAR(animator->stateTime() - start, Time::fixedTime - stepsStart, 1e-5) << "frame " << f;
  }
  // Without this the loop would also pass if no fixed step ever ran and both differences stayed at
  // zero.
  EXPECT_GT(animator->stateTime() - start, 0.3f);
}

TEST_F(AnimatorTest, MovesToTheNextStateWhenTheClipEnds) {
  animator->Play("Swing");
  Run(31);  // 0.484 s
  EXPECT_TRUE(animator->IsInState("Swing"));
  Run(1);   // 0.5 s: the clip ends and Idle begins
  EXPECT_TRUE(animator->IsInState("Idle"));
  // Swing leaves the arm near x = 2, so reading 0 means Idle's first key was applied in the very
  // frame that switched state.
  EXPECT_NEAR(arm->transform()->localPosition().x, 0.0f, 1e-5f) << "Idle's own keys took over";

  animator->Play("Slow");  // the same clip at half speed lasts twice as long
  // 63 frames are 0.984 s, which at half speed is 0.492 s of the 0.5 s clip: one frame short of
  // its end.
  Run(63);
  EXPECT_TRUE(animator->IsInState("Slow"));
  EXPECT_NEAR(animator->normalizedTime(), 63.0f / 64.0f, 1e-4f);
}

TEST_F(AnimatorTest, EventsFireOncePerPass) {
  Run(121);  // 1.89 s of a looping 0.5 s clip: passes begin at 0, 0.5, 1 and 1.5
  EXPECT_EQ(probe->begins, 4);
  // The hits fall at 0.25, 0.75, 1.25 and 1.75 s.
  EXPECT_EQ(probe->hits, 4);

  animator->Play("Swing");
  // 40 frames are 0.625 s: 0.5 s of Swing and 0.125 s of Idle. That stops before Idle's own Hit at
  // 0.25 s, so the count rises by exactly one.
  Run(40);  // past the end: Swing's events fire once, then Idle runs on
  EXPECT_EQ(probe->hits, 5);
  EXPECT_EQ(other->hits, 0) << "the event names its component type";
  EXPECT_EQ(probe->lastDamage, 42);
  EXPECT_TRUE(probe->throwSword);
  EXPECT_FLOAT_EQ(probe->reach, 2.5f);

  // Cleared by hand so that finding it true again proves the event fired a second time.
  probe->throwSword = false;
  animator->Play("Swing");  // a new pass fires them again
  Run(32);
  EXPECT_EQ(probe->hits, 6);
  EXPECT_TRUE(probe->throwSword);
}

TEST_F(AnimatorTest, EventsSeeEveryCueEvenInALongFrame) {
  animator->Play("Swing");
  World::Get().Frame(0.3f);  // one frame across the hit at 0.25 and the damage at 0.3
  EXPECT_EQ(probe->hits, 1);
  // The frame ends exactly on the event's time, and that counts as reached; the field events at
  // 0.4 s are still ahead.
  EXPECT_EQ(probe->lastDamage, 42);
  EXPECT_FALSE(probe->throwSword);
}

TEST_F(AnimatorTest, BoolParametersDriveTransitions) {
  animator->SetBool("Blocking", true);
  EXPECT_TRUE(animator->GetBool("Blocking"));
  // Setting the parameter only stores it; the transition is taken when the next frame evaluates
  // the state.
  Run(1);
  EXPECT_TRUE(animator->IsInState("Block"));
  Run(30);  // Block's clip ended; it holds while the parameter holds
  EXPECT_TRUE(animator->IsInState("Block"));
  animator->SetBool("Blocking", false);
  Run(1);
  EXPECT_TRUE(animator->IsInState("Idle"));
}

TEST_F(AnimatorTest, ExitTimeHoldsATransitionBack) {
  animator->Play("Windup");
  animator->SetBool("Armed", true);
  // The condition is already true, so only the exit time keeps Windup going. 31/64 is below 0.5,
  // and the next frame lands on 32/64, which is enough.
  Run(31);  // 0.484 of the clip
  EXPECT_TRUE(animator->IsInState("Windup"));
  Run(1);
  EXPECT_TRUE(animator->IsInState("Swing"));
}

TEST_F(AnimatorTest, ObjectAndComponentTracksSwitchAtTheirTimes) {
  animator->Play("Swing");
  Run(4);  // 0.0625
  // The first key of the blade's track is at 0.125 s, so until then it keeps the state the fixture
  // gave it.
  EXPECT_FALSE(blade->activeSelf());
  EXPECT_FALSE(other->enabled());
  Run(4);  // 0.125
  EXPECT_TRUE(blade->activeSelf());
  Run(15);  // 0.359
  EXPECT_TRUE(blade->activeSelf());
  Run(1);  // 0.375
  EXPECT_FALSE(blade->activeSelf());
  Run(4);  // 0.4375
  EXPECT_TRUE(other->enabled());

  // Between keys the tracks leave the objects to the game.
  animator->Play("Swing");
  // 0.156 s in, the key at 0.125 has switched the blade on and the next one waits at 0.375. A
  // track that wrote its value every frame would undo the SetActive(false) that follows.
  Run(10);
  blade->SetActive(false);
  Run(1);
  EXPECT_FALSE(blade->activeSelf());
}

TEST_F(AnimatorTest, AnEventThatPlaysAnotherStateEndsThePass) {
  animator->Play("Interrupt");
  // The event comes after 16 frames and the other 24 play Windup, which stays current because
  // Armed is false.
  Run(40);
  EXPECT_TRUE(animator->IsInState("Windup"));
  EXPECT_EQ(probe->hits, 0) << "the rest of the interrupted clip does not fire";
}

TEST(AnimatorController, BadDataNamesWhereItIsWrong) {
  struct Case {
    const char* json;
    const char* expect;
  } cases[] = {
      {R"({"states": []})", "states"},
      {R"({"states": [{"name": "A", "next": "B"}]})", "states[0].next: no state named \"B\""},
      {R"({"states": [{"name": "A", "transitions": [{"to": "A", "conditions": [{"param": "X"}]}]}]})",
       "no parameter named \"X\""},
      {R"({"states": [{"name": "A", "clip": {"curves": [{"path": "x", "position": [[0, 1]]}]}}]})",
       "states[0].clip.curves[0].position[0]"},
      {R"({"states": [{"name": "A", "clip": {"events": [{"time": 1}]}}]})", "a \"method\" or a \"field\""},
      {R"({"states": [{"name": "A", "clip": "Missing"}]})", "no clip named \"Missing\""},
      {R"({"states": [{"name": "A"}, {"name": "A"}]})", "a second state"},
      {R"({"states": [{"name": "A", "transitions": [{"to": "A"}]}]})", "needs conditions or an exit time"},
      {R"({"states": [{"name": "A", "clip": {"active": [{"path": "x", "keys": [[0, 1]]}]}}]})", "[time, true/false]"},
  };
  // The path passed to FromText serves only as the name in the messages; the text comes from the
  // case itself.
  for (const Case& c : cases) {
    std::string err;
    EXPECT_FALSE(AnimatorController::FromText(c.json, "animations/x.json", err)) << c.json;
    EXPECT_NE(err.find(c.expect), std::string::npos) << err;
    // rfind with position 0 can match only at the start, so this checks that the message begins
    // with the file name.
    EXPECT_EQ(err.rfind("animations/x.json: ", 0), 0u) << err;
  }
}

TEST(AnimatorController, LoadsFromTheDataFolderAsASharedLevelDataField) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "sb_animator_test";
  fs::create_directories(dir / "animations");
  // The temporary stream is destroyed at the end of this statement, which closes the file before
  // anything loads it.
  std::ofstream(dir / "animations" / "rig.json") << kController;
  const std::string oldPath = Application::dataPath();
  Application::SetDataPath(dir.string());
  // Drops whatever was cached under the old data path; the same call at the end keeps this
  // folder's controller from outliving its files.
  Assets::ClearCaches();

  World::Get().ResetToEmptyScene();
  GameObject* go = GameObject::Create("Rig");
  Animator* a = go->AddComponent<Animator>();
  const FieldInfo* f = a->type()->FindField("controller");
  ASSERT_TRUE(f);
  LoadContext ctx;
  std::string err;
  // Level data holds a path string, and reading the field turns it into a loaded controller.
  ASSERT_TRUE(f->read(a, Json("animations/rig.json"), ctx, err)) << err;
  ASSERT_TRUE(a->controller);
  EXPECT_EQ(a->controller->states().size(), 6u);
  EXPECT_EQ(AnimatorController::Load("animations/rig.json", err), a->controller) << "loaded once, shared";
  // The controller arrived through the field and not through SetController, so a frame is run
  // before the current state is checked.
  World::Get().Frame(kDt);
  EXPECT_EQ(a->GetCurrentStateName(), "Idle");
  EXPECT_FALSE(AnimatorController::Load("animations/none.json", err));
  EXPECT_FALSE(err.empty());

  World::Get().Shutdown();
  Application::SetDataPath(oldPath);
  Assets::ClearCaches();
  fs::remove_all(dir);
}

}  // namespace
