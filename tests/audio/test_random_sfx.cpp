// The random sound set: which clip and pitch it plays, and when.
#include <gtest/gtest.h>

#include <set>

#include "../level/world_fixture.h"
#include "audio/random_sfx.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"

namespace {

using engine::AudioClip;
using engine::AudioSource;
using game::RandomSfx;

// Builds one RandomSfx per call and keeps three silent clips that the tests tell apart by name or
// by pointer.
class RandomSfxTest : public gametest::WorldFixture {
 protected:
  RandomSfx* Make(std::vector<std::shared_ptr<AudioClip>> sounds, float minPitch, float maxPitch, bool dontPlay) {
    return Spawn<RandomSfx>("Sfx", engine::Vector3(0.0f), [&](RandomSfx& r) {
      // The source's own playOnAwake is off, so whether anything plays at creation is left to
      // RandomSfx and its dontPlayOnAwake.
      r.gameObject()->AddComponent<AudioSource>()->playOnAwake = false;
      r.sounds = std::move(sounds);
      r.minPitch = minPitch;
      r.maxPitch = maxPitch;
      r.dontPlayOnAwake = dontPlay;
    });
  }
  std::shared_ptr<AudioClip> a = AudioClip::Silent("a"), b = AudioClip::Silent("b"), c = AudioClip::Silent("c");
};

TEST_F(RandomSfxTest, PicksEveryClipAtPitchesBetweenTheBoundsInEitherOrder) {
  RandomSfx* sfx = Make({a, b, c}, 1.2f, 0.8f, true);  // the bounds as the defaults give them
  std::set<std::string> played;
  // Both start beyond the wrong end of the range, so the first pitch drawn replaces each of them.
  float lo = 10.0f, hi = 0.0f;
  for (int i = 0; i < 300; ++i) {
    sfx->Randomize();
    played.insert(sfx->source()->clip->name());
    lo = std::min(lo, sfx->source()->pitch);
    hi = std::max(hi, sfx->source()->pitch);
  }
  EXPECT_EQ(played, (std::set<std::string>{"a", "b", "c"}));
  EXPECT_GE(lo, 0.8f);
  EXPECT_LE(hi, 1.2f);
  // The range is 0.4 wide, so an even draw lands in its lowest 0.05 about one time in eight; 300
  // draws all but surely reach both ends.
  EXPECT_LT(lo, 0.85f);
  EXPECT_GT(hi, 1.15f);
}

TEST_F(RandomSfxTest, PlaysWhenCreatedUnlessToldNot) {
  for (bool dontPlay : {false, true}) {
    RandomSfx* sfx = Make({b}, 1.0f, 1.0f, dontPlay);
    // No Randomize call has been made yet, so the clip can be b only if creation itself picked it.
    EXPECT_EQ(sfx->source()->clip == b, !dontPlay) << dontPlay;
    sfx->Randomize();
    EXPECT_EQ(sfx->source()->clip, b) << "a set of one always plays it";
    EXPECT_EQ(sfx->source()->pitch, 1.0f);
  }
}

}  // namespace
