// Random sound sets: a clip drawn from the set at a pitch drawn between the two bounds.
#include <gtest/gtest.h>

#include <set>

#include "../level/world_fixture.h"
#include "audio/random_sfx.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"

namespace game {
namespace {

class RandomSfxTest : public gametest::WorldFixture {
 protected:
  RandomSfx* Make(std::vector<std::shared_ptr<engine::AudioClip>> clips, bool dontPlayOnAwake) {
    engine::GameObject* go = engine::GameObject::Create("Sfx");
    go->SetActive(false);
    source = go->AddComponent<engine::AudioSource>();
    source->playOnAwake = false;
    RandomSfx* sfx = go->AddComponent<RandomSfx>();
    sfx->sounds = std::move(clips);
    sfx->dontPlayOnAwake = dontPlayOnAwake;
    go->SetActive(true);
    return sfx;
  }
  engine::AudioSource* source = nullptr;
};

TEST_F(RandomSfxTest, PitchesLieBetweenTheBoundsWhicheverIsLargerAndEveryClipComesUp) {
  auto a = engine::AudioClip::Silent("a"), b = engine::AudioClip::Silent("b");
  RandomSfx* sfx = Make({a, b}, false);
  EXPECT_TRUE(source->clip == a || source->clip == b) << "played when created";
  ASSERT_EQ(sfx->minPitch, 1.2f);
  ASSERT_EQ(sfx->maxPitch, 0.8f);
  std::set<const engine::AudioClip*> seen;
  float low = 2.0f, high = 0.0f;
  for (int i = 0; i < 400; ++i) {
    sfx->Randomize();
    seen.insert(source->clip.get());
    low = std::min(low, source->pitch);
    high = std::max(high, source->pitch);
  }
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_GE(low, 0.8f);
  EXPECT_LE(high, 1.2f);
  EXPECT_LT(low, 0.85f);
  EXPECT_GT(high, 1.15f);
}

TEST_F(RandomSfxTest, OneClipIsAlwaysThatClipAndASilentStartPlaysNothing) {
  auto only = engine::AudioClip::Silent("only");
  RandomSfx* sfx = Make({only}, true);
  EXPECT_EQ(source->clip, nullptr) << "dontPlayOnAwake";
  for (int i = 0; i < 20; ++i) {
    sfx->Randomize();
    EXPECT_EQ(source->clip, only);
  }
}

}  // namespace
}  // namespace game
