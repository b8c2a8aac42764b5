// The engine's time at every frame rate: easing shares, the fixed step's own clock, input read in
// the step (taps between steps, presses in frames of several steps), a replayed script's events
// reaching the same step, delayed calls before the step, and a time scale changed by a step.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/math/mathf.h"
#include "support/engine_fixture.h"

namespace {

using namespace engine;

// Records, in every fixed step, the step's clock and what the input layer answers there.
class StepProbe : public Component {
 public:
  struct Seen {
    double time;
    bool held, down, up;
    float axis;
  };
  std::vector<Seen> steps;
  int calls = 0;
  float slowTo = -1.0f;  // a time scale to set in the step at `slowAt`
  double slowAt = 0.0;
  void FixedUpdate() override {
    steps.push_back({Time::time, Input::GetButton("Jump"), Input::GetButtonDown("Jump"), Input::GetButtonUp("Jump"),
                     Input::GetAxisRaw("Vertical")});
    if (slowTo >= 0.0f && std::fabs(Time::time - slowAt) < 1e-4) Time::timeScale = slowTo;
    if (calls > 0 && firstStepAfterPing < 0.0) firstStepAfterPing = Time::time;
  }
  double firstStepAfterPing = -1.0;
  void Ping() { calls += 1; pingedAt = Time::time; }
  double pingedAt = -1.0;
};

}  // namespace

SB_REGISTER_COMPONENT(StepProbe, engine::Component) { SB_METHOD(Ping); }

