// Footsteps as the device plays them (OpenAL's wave back end): silence while standing, then a
// step every 0.3 s once the run is at full speed.
#include <algorithm>
#include <vector>

#include "../platform/audio/audio_test_util.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "player_fixture.h"

namespace game::testing {
namespace {

class FootstepsHeardTest : public PlayerWorld {};

TEST_F(FootstepsHeardTest, RunningIsHeardAsEvenlySpacedSteps) {
  Build(nlohmann::json::array({Floor()}), {0, kHalfHeight, -90});
  Settle();
  // The wind rises with speed too; only the steps are listened to here.
  body()->transform()->Find("Wind")->gameObject()->GetComponent<engine::AudioSource>()->mute = true;
  constexpr double kRunFrom = 0.3;
  audiotest::Recording r = audiotest::Record(2.0, [] {}, [&](double t) {
    Axis("Vertical", t >= kRunFrom ? 1.0f : 0.0f);
    engine::Input::BeginFrame();
  });

  // Loudness in 10 ms windows; a step starts where it rises past a fifth of the loudest window
  // after at least 0.15 s below it.
  std::vector<double> env;
  for (double t = 0; t + 0.01 <= 2.0; t += 0.01) env.push_back(r.Rms(t, t + 0.01));
  const double peak = *std::max_element(env.begin(), env.end());
  ASSERT_GT(peak, 0.01) << "the steps are heard";
  std::vector<double> onsets;
  double quietSince = 0;
  for (size_t i = 0; i < env.size(); ++i) {
    const double t = static_cast<double>(i) * 0.01;
    if (env[i] < peak * 0.2) continue;
    if (onsets.empty() || t - quietSince >= 0.15) onsets.push_back(t);
    quietSince = t;
  }
  ASSERT_GE(onsets.size(), 3u);
  EXPECT_GT(onsets[0], kRunFrom + 0.3) << "nothing while standing; the first step after six metres";
  // From the first step on the run is at full speed. The recording runs in real time, so a single
  // gap may be a frame or two off; their mean is not.
  for (size_t i = 1; i < onsets.size(); ++i) EXPECT_NEAR(onsets[i] - onsets[i - 1], 0.3, 0.08) << "step " << i;
  EXPECT_NEAR((onsets.back() - onsets.front()) / static_cast<double>(onsets.size() - 1), 0.3, 0.03);
}

}  // namespace
}  // namespace game::testing
