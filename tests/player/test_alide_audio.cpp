// The slide loop follows the body's speed while it slides on the ground.
#include "platform/audio/audio_source.h"
#include "player/alide_audio.h"
#include "player_fixture.h"

namespace game::testing {
namespace {

// Each case sets the body's grounded and crouching flags and its speed by hand, then checks that
// the loop's volume moves a quarter of the way to its target in one frame and settles there within
// two seconds. A separate test checks that the start sound stays silent until it is asked for.
// Both build a world through the fixture and run one frame before they read the audio component.
struct SlideCase {
  bool grounded;
  bool crouching;
  float speed;
  float target;  // min(speed * 0.0125, 0.6) while sliding on the ground, else 0
};

class SlideLoopTest : public PlayerWorld, public ::testing::WithParamInterface<SlideCase> {};

TEST_P(SlideLoopTest, VolumeEasesToItsTarget) {
  const SlideCase c = GetParam();
  // With no geometry there is nothing to land on, so no contact can change the flags set below.
  Build(nlohmann::json::array(), {0, 50, 0});
  Frames(1);
  input()->active = false;  // flags and speed are set by hand
  AlideAudio* audio = body()->slideAudio.get();
  ASSERT_NE(audio, nullptr);
  engine::AudioSource* loop = audio->sfx.get();
  ASSERT_NE(loop, nullptr);
  EXPECT_TRUE(loop->loop);
  loop->volume = 0.0f;
  body()->grounded = c.grounded;
  body()->crouching = c.crouching;
  rb()->SetVelocity({0, 0, c.speed});
  Frames(1, 1.0f / 60.0f);
  // dt * 15 is 15 / 60 = 0.25, so from silence a target of 0.25 gives 0.0625 after this frame.
  EXPECT_NEAR(loop->volume, c.target * 0.25f, 2e-3f) << "one frame eases by dt * 15";
  for (int i = 0; i < 120; ++i) {
    // Set again before each frame so that the fall does not add to the speed the target is
    // computed from.
    rb()->SetVelocity({0, 0, c.speed});
    Frames(1, 1.0f / 60.0f);
  }
  EXPECT_NEAR(loop->volume, c.target, 2e-3f);
}

// 48 * 0.0125 is exactly the 0.6 cap, and 80 would give 1.0 without it. The last two cases each
// lack one of the two conditions.
INSTANTIATE_TEST_SUITE_P(Cases, SlideLoopTest,
                         ::testing::Values(SlideCase{true, true, 20.0f, 0.25f}, SlideCase{true, true, 48.0f, 0.6f},
                                           SlideCase{true, true, 80.0f, 0.6f}, SlideCase{false, true, 30.0f, 0.0f},
                                           SlideCase{true, false, 30.0f, 0.0f}));

class AlideAudioTest : public PlayerWorld {};

TEST_F(AlideAudioTest, PlayStartSlidePlaysTheStartSound) {
  Build(nlohmann::json::array({Floor()}));
  Frames(1);
  AlideAudio* audio = body()->slideAudio.get();
  ASSERT_NE(audio->startSlideSfx.get(), nullptr);
  EXPECT_FALSE(audio->startSlideSfx->isPlaying());
  audio->PlayStartSlide();
  EXPECT_TRUE(audio->startSlideSfx->isPlaying());
}

}  // namespace
}  // namespace game::testing
