#include "level/generate_clouds.h"

#include "platform/core/random.h"
#include "platform/core/transform.h"
#include "platform/data/registry.h"

namespace game {

void GenerateClouds::Start() {
  if (!cloud) return;
  const engine::Vector3 p = transform()->position();
  const engine::Vector3 scale = transform()->localScale();
  for (int i = 0; i < n; ++i) {
    const int a = engine::Random::Range(-250, 250);
    const int b = engine::Random::Range(-250, 250);
    const int c = engine::Random::Range(-10, 10);
    // a along world right, b along world forward, c up.
    const engine::Vector3 pos = p + engine::Vector3(static_cast<float>(a), static_cast<float>(c), static_cast<float>(b));
    const float s = engine::Random::Range(0.75f, 1.5f);
    const float x = static_cast<float>(engine::Random::Range(0, 360));
    const float y = static_cast<float>(engine::Random::Range(0, 360));
    const float z = static_cast<float>(engine::Random::Range(0, 360));
    if (engine::GameObject* copy = engine::Instantiate(cloud, pos, engine::Euler(x, y, z)))
      copy->transform()->SetLocalScale(scale * s);
  }
}

SB_REGISTER_COMPONENT(GenerateClouds, engine::Component) { t.Field("cloud", &GenerateClouds::cloud); }

}  // namespace game
