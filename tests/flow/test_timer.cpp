// The level timer: the time text of the whole game, and what is counted.
#include <cmath>

#include "flow/game_manager.h"
#include "flow/timer.h"
#include "flow_fixture.h"
#include "platform/ui/text.h"

namespace game::testing {
namespace {

TEST(TimerFormat, TimesReadAsMinutesSecondsAndThousandths) {
  const struct {
    float seconds;
    const char* text;
  } cases[] = {
      {0.0f, "空"},                 // a level never finished
      {0.0001f, "00:00:000"},       // any positive time is digits
      {0.0126f, "00:00:013"},       // thousandths round to the nearest
      {65.25f, "01:05:250"},
      {6000.0f, "100:00:000"},      // minutes grow past two digits
      {1.9996f, "00:01:999"},       // rounds up to a whole second: capped, no carry
      {59.9996f, "00:59:999"},
      {-3.0f, "空"},                // no time at all (only a damaged save holds these)
      {NAN, "空"},
      {INFINITY, "空"},
  };
  for (const auto& c : cases) EXPECT_EQ(Timer::GetFormattedTime(c.seconds), c.text) << c.seconds;
}

class TimerTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    engine::GameObject* hud = engine::GameObject::Create("HUD");
    hud->AddComponent<engine::Text>();
    timer = hud->AddComponent<Timer>();
    gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
  }
  Timer* timer = nullptr;
  GameManager* gm = nullptr;
};

TEST_F(TimerTest, CountsScaledTimeShowsItAndPublishesItUntilTheLevelEnds) {
  Frames(30);
  EXPECT_NEAR(timer->timer, 0.5f, 1e-4f);
  EXPECT_EQ(AutoSplitterData::inGameTime(), static_cast<double>(timer->timer));
  EXPECT_EQ(timer->GetComponent<engine::Text>()->text, Timer::GetFormattedTime(timer->timer));

  engine::Time::timeScale = 0.0f;  // paused
  Frames(120);
  EXPECT_NEAR(timer->timer, 0.5f, 1e-4f) << "a pause is not counted";
  engine::Time::timeScale = 1.0f;
  Frames(30);
  EXPECT_NEAR(timer->timer, 1.0f, 1e-4f);

  gm->playing = false;  // death or finish
  const float ended = timer->timer;
  Frames(30);
  EXPECT_EQ(timer->timer, ended);
  EXPECT_EQ(AutoSplitterData::inGameTime(), static_cast<double>(ended));
}

}  // namespace
}  // namespace game::testing
