/*
 * Turns raw 32-bit draws from one shared generator into integers, floats and points. The drawing
 * functions all advance the same state, and those that reject draws use up a varying number of
 * them, so adding or dropping a call shifts the later results for a seed.
 */
#include "platform/core/random.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "platform/core/global_reset.h"

namespace engine {
namespace {

std::mt19937& Generator() {
  static std::mt19937 generator(1u);
  return generator;
}

// A float in [-1, 1].
float Signed() { return Random::Range(-1.0f, 1.0f); }

}  // namespace

void Random::InitState(uint32_t seed) { Generator().seed(seed); }

int Random::Range(int a, int b) {
  if (b <= a) return a;
  // Widened before subtracting because b - a can exceed an int.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - static_cast<int64_t>(a));
  // Reject the top partial block so every value is equally likely.
  const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
  uint64_t draw;
  // For a span of 10, limit is 4294967290, so the top six draws are retried.
  do {
    draw = Generator()();
  } while (draw >= limit);
  return static_cast<int>(static_cast<int64_t>(a) + static_cast<int64_t>(draw % span));
}

float Random::value() {
  return static_cast<float>(static_cast<double>(Generator()()) / 4294967295.0);
}

float Random::Range(float a, float b) {
  double t = static_cast<double>(Generator()()) / 4294967295.0;
  float r = static_cast<float>(a + (static_cast<double>(b) - a) * t);
  // Rounding to float must not step outside the bounds.
  return std::clamp(r, std::min(a, b), std::max(a, b));
}

Vector3 Random::insideUnitSphere() {
  for (;;) {
    Vector3 p(Signed(), Signed(), Signed());
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

Vector3 Random::onUnitSphere() {
  for (;;) {
    Vector3 p(Signed(), Signed(), Signed());
    float sq = glm::dot(p, p);
    // Rejecting points outside the ball avoids favouring the cube's corners; the lower bound keeps
    // the division away from zero.
    if (sq > 1e-6f && sq <= 1.0f) return p / std::sqrt(sq);
  }
}

Vector2 Random::insideUnitCircle() {
  for (;;) {
    Vector2 p(Signed(), Signed());
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

SB_GLOBAL_RESET(Random) {
  Random::InitState(1);
}

}  // namespace engine
