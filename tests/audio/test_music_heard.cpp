// A fast run in the shipped Level0, recorded through OpenAL's wave back end: the music's high
// frequencies rise while the player is fast and fall again once the player has stopped.
#include <cmath>
#include <vector>

#include "../platform/audio/audio_test_util.h"
#include "../player/player_fixture.h"
#include "audio/music.h"
#include "flow/game_state.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/core/game_object.h"


namespace game::testing {
namespace {

// Energy above about 2 kHz: the left channel through two second-order high-passes at 2 kHz.
std::vector<float> HighPassed(const std::vector<float>& in, int rate) {
  const double w = 2.0 * M_PI * 2000.0 / rate, q = 0.7071;
  const double alpha = std::sin(w) / (2.0 * q), c = std::cos(w), a0 = 1.0 + alpha;
  const double b0 = (1.0 + c) / 2.0 / a0, b1 = -(1.0 + c) / a0, b2 = b0, a1 = -2.0 * c / a0, a2 = (1.0 - alpha) / a0;
  std::vector<float> x = in;
  for (int pass = 0; pass < 2; ++pass) {
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (float& v : x) {
      const double y = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
      x2 = x1;
      x1 = v;
      y2 = y1;
      y1 = y;
      v = static_cast<float>(y);
    }
  }
  return x;
}

double Rms(const std::vector<float>& s, int rate, double from, double to) {
  const size_t a = static_cast<size_t>(from * rate), b = std::min(s.size(), static_cast<size_t>(to * rate));
  double sum = 0;
  for (size_t i = a; i < b; ++i) sum += static_cast<double>(s[i]) * s[i];
  return b > a ? std::sqrt(sum / static_cast<double>(b - a)) : 0.0;
}

class MusicHeardTest : public PlayerWorld {};

TEST_F(MusicHeardTest, TheMusicOpensUpWhileThePlayerRunsFastAndMufflesAgainAfterTheStop) {
  std::string error;
  ASSERT_TRUE(engine::World::Get().LoadSceneNow("Level0", engine::SceneManager::GetBuildIndexByName("Level0"), &error))
      << error;
  // Only the music is measured: the wind and the footsteps (which also rise with speed) are
  // silenced.
  engine::GameObject* player = engine::World::Get().activeScene()->FindByPath("Player");
  ASSERT_NE(player, nullptr);
  player->transform()->Find("Wind")->gameObject()->GetComponent<engine::AudioSource>()->mute = true;
  body()->footstepFx = nullptr;
  ASSERT_NE(Music::Instance.get(), nullptr);
  // The player's sound and music volume at full (a fresh save has 0.5 and 0.2), so the recording's
  // own noise floor stays far below even the muffled music.
  ASSERT_NE(GameState::Instance.get(), nullptr);
  GameState::Instance->SetVolume(1.0f);
  GameState::Instance->SetMusic(1.0f);

  // Standing for 1 s, running for 1.6 s, then standing again. The cutoff follows the speed through
  // two easings (rates 5 and 2): open within about a second, back near 440 Hz some 3 s after.
  constexpr double kRunFrom = 1.0, kRunTo = 2.6, kEnd = 6.5;
  float topSpeed = 0.0f;
  audiotest::Recording r = audiotest::Record(kEnd, [] {}, [&](double t) {
    Axis("Vertical", t >= kRunFrom && t < kRunTo ? 1.0f : 0.0f);
    engine::Input::BeginFrame();
    topSpeed = std::max(topSpeed, glm::length(vel()));
  });
  EXPECT_GT(topSpeed, 20.0f) << "the run went well past 15 m/s";
  EXPECT_LT(glm::length(vel()), 1.0f) << "and ended standing";

  const std::vector<float> high = HighPassed(r.left, r.rate);
  // How much of the music lies above 2 kHz, in dB: independent of the music's fade-in.
  auto share = [&](double from, double to) { return audiotest::Db(Rms(high, r.rate, from, to) / Rms(r.left, r.rate, from, to)); };
  const double before = share(0.5, 1.0), fast = share(2.2, 2.8), after = share(5.9, 6.5);
  ASSERT_GT(Rms(r.left, r.rate, 0.5, 1.0), 1e-3) << "the music plays from the start";
  ASSERT_GT(Rms(r.left, r.rate, 5.9, 6.5), 1e-3);
  RecordProperty("hf_share_db", std::to_string(before) + " / " + std::to_string(fast) + " / " + std::to_string(after));
  EXPECT_GT(fast - before, 10.0) << "before " << before << " dB, fast " << fast << " dB";
  EXPECT_GT(fast - after, 10.0) << "fast " << fast << " dB, after the stop " << after << " dB";
}

}  // namespace
}  // namespace game::testing
