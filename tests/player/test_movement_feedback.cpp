// Movement feedback: footsteps spaced by the distance run, speed lines that thin out off the
// view, the periodic speed shake and the wind.
#include <set>
#include <vector>

#include "flow/rewind.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/fx/camera_shaker.h"
#include "platform/render/particle_system.h"
#include "player/alide_audio.h"
#include "player/player_audio.h"
#include "player/wind.h"
#include "player_fixture.h"

namespace game::testing {
namespace {

using engine::Vector3;

class FeedbackTest : public PlayerWorld {
 protected:
  // Footstep effects spawned so far (they are root objects named after their template).
  std::vector<engine::GameObject*> NewFootsteps() {
    std::vector<engine::GameObject*> out;
    for (engine::GameObject* go : engine::World::Get().activeScene()->rootObjects())
      if (go->name == "Footstep" && seen_.insert(go->GetInstanceID()).second) out.push_back(go);
    return out;
  }
  std::set<uint64_t> seen_;
};

TEST_F(FeedbackTest, ThePlayerTemplateWiresItsFeedback) {
  Build(nlohmann::json::array({Floor()}));
  Frames(2);
  ASSERT_NE(body()->footstepFx, nullptr);
  ASSERT_NE(body()->ps.get(), nullptr);
  EXPECT_EQ(body()->ps->gameObject()->name, "SpeedLines");
  auto* wind = body()->GetComponent<PlayerAudio>();
  ASSERT_NE(wind, nullptr);
  EXPECT_EQ(wind->rb.get(), rb());
  ASSERT_NE(wind->wind.get(), nullptr);
  EXPECT_TRUE(wind->wind->loop);
  EXPECT_TRUE(wind->wind->isPlaying());
  EXPECT_NE(wind->wind->gameObject()->GetComponent<Wind>(), nullptr);
  EXPECT_EQ(wind->foley.get(), body()->slideAudio->gameObject()->GetComponent<engine::AudioSource>());
  auto* rewind = body()->GetComponent<Rewind>();
  ASSERT_NE(rewind, nullptr);
  EXPECT_NE(rewind->lr.get(), nullptr);
  EXPECT_NE(engine::CameraShaker::Instance.get(), nullptr) << "the camera rig carries the shaker";
}

struct StepCase {
  float speed;
  float interval;  // 6 / speed, and 0.3 s from 20 m/s up
};

class FootstepSpacingTest : public FeedbackTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(FootstepSpacingTest, AStepComesEverySixMetresUpToTwentyMetresASecond) {
  const StepCase c = GetParam();
  Build(nlohmann::json::array({Floor()}));
  Settle();
  input()->active = false;  // the speed is set by hand
  body()->distance = 0.0f;
  constexpr float dt = 1.0f / 60.0f;
  std::vector<float> times;
  for (int i = 0; i < 160; ++i) {
    rb()->SetVelocity({0, 0, c.speed});
    Frames(1, dt);
    for (engine::GameObject* step : NewFootsteps()) {
      times.push_back(static_cast<float>(i + 1) * dt);
      EXPECT_NEAR(glm::distance(step->transform()->position(), body()->transform()->position()), 0.0f, 1e-3f)
          << "spawned where the body is";
      EXPECT_NEAR(glm::length(engine::EulerAngles(step->transform()->rotation())), 0.0f, 1e-3f) << "with no rotation";
    }
  }
  ASSERT_GE(times.size(), 2u);
  // The accumulator must pass 300, so a step comes on the first frame after the exact distance.
  EXPECT_NEAR(times[0], c.interval, dt + 1e-3f);
  for (size_t i = 1; i < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], c.interval + dt * 0.5f, dt * 0.5f + 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Speeds, FootstepSpacingTest,
                         ::testing::Values(StepCase{5.0f, 1.2f}, StepCase{10.0f, 0.6f}, StepCase{20.0f, 0.3f},
                                           StepCase{35.0f, 0.3f}));

TEST_F(FeedbackTest, NoFootstepsWhileCrouchedDeadOrAirborneAndTheCountKeepsItsValue) {
  Build(nlohmann::json::array({Floor()}));
  Settle();
  input()->active = false;
  rb()->SetVelocity({0, 0, 10});
  body()->distance = 250.0f;
  auto walkOneSecond = [&] {
    for (int i = 0; i < 60; ++i) body()->Footsteps(1.0f / 60.0f);
  };
  body()->crouching = true;
  walkOneSecond();
  body()->crouching = false;
  body()->dead = true;
  walkOneSecond();
  body()->dead = false;
  body()->grounded = false;
  walkOneSecond();
  EXPECT_TRUE(NewFootsteps().empty());
  EXPECT_FLOAT_EQ(body()->distance, 250.0f);
  // Back on the ground the kept count makes the first step come early: 50 more at 500 a second.
  body()->grounded = true;
  int frames = 0;
  while (NewFootsteps().empty() && frames < 60) {
    body()->Footsteps(1.0f / 60.0f);
    ++frames;
  }
  EXPECT_NEAR(frames, 6.5, 0.5) << "about 0.1 s at 10 m/s, instead of 0.6 s";
}

// The rate itself is pinned down in the movement tests; here the template's own speed lines.
TEST_F(FeedbackTest, TheSpeedLinesStreamInTheAirAndStopOnTheGround) {
  Build(nlohmann::json::array(), {0, 200, 0});
  Frames(1);
  input()->active = false;
  engine::ParticleSystem* lines = body()->ps.get();
  ASSERT_NE(lines, nullptr);
  lines->Clear();
  for (int i = 0; i < 25; ++i) {
    rb()->SetVelocity({0, 0, 20});
    body()->ContactContinues(Layer("Ground"), {SurfaceContact{{0, 198.5f, 0}, {0, 1, 0}}});  // standing on a floor
    body()->Movement(0.0f, 0.0f);
    Frames(1);
  }
  EXPECT_FLOAT_EQ(lines->emissionRateMultiplier, 0.0f);
  EXPECT_EQ(lines->particleCount(), 0) << "none on the ground";
  body()->grounded = false;
  for (int i = 0; i < 25; ++i) {
    rb()->SetVelocity({0, 0, 20});
    body()->grounded = false;
    body()->Movement(0.0f, 0.0f);
    Frames(1);
  }
  EXPECT_NEAR(lines->emissionRateMultiplier, 20.0f, 1e-3f) << "straight along the view: the speed";
  // A stream of emissionRate x 20 a second, each speck living startLifetime (under the 0.5 s run).
  const float alive = lines->emissionRate * 20.0f * lines->startLifetime;
  EXPECT_NEAR(lines->particleCount(), alive, alive * 0.15f);
}

TEST_F(FeedbackTest, TheSpeedShakeRunsEveryFifthOfASecondSizedBySpeed) {
  Build(nlohmann::json::array(), {0, 200, 0});
  Frames(1);
  input()->active = false;
  rb()->useGravity = false;
  engine::CameraShaker* shaker = engine::CameraShaker::Instance.get();
  ASSERT_NE(shaker, nullptr);
  EXPECT_TRUE(body()->IsInvoking("CameraShake"));
  // Held here, so that no later shake can reuse the address of one already counted.
  std::set<std::shared_ptr<engine::CameraShakeInstance>> seen;
  auto newShakes = [&] {
    std::vector<const engine::CameraShakeInstance*> out;
    for (const auto& s : shaker->shakes())
      if (seen.insert(s).second) out.push_back(s.get());
    return out;
  };
  newShakes();
  // Standing still the schedule runs on, but a shake of magnitude 0 is not worth starting.
  for (int i = 0; i < 50; ++i) {
    rb()->SetVelocity({0, 0, 0});
    Frames(1);
    EXPECT_TRUE(newShakes().empty());
  }
  EXPECT_TRUE(body()->IsInvoking("CameraShake"));
  // At 22 m/s: magnitude 22 / 9, roughness a tenth of it.
  std::vector<double> times;
  for (int i = 0; i < 100; ++i) {
    rb()->SetVelocity({0, 0, 22});
    Frames(1);
    for (auto* s : newShakes()) {
      times.push_back(engine::Time::time);
      EXPECT_NEAR(s->magnitude, 22.0f / 9.0f, 1e-3f);
      EXPECT_NEAR(s->roughness, s->magnitude * 0.1f, 1e-4f);
    }
  }
  ASSERT_GE(times.size(), 9u);
  // One every 0.2 s: on the first frame at or after it (frames of 0.02 s).
  for (size_t i = 1; i < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], 0.21, 0.0101);
}

struct WindCase {
  bool grounded;
  float speed;
  float target;
};

class WindTest : public FeedbackTest, public ::testing::WithParamInterface<WindCase> {};

TEST_P(WindTest, VolumeFollowsSpeedDoublesInTheAirAndStaysWithinOne) {
  const WindCase c = GetParam();
  Build(nlohmann::json::array(), {0, 200, 0});
  Frames(1);
  input()->active = false;
  engine::AudioSource* source = body()->GetComponent<PlayerAudio>()->wind.get();
  source->volume = 0.0f;
  rb()->useGravity = false;
  body()->grounded = c.grounded;
  rb()->SetVelocity({0, -c.speed, 0});
  EXPECT_NEAR(Wind::Target(), c.target, 1e-4f);
  Frames(1, 0.1f);
  EXPECT_NEAR(source->volume, std::min(c.target * (1.0f - std::pow(11.0f / 12.0f, 6.0f)), 1.0f), 1e-3f)
      << "a frame of 0.1 s eases as six 1/60 s frames of rate 5 would";
  for (int i = 0; i < 60; ++i) {
    rb()->SetVelocity({0, -c.speed, 0});
    Frames(1, 0.05f);
  }
  EXPECT_NEAR(source->volume, std::min(c.target, 1.0f), 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Cases, WindTest,
                         ::testing::Values(WindCase{true, 30.0f, 0.5f}, WindCase{true, 60.0f, 0.85f},
                                           WindCase{false, 20.0f, 40.0f / 60.0f}, WindCase{false, 45.0f, 1.5f},
                                           WindCase{false, 80.0f, 1.7f}));

}  // namespace
}  // namespace game::testing
