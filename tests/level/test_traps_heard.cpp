// A spike trap as the device plays it (OpenAL's wave back end): silent until something enters,
// then the spikes' sound, from the trap's side.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../platform/audio/audio_test_util.h"
#include "level/spike_trap.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/scene.h"
#include "platform/data/scene_loader.h"
#include "platform/physics/rigidbody.h"
#include "world_fixture.h"

namespace game {
namespace {

using nlohmann::json;

class TrapsHeardTest : public gametest::WorldFixture {};

TEST_F(TrapsHeardTest, TheSpikesAreHeardWhenTheyShootOutAndFromTheirSide) {
  // The listener stands 4 m to the left of the trap's middle, facing along +Z: the trap is on its right.
  const json scene = {
      {"objects",
       json::array({{{"template", "templates/level/spike_trap.json"}, {"name", "Trap"}, {"transform", {{"position", {0, 0, 10}}}}},
                    {{"name", "Ears"}, {"transform", {{"position", {-4, 1.5, 10}}}}, {"components", json::array({{{"type", "AudioListener"}}})}},
                    {{"name", "Crate"},
                     {"transform", {{"position", {0, 6, 10}}}},
                     {"components",
                      json::array({{{"type", "Rigidbody"}, {"isKinematic", true}}, {{"type", "BoxCollider"}, {"size", {0.5, 0.5, 0.5}}}})}}})}};
  std::string error;
  ASSERT_TRUE(engine::SceneLoader::LoadSceneText(scene.dump(), "test-scene", *engine::World::Get().activeScene(), error))
      << error;
  auto* crate = engine::World::Get().activeScene()->FindByPath("Crate")->GetComponent<engine::Rigidbody>();
  auto* trap = engine::World::Get().activeScene()->FindByPath("Trap")->GetComponent<SpikeTrap>();
  constexpr double kEnterAt = 0.25;
  audiotest::Recording r = audiotest::Record(0.7, [] {}, [&](double t) {
    if (t >= kEnterAt && trap->ready() && crate->position().y > 5.0f) crate->SetPosition({2, 1, 10});
  });
  EXPECT_FALSE(trap->ready());
  EXPECT_LT(r.Rms(0.02, kEnterAt - 0.03) + r.Rms(0.02, kEnterAt - 0.03, true), 1e-3) << "silent before the entry";
  const long onset = r.Onset(0.02f);
  ASSERT_GE(onset, 0) << "the spikes are heard";
  const double at = static_cast<double>(onset) / r.rate;
  // The recording's clock runs in the back end's own thread: under load it may lead the game's
  // by a frame or two, so the onset is checked against the same window as the silence above.
  EXPECT_GT(at, kEnterAt - 0.03);
  EXPECT_LT(at, kEnterAt + 0.2);
  const double left = r.Rms(at, at + 0.2), right = r.Rms(at, at + 0.2, true);
  EXPECT_GT(right, 0.02);
  EXPECT_GT(right, left * 1.5) << "heard from the trap's side";
}

}  // namespace
}  // namespace game
