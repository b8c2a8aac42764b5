// The history recorder: a ring of the last two seconds of positions, the trail drawn oldest
// first, and the glide back on R.
#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "flow/rewind.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "platform/input/input.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/line_renderer.h"
#include "support/engine_fixture.h"

namespace game {
namespace {

using engine::Vector3;

class RewindTest : public sbtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    const nlohmann::json scene = {
        {"objects",
         {{{"name", "Body"},
           {"transform", {{"position", {1, 2, 3}}}},
           {"components",
            {{{"type", "Rigidbody"}, {"useGravity", false}}, {{"type", "SphereCollider"}}, {{"type", "Rewind"}, {"lr", "Body/Trail"}}}},
           {"children", {{{"name", "Trail"}, {"components", {{{"type", "LineRenderer"}}}}}}}}}}};
    std::string error;
    ASSERT_TRUE(engine::SceneLoader::LoadSceneText(scene.dump(), "test-scene", *engine::World::Get().activeScene(), error))
        << error;
    engine::GameObject* body = engine::World::Get().activeScene()->FindByPath("Body");
    rewind = body->GetComponent<Rewind>();
    rb = body->GetComponent<engine::Rigidbody>();
    line = rewind->lr.get();
    ASSERT_NE(line, nullptr);
  }
  // One frame of 0.02 s: exactly one physics step.
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      engine::Input::BeginFrame();
      engine::World::Get().Frame(0.02f);
    }
  }
  void PressR() {
    engine::Input::Source("test").Press("R");
    Step();
    engine::Input::Source("test").Release("R");
  }
  Rewind* rewind = nullptr;
  engine::Rigidbody* rb = nullptr;
  engine::LineRenderer* line = nullptr;
};

TEST_F(RewindTest, TwoSecondsOfStepsMakeAHundredSlotsDrawnOldestFirst) {
  EXPECT_EQ(rewind->bufferSize(), 100);
  EXPECT_EQ(line->positionCount(), 100);
  EXPECT_EQ(rewind->tick(), 100);
  for (const RewindObject& e : rewind->playerHistory()) EXPECT_EQ(e.position, Vector3(1, 2, 3));

  rb->SetVelocity({1, 0, 0});
  Step(150);
  EXPECT_EQ(rewind->tick(), 250) << "one entry per physics step";
  // Point 0 is the oldest entry, the last point the newest; one step (2 cm) apart.
  for (int i = 1; i < 100; ++i) EXPECT_NEAR(line->GetPosition(i).x - line->GetPosition(i - 1).x, 0.02f, 1e-4f);
  EXPECT_NEAR(line->GetPosition(99).x, rb->position().x - 0.02f, 1e-4f) << "the newest is this step's start";
  EXPECT_NEAR(line->GetPosition(0).x, line->GetPosition(99).x - 99 * 0.02f, 1e-3f);
  EXPECT_EQ(line->GetPosition(0), rewind->Oldest().position);
}

TEST_F(RewindTest, RSoonAfterTheStartGlidesBackToWhereTheBodyWasCreated) {
  rb->SetVelocity({4, 0, 0});
  Step(25);
  PressR();
  EXPECT_TRUE(rewind->reversing());
  EXPECT_TRUE(rb->isKinematic);
  EXPECT_EQ(rewind->reversePos(), Vector3(1, 2, 3)) << "every slot still holds the starting place";
  // The press frame's step still moved the body (26 steps at 8 cm); then it went the share a 1/60 s
  // frame at t = 0.02 would, compounded over a frame of 0.02 s: 1 - 0.98^1.2.
  const float at = 1.0f + 26 * 0.08f;
  EXPECT_NEAR(rb->position().x, at + (1.0f - at) * (1.0f - std::pow(0.98f, 1.2f)), 1e-3f);
  Step(4);  // t = 0.1: the share moved each frame grows with t
  EXPECT_NEAR(rb->position().x, 1.0f + (at - 1.0f) * std::pow(0.98f * 0.96f * 0.94f * 0.92f * 0.90f, 1.2f), 1e-3f);
  Step(46);  // t past 1: on the target
  EXPECT_GE(rewind->t(), 1.0f);
  EXPECT_NEAR(glm::distance(rb->position(), Vector3(1, 2, 3)), 0.0f, 1e-5f);
  const int tick = rewind->tick();
  Step(10);
  EXPECT_EQ(rewind->tick(), tick + 10) << "recording goes on during the glide";
  EXPECT_NEAR(glm::distance(rb->position(), Vector3(1, 2, 3)), 0.0f, 1e-5f) << "and the body is held there";
}

TEST_F(RewindTest, RAgainTakesTheThenOldestEntryAndRestartsTheGlide) {
  rb->SetVelocity({1, 0, 0});
  Step(150);
  // The press frame is step 151: the oldest entry (the next to be overwritten) is where the body
  // was 100 steps before, after 51 steps.
  PressR();
  EXPECT_NEAR(rewind->reversePos().x, 1.0f + 51 * 0.02f, 1e-4f);
  Step(24);
  // Half a second later (step 176) the oldest entry is from step 76, when the body still moved.
  PressR();
  EXPECT_NEAR(rewind->reversePos().x, 1.0f + 76 * 0.02f, 1e-4f);
  EXPECT_NEAR(rewind->t(), 0.02f, 1e-6f) << "t starts again";
  Step(60);
  EXPECT_NEAR(glm::distance(rb->position(), rewind->reversePos()), 0.0f, 1e-5f);
}

}  // namespace
}  // namespace game
