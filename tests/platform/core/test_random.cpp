#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <set>
#include <vector>

#include "platform/core/random.h"

using engine::Random;

TEST(Random, IntRangeExcludesUpperBoundAndReachesEveryValue) {
  Random::InitState(7);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    int v = Random::Range(-2, 3);
    ASSERT_GE(v, -2);
    ASSERT_LT(v, 3);
    seen.insert(v);
  }
  EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
  EXPECT_EQ(Random::Range(5, 5), 5);
  EXPECT_EQ(Random::Range(5, 2), 5);
  for (int i = 0; i < 100; ++i) {
    int v = Random::Range(INT_MIN, INT_MAX);  // the widest span must not overflow
    ASSERT_LT(v, INT_MAX);
  }
}

TEST(Random, FloatRangeStaysInsideAndSpreadsOverIt) {
  Random::InitState(11);
  float lo = 10.0f, hi = -10.0f;
  for (int i = 0; i < 5000; ++i) {
    float v = Random::Range(-1.5f, 2.5f);
    ASSERT_GE(v, -1.5f);
    ASSERT_LE(v, 2.5f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    float u = Random::value();
    ASSERT_GE(u, 0.0f);
    ASSERT_LE(u, 1.0f);
  }
  EXPECT_LT(lo, -1.45f);
  EXPECT_GT(hi, 2.45f);
  // Bounds given in either order (e.g. a pitch range 1.2 .. 0.8).
  for (int i = 0; i < 500; ++i) {
    float p = Random::Range(1.2f, 0.8f);
    ASSERT_GE(p, 0.8f);
    ASSERT_LE(p, 1.2f);
  }
  EXPECT_EQ(Random::Range(3.0f, 3.0f), 3.0f);
}

TEST(Random, SameSeedGivesSameSequence) {
  auto draw = [] {
    std::vector<float> out;
    for (int i = 0; i < 20; ++i) {
      out.push_back(static_cast<float>(Random::Range(0, 1000)));
      out.push_back(Random::Range(0.0f, 1.0f));
      out.push_back(Random::insideUnitSphere().x);
    }
    return out;
  };
  Random::InitState(1234);
  auto first = draw();
  Random::InitState(1234);
  EXPECT_EQ(draw(), first);
  Random::InitState(1235);
  EXPECT_NE(draw(), first);
}

TEST(Random, SequenceIsPinnedAcrossPlatforms) {
  // std::mt19937 output is fixed by the C++ standard (its 10000th draw from seed 5489 is
  // 4123659995) and the mapping to numbers is our own, so a seed means the same run everywhere.
  Random::InitState(5489u);
  for (int i = 0; i < 9999; ++i) Random::value();
  EXPECT_FLOAT_EQ(Random::value(), static_cast<float>(4123659995.0 / 4294967295.0));

  // Range(0, 100) is the raw draw modulo 100 (draws in the top partial block are redrawn).
  std::mt19937 reference(42u);
  Random::InitState(42u);
  for (int i = 0; i < 50; ++i) {
    uint32_t raw = reference();
    ASSERT_LT(raw, 4294967296ull - 4294967296ull % 100);
    EXPECT_EQ(Random::Range(0, 100), static_cast<int>(raw % 100));
  }
}

TEST(Random, SphereAndCircleSamples) {
  Random::InitState(3);
  bool anyNegativeX = false, anyPositiveX = false;
  for (int i = 0; i < 1000; ++i) {
    engine::Vector3 in = Random::insideUnitSphere();
    ASSERT_LE(glm::length(in), 1.0f + 1e-6f);
    engine::Vector3 on = Random::onUnitSphere();
    ASSERT_NEAR(glm::length(on), 1.0f, 1e-5f);
    engine::Vector2 c = Random::insideUnitCircle();
    ASSERT_LE(glm::length(c), 1.0f + 1e-6f);
    anyNegativeX |= on.x < -0.5f;
    anyPositiveX |= on.x > 0.5f;
  }
  EXPECT_TRUE(anyNegativeX && anyPositiveX);
}