namespace {

class FrameRateTest : public sbtest::EngineTest {
 protected:
  // A fresh world (no step left over from the last run) with a probe in it.
  StepProbe* Probe() {
    World::Get().Shutdown();
    return GameObject::Create("Probe")->AddComponent<StepProbe>();
  }
  static void Frames(int n, int rate) {
    for (int i = 0; i < n; ++i) World::Get().Frame(1.0f / static_cast<float>(rate));
  }
};

TEST(FrameShare, KeepsTheShareOfA60FpsFrameAndTheSameResultAfterASecondAtEveryRate) {
  EXPECT_FLOAT_EQ(Mathf::FrameShare(0.25f, 1.0f / 60.0f), 0.25f);
  EXPECT_FLOAT_EQ(Mathf::EaseShare(15.0f, 1.0f / 60.0f), 0.25f) << "clamp01(dt x 15) at 60 fps";
  EXPECT_FLOAT_EQ(Mathf::FrameShare(0.25f, 0.0f), 0.0f);
  EXPECT_FLOAT_EQ(Mathf::FrameShare(1.0f, 0.001f), 1.0f);
  EXPECT_FLOAT_EQ(Mathf::EaseShare(90.0f, 0.001f), 1.0f) << "a rate past 60 a second closes in one frame";
  // Easing toward 1 at rate 8 (the crouch roll) for one second.
  auto ease = [](int rate) {
    float v = 0.0f;
    for (int i = 0; i < rate; ++i) v += (1.0f - v) * Mathf::EaseShare(8.0f, 1.0f / static_cast<float>(rate));
    return v;
  };
  const float at60 = ease(60);
  EXPECT_NEAR(at60, 1.0f - std::pow(1.0f - 8.0f / 60.0f, 60.0f), 1e-5f);
  for (int rate : {30, 50, 144, 240}) EXPECT_NEAR(ease(rate), at60, 1e-4f) << rate << " fps";
}

// Inside a step the clock reads the step's own time: 0.02 s apart, whatever the frames.
TEST_F(FrameRateTest, TheStepsClockIsTheStepsOwnTimeAtEveryRate) {
  for (int rate : {30, 60, 144, 240}) {
    SCOPED_TRACE(rate);
    Time::Reset();
    StepProbe* p = Probe();
    Frames(rate, rate);  // one second
    ASSERT_EQ(p->steps.size(), 50u);
    for (size_t i = 0; i < p->steps.size(); ++i) EXPECT_NEAR(p->steps[i].time, 0.02 * (i + 1), 1e-6) << i;
    EXPECT_NEAR(Time::time, 1.0, 1e-5) << "and the frame's clock outside the steps";
  }
}

// At 240 fps a tap (pressed and let go within two frames) falls between two steps: exactly one
// step sees it pressed. At 30 fps a press lands in a frame of two steps: only the first sees it.
TEST_F(FrameRateTest, AStepSeesATapBetweenStepsOnceAndAPressOnlyOnce) {
  StepProbe* p = Probe();
  InputSource& src = Input::Source("test");
  Frames(1, 240);
  src.Press("Jump");
  Frames(1, 240);
  src.Release("Jump");
  Frames(12, 240);
  int downs = 0, ups = 0, held = 0;
  for (const auto& s : p->steps) downs += s.down, ups += s.up, held += s.held;
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(ups, 1);
  EXPECT_EQ(held, 0) << "never held at a step: a tap is a press and a release in the same step";

  p->steps.clear();
  src.Press("Jump");
  Frames(1, 30);
  ASSERT_EQ(p->steps.size(), 2u);
  EXPECT_TRUE(p->steps[0].down);
  EXPECT_FALSE(p->steps[1].down) << "the second step of the frame does not see it again";
  EXPECT_TRUE(p->steps[1].held);
  src.Release("Jump");
}

// A script's named events reach the same step at every rate, and a scripted turn ("Mouse X" per
// 1/60 s frame) adds up to the same turn.
TEST_F(FrameRateTest, AScriptsEventsReachTheSameStepAndTurnTheSameAtEveryRate) {
  const char* text = "0.35 axis Vertical 1\n0.5083 down Jump\n0.5083 up Jump\n1.0083 axis \"Mouse X\" 5\n"
                     "1.1750 axis \"Mouse X\" 0\n";
  std::vector<double> moved, jumped;
  for (int rate : {30, 60, 120, 144, 240}) {
    SCOPED_TRACE(rate);
    Time::Reset();
    Input::Reset();
    StepProbe* p = Probe();
    InputScript script;
    std::string err;
    ASSERT_TRUE(script.Parse(text, "t", err)) << err;
    World::Hooks hooks;
    hooks.beforeFixedStep = [&] { script.ApplyStepUntil(World::Get().stepUnscaledTime()); };
    const int id = World::Get().AddHooks(hooks);
    float turned = 0.0f;
    for (int i = 0; i < rate * 3 / 2; ++i) {
      World::Get().Frame(1.0f / static_cast<float>(rate));
      script.ApplyUntil(Time::unscaledTime);
      Input::BeginFrame();
      turned += Input::GetAxisRaw("Mouse X");
    }
    World::Get().RemoveHooks(id);
    double firstMove = -1, firstJump = -1;
    for (const auto& s : p->steps) {
      if (firstMove < 0 && s.axis > 0.5f) firstMove = s.time;
      if (firstJump < 0 && s.down) firstJump = s.time;
    }
    moved.push_back(firstMove);
    jumped.push_back(firstJump);
    EXPECT_NEAR(turned, 50.0f, 1e-3f) << "ten 1/60 s frames of 5";
  }
  for (size_t i = 1; i < moved.size(); ++i) {
    EXPECT_NEAR(moved[i], moved[0], 1e-6);
    EXPECT_NEAR(jumped[i], jumped[0], 1e-6);
  }
  // At 60 fps the frame at 0.35 s applied the axis after that moment's step had run.
  EXPECT_NEAR(moved[0], 0.36, 1e-6);
  EXPECT_NEAR(jumped[0], 0.52, 1e-6) << "the tap falls on the frame at 0.5167 s";
}

// A delayed call with a delay runs by the first step past its time (before it, when no frame
// came between), so that step is the first to see it at every rate.
TEST_F(FrameRateTest, TheFirstStepPastADelayedCallsTimeSeesItAtEveryRate) {
  for (int rate : {30, 60, 144, 240}) {
    SCOPED_TRACE(rate);
    Time::Reset();
    StepProbe* p = Probe();
    p->Invoke("Ping", 0.25f);
    Frames(rate / 2, rate);
    EXPECT_EQ(p->calls, 1);
    EXPECT_GE(p->pingedAt, 0.25 - 1e-5);
    EXPECT_NEAR(p->firstStepAfterPing, 0.26, 1e-6) << "the step at 0.26 s, the first past 0.25 s";
  }
}

// A time scale set inside a step holds from that step on: the game time a second of real time
// covers is the same at every rate.
TEST_F(FrameRateTest, ATimeScaleSetByAStepHoldsFromThatStep) {
  for (int rate : {30, 60, 144, 240}) {
    SCOPED_TRACE(rate);
    Time::Reset();
    StepProbe* p = Probe();
    p->slowTo = 0.5f;
    p->slowAt = 0.1;
    Frames(rate, rate);
    EXPECT_NEAR(Time::time, 0.1 + 0.9 * 0.5, 1e-4);
    ASSERT_GE(p->steps.size(), 5u);
    EXPECT_NEAR(p->steps.back().time, 0.54, 1e-6) << "steps go on every 0.02 s of game time";
  }
}

}  // namespace
