#include "level/generate_clouds.h"

#include <cstdint>
#include <cstring>
#include <random>

#include "platform/core/transform.h"
#include "platform/data/registry.h"

namespace game {

namespace {
// The sky draws its own numbers: seven hundred draws from the game's generator would shift
// every random choice after them (swings, sounds, recoil), and a seeded run would play out
// differently with and without clouds. Seeded from the generator's place, a level's sky is the
// same every time it loads.
class SkyRandom {
 public:
  explicit SkyRandom(const engine::Vector3& p) {
    uint32_t bits[3];
    std::memcpy(bits, &p.x, sizeof bits);
    rng_.seed(0x5C10D5u ^ (bits[0] * 73856093u) ^ (bits[1] * 19349663u) ^ (bits[2] * 83492791u));
  }
  // a inclusive, b exclusive.
  int Range(int a, int b) { return a + static_cast<int>(rng_() % static_cast<uint32_t>(b - a)); }
  // Both ends inclusive.
  float Range(float a, float b) { return a + (b - a) * static_cast<float>(rng_() / 4294967295.0); }

 private:
  std::mt19937 rng_;
};
}  // namespace

void GenerateClouds::Start() {
  if (!cloud) return;
  const engine::Vector3 p = transform()->position();
  const engine::Vector3 scale = transform()->localScale();
  SkyRandom random(p);
  for (int i = 0; i < n; ++i) {
    const int a = random.Range(-250, 250);
    const int b = random.Range(-250, 250);
    const int c = random.Range(-10, 10);
    // a along world right, b along world forward, c up.
    const engine::Vector3 pos = p + engine::Vector3(static_cast<float>(a), static_cast<float>(c), static_cast<float>(b));
    const float s = random.Range(0.75f, 1.5f);
    const float x = static_cast<float>(random.Range(0, 360));
    const float y = static_cast<float>(random.Range(0, 360));
    const float z = static_cast<float>(random.Range(0, 360));
    if (engine::GameObject* copy = engine::Instantiate(cloud, pos, engine::Euler(x, y, z)))
      copy->transform()->SetLocalScale(scale * s);
  }
}

SB_REGISTER_COMPONENT(GenerateClouds, engine::Component) { SB_FIELD(cloud); }

}  // namespace game
